#pragma once

#include <cstdint>

#include <QString>

#include "automation/object.h"
#include "component/service_contract.h"

namespace orb::host {

// The component as the host reaches it: an ORBUserMgr.cUserMgr object created by ProgID
// (from its registration, so from the component's own library), called by member name
// like any late-bound host would.
class UserMgrClient {
public:
    // Creates the component; error 429 when it is neither registered nor creatable.
    UserMgrClient();

    void UserID(int32_t lUserID);
    void ShowUserList();
    RecordsetPtr GetUsers(int32_t lUserID = 0, const QString& strUserName = {});
    RecordsetPtr GetUserPurview(int32_t lUserID, int32_t lObjectID = 0);
    bool DeleteUser(int32_t lUserID);
    int16_t NewUser(const NamedValuesPtr& oUserInfo);
    int16_t UpdateUser(const NamedValuesPtr& oUserInfo);
    bool UpdateDB();

private:
    ObjectPtr m_component;
};

}  // namespace orb::host
