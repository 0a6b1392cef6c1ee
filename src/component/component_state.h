#pragma once

// The component's per-thread state, shared by every cUserMgr and every window on a thread,
// as an apartment-threaded component's module data is.

#include <cstdint>

#include "component/operator_rights.h"
#include "component/service_contract.h"

namespace orb {

// The logged-in user's id, 0 until a host sets cUserMgr's UserID.
int32_t CurrentUserID();
void SetCurrentUserID(int32_t lUserID);

// The thread's shared services, created by ProgID on first use. A failed creation stores
// nothing, so the next call tries again. The user service comes bound to the logged-in user:
// this is the one place the component tells the service whom it acts for.
UserServicePtr GetUserService();
ObjectServicePtr GetObjectService();

// What the logged-in user may do over users, as the user service answers; targetUserID names
// the user whom the answer says whether he may change (0: none).
OperatorRights AskOperatorRights(int32_t targetUserID = 0);

// The middle-tier server this process reaches the services through, and the user signed in
// there; nothing for a store of the process's own. The user list's title says it.
struct ServerSignIn {
    QString server;  // empty: no server
    QString userName;
};
void SetServerSignIn(const ServerSignIn& signIn);
ServerSignIn CurrentServerSignIn();

// Drops this thread's state (services and current user), as the end of the thread or the
// unloading of the component does. Hosts call it before their application object ends.
void ReleaseComponentState();

}  // namespace orb
