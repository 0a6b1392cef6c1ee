/*
 * Wraps the user-manager automation component created by ProgID: each method calls the member of
 * the same name through CallByName, passes its arguments as variants and converts the answer with
 * CBool, CInt or asRecordset. RunCommand puts UserID right after creating the client and before
 * any command handler runs, and each client keeps its one component for all of its calls.
 */
#include "host/user_mgr_client.h"

#include "automation/dispatch.h"
#include "automation/object_factory.h"
#include "component/prog_ids.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::host {

namespace {

// An empty answer gives a null pointer, and so does a null object; an object that is not a
// Recordset raises TypeMismatch instead of being returned as null.
RecordsetPtr asRecordset(const Variant& answer) {
    if (answer.isEmpty()) {
        return nullptr;
    }
    const ObjectPtr object = answer.toObject();
    auto recordset = std::dynamic_pointer_cast<Recordset>(object);
    if (object && !recordset) {
        throw AutomationError(ErrorNumber::TypeMismatch);
    }
    return recordset;
}

}  // namespace

// CreateObject runs once per client; a failure to create the component surfaces from this
// constructor.
UserMgrClient::UserMgrClient() : m_component(CreateObject(progid::UserMgr)) {}

void UserMgrClient::UserID(int32_t lUserID) {
    CallByName(m_component, u"UserID"_s, InvokeKind::PropertyPut, {lUserID});
}

void UserMgrClient::ShowUserList() {
    CallByName(m_component, u"ShowUserList"_s, InvokeKind::Method);
}

RecordsetPtr UserMgrClient::GetUsers(int32_t lUserID, const QString& strUserName) {
    return asRecordset(
        CallByName(m_component, u"GetUsers"_s, InvokeKind::Method, {lUserID, strUserName}));
}

RecordsetPtr UserMgrClient::GetUserPurview(int32_t lUserID, int32_t lObjectID) {
    return asRecordset(
        CallByName(m_component, u"GetUserPurview"_s, InvokeKind::Method, {lUserID, lObjectID}));
}

bool UserMgrClient::DeleteUser(int32_t lUserID) {
    return CBool(CallByName(m_component, u"DeleteUser"_s, InvokeKind::Method, {lUserID}));
}

// Returns the component's status as a 16-bit code; callers treat 0 as saved and any other value as
// a save refusal.
int16_t UserMgrClient::NewUser(const NamedValuesPtr& oUserInfo) {
    return CInt(CallByName(m_component, u"NewUser"_s, InvokeKind::Method, {Variant(oUserInfo)}));
}

int16_t UserMgrClient::UpdateUser(const NamedValuesPtr& oUserInfo) {
    return CInt(CallByName(m_component, u"UpdateUser"_s, InvokeKind::Method, {Variant(oUserInfo)}));
}

bool UserMgrClient::UpdateDB() {
    return CBool(CallByName(m_component, u"UpdateDB"_s, InvokeKind::Method));
}

}  // namespace orb::host
