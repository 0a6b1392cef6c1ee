/*
 * Builds, once each, the static descriptions that late-bound callers get for cUserMgr: the member
 * table of _cUserMgr, and the type library that holds it and the class. The helpers keep each
 * parameter and method entry to one call. DispatchedUserMgr returns these from GetTypeInfo and
 * GetContainingTypeLib, and its InvokeMember reads arguments by the positions of the parameters
 * listed here.
 */
#include "component/registration/usermgr_type_info.h"

#include "component/registration/identities.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

namespace {

ParamInfo required(const QString& name, DeclaredType type) {
    return ParamInfo{name, type, false, {}};
}

// With nullopt as its default, an omitted argument stays without a value, as lAcctID does; a
// Variant default fills in otherwise, for example 0 for lObjectID.
ParamInfo optional(const QString& name, DeclaredType type, std::optional<Variant> defaultValue) {
    return ParamInfo{name, type, true, std::move(defaultValue)};
}

// Only for ordinary methods; UserID, a property put, is written out as a MemberInfo in full.
MemberInfo method(DispId id, const QString& name, QList<ParamInfo> params, DeclaredType result) {
    return MemberInfo{id, name, InvokeKind::Method, std::move(params), result};
}

}  // namespace

const InterfaceInfo& UserMgrInterfaceInfo() {
    using T = DeclaredType;
    // A function-local static: it is built on the first call, is initialised only once even with
    // concurrent callers, and lives until the process ends. The members keep the order of the
    // interface's table of operations.
    static const InterfaceInfo info{
        kInterfaceName,
        IID__cUserMgr,
        {
            method(dispid::ShowUserList, u"ShowUserList"_s, {}, T::None),
            method(dispid::GetUserPurview, u"GetUserPurview"_s,
                   {required(u"lUserID"_s, T::Long),
                    optional(u"lObjectID"_s, T::Long, Variant(int32_t{0})),
                    optional(u"lAcctID"_s, T::Long, std::nullopt)},
                   T::Object),
            method(dispid::DeleteUser, u"DeleteUser"_s, {required(u"lUserID"_s, T::Long)},
                   T::Boolean),
            method(dispid::GetUsers, u"GetUsers"_s,
                   {optional(u"lUserID"_s, T::Long, Variant(int32_t{0})),
                    optional(u"strUserName"_s, T::String, Variant(QString()))},
                   T::Object),
            method(dispid::UpdateUser, u"UpdateUser"_s, {required(u"oUserInfo"_s, T::Object)},
                   T::Integer),
            method(dispid::validateUserPurview, u"validateUserPurview"_s,
                   {required(u"lUserID"_s, T::Long), required(u"lObjectID"_s, T::Long),
                    required(u"lAccessMask"_s, T::Variant)},
                   T::Boolean),
            MemberInfo{dispid::UserID,
                       u"UserID"_s,
                       InvokeKind::PropertyPut,
                       {required(u"lUserID"_s, T::Long)},
                       T::None},
            method(dispid::NewUser, u"NewUser"_s, {required(u"oUserInfo"_s, T::Object)},
                   T::Integer),
            method(dispid::UpdateDB, u"UpdateDB"_s, {}, T::Boolean),
        },
    };
    return info;
}

const TypeLibInfo& UserMgrTypeLib() {
    // Filled field by field from a default TypeEntry, since each entry sets only the fields that
    // apply to its kind.
    static const TypeLibInfo library = [] {
        TypeEntry interfaceEntry;
        interfaceEntry.kind = TypeKind::Interface;
        interfaceEntry.name = kInterfaceName;
        interfaceEntry.guid = IID__cUserMgr;
        interfaceEntry.majorVersion = kInterfaceMajorVersion;
        interfaceEntry.minorVersion = kInterfaceMinorVersion;
        // These mirror COM's type flags: dual, hidden from object browsers, non-extensible and OLE
        // Automation compatible.
        interfaceEntry.dual = true;
        interfaceEntry.hidden = true;
        interfaceEntry.nonExtensible = true;
        interfaceEntry.oleAutomation = true;

        TypeEntry classEntry;
        classEntry.kind = TypeKind::CoClass;
        classEntry.name = kClassName;
        classEntry.guid = CLSID_cUserMgr;
        // Marks the class as one that hosts may create, reached through _cUserMgr by default.
        classEntry.creatable = true;
        classEntry.defaultInterface = IID__cUserMgr;

        // The standard automation library supplies IDispatch, the interface's base.
        return TypeLibInfo{
            kTypeLibName,   LIBID_ORBUserMgr, kTypeLibMajorVersion,        kTypeLibMinorVersion,
            kTypeLibLocale, {u"stdole"_s},    {interfaceEntry, classEntry}};
    }();
    return library;
}

}  // namespace orb
