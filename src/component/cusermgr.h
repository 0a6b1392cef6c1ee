#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "automation/object.h"
#include "automation/variant.h"
#include "component/service_contract.h"

namespace orb {

// The component's public class (ORBUserMgr.cUserMgr). It holds nothing of its own: the
// current user and the services are the thread's, shared by every instance. Apart from
// ShowUserList, UserID and validateUserPurview, each member forwards to the user service
// and converts the answer; no member traps an error. Members are declared in interface order.
class cUserMgr : public Object {
public:
    // Opens the user management window modally, without an owner; returns when it closes.
    void ShowUserList();

    // lAcctID is accepted for callers' sake and never passed on.
    RecordsetPtr GetUserPurview(int32_t lUserID, int32_t lObjectID = 0,
                                std::optional<int32_t> lAcctID = std::nullopt);
    bool DeleteUser(int32_t lUserID);
    RecordsetPtr GetUsers(int32_t lUserID = 0, QString strUserName = {});
    int16_t UpdateUser(NamedValuesPtr oUserInfo);
    // Always False; consults nothing.
    bool validateUserPurview(int32_t lUserID, int32_t lObjectID, const Variant& lAccessMask);
    // Write-only property: sets the thread's current user. There is no read access.
    void UserID(int32_t lUserID);
    int16_t NewUser(NamedValuesPtr oUserInfo);
    bool UpdateDB();
};

}  // namespace orb
