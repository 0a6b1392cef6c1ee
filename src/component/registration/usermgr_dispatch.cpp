/*
 * Connects DispatchedUserMgr to late binding. Its type information comes from usermgr_type_info.
 * InvokeMember maps each member id to the matching cUserMgr method and converts arguments with
 * CLng and CStr. Required arguments are read without checks, while the optional lAcctID may be
 * absent. Failures reach the caller as AutomationError, with the UserMgr ProgID as their source.
 */
#include "component/registration/usermgr_dispatch.h"

#include <QApplication>

#include "automation/runtime_error.h"
#include "component/prog_ids.h"
#include "component/registration/identities.h"
#include "component/registration/usermgr_type_info.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

namespace {

// The value of an argument the type information guarantees to be there.
const Variant& given(const Arguments& arguments, qsizetype index) { return *arguments.at(index); }

// A value holding no object yields a null pointer, which is passed on to the method; only an
// object that is not a NamedValues raises TypeMismatch.
NamedValuesPtr namedValues(const Variant& value) {
    const ObjectPtr object = value.toObject();
    auto values = std::dynamic_pointer_cast<NamedValues>(object);
    if (object && !values) {
        throw AutomationError(ErrorNumber::TypeMismatch,
                              AutomationError::withDetails(ErrorNumber::TypeMismatch,
                                                           u"oUserInfo 必须是 NamedValues 对象"_s),
                              progid::UserMgr);
    }
    return values;
}

// A late-bound caller may have no widgets at all; opening a window then would end the whole
// process instead of failing the call.
void requireWidgetApplication() {
    // The cast fails both when there is no application and when it is only a QCoreApplication or
    // QGuiApplication, which cannot host widgets.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        throw AutomationError(
            ErrorNumber::InvalidProcedureCall,
            AutomationError::withDetails(ErrorNumber::InvalidProcedureCall,
                                         u"ShowUserList 要打开窗口，宿主须先创建 QApplication"_s),
            progid::UserMgr);
    }
}

}  // namespace

DispatchedUserMgr::DispatchedUserMgr() { ReleaseStateWithApplication(); }

const InterfaceInfo& DispatchedUserMgr::GetTypeInfo() const { return UserMgrInterfaceInfo(); }

const TypeLibInfo* DispatchedUserMgr::GetContainingTypeLib() const { return &UserMgrTypeLib(); }

Variant DispatchedUserMgr::InvokeMember(const MemberInfo& member, const Arguments& arguments) {
    switch (member.memberId) {
        case dispid::ShowUserList:
            requireWidgetApplication();
            ShowUserList();
            return {};
        case dispid::GetUserPurview: {
            // lAcctID has no default in the type information, so this slot may be empty;
            // GetUserPurview then receives nullopt instead of a number.
            const auto& acct = arguments.at(2);
            return Variant(
                GetUserPurview(CLng(given(arguments, 0)), CLng(given(arguments, 1)),
                               acct ? std::optional<int32_t>(CLng(*acct)) : std::nullopt));
        }
        case dispid::DeleteUser:
            return Variant(DeleteUser(CLng(given(arguments, 0))));
        case dispid::GetUsers:
            return Variant(GetUsers(CLng(given(arguments, 0)), CStr(given(arguments, 1))));
        case dispid::UpdateUser:
            return Variant(UpdateUser(namedValues(given(arguments, 0))));
        case dispid::validateUserPurview:
            return Variant(validateUserPurview(CLng(given(arguments, 0)), CLng(given(arguments, 1)),
                                               given(arguments, 2)));
        case dispid::UserID:
            UserID(CLng(given(arguments, 0)));
            return {};
        case dispid::NewUser:
            return Variant(NewUser(namedValues(given(arguments, 0))));
        case dispid::UpdateDB:
            return Variant(UpdateDB());
    }
    // Reached for any member id the switch does not list, and raised as error 438.
    throw AutomationError(ErrorNumber::MemberNotSupported, {}, progid::UserMgr);
}

}  // namespace orb
