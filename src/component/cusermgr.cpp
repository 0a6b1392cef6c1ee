#include "component/cusermgr.h"

#include "component/component_state.h"

namespace orb {

// Each forwarder passes the method's own copies of its arguments, so whatever the service
// does with them stays inside this call.

RecordsetPtr cUserMgr::GetUserPurview(int32_t lUserID, int32_t lObjectID,
                                      std::optional<int32_t> /*lAcctID*/) {
    return GetUserService()->GetUserPurview(lUserID, lObjectID);
}

bool cUserMgr::DeleteUser(int32_t lUserID) { return CBool(GetUserService()->DeleteUser(lUserID)); }

RecordsetPtr cUserMgr::GetUsers(int32_t lUserID, QString strUserName) {
    return GetUserService()->GetUsers(lUserID, strUserName);
}

int16_t cUserMgr::UpdateUser(NamedValuesPtr oUserInfo) {
    return CInt(GetUserService()->UpdateUser(oUserInfo));
}

bool cUserMgr::validateUserPurview(int32_t, int32_t, const Variant&) { return false; }

void cUserMgr::UserID(int32_t lUserID) { SetCurrentUserID(lUserID); }

int16_t cUserMgr::NewUser(NamedValuesPtr oUserInfo) {
    return CInt(GetUserService()->NewUser(oUserInfo));
}

bool cUserMgr::UpdateDB() { return CBool(GetUserService()->UpdateDB()); }

}  // namespace orb
