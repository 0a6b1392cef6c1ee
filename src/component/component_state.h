#pragma once

// The component's per-thread state, shared by every cUserMgr and every window on a thread,
// as an apartment-threaded component's module data is.

#include <cstdint>

#include "component/service_contract.h"

namespace orb {

// The logged-in user's id, 0 until a host sets cUserMgr's UserID.
int32_t CurrentUserID();
void SetCurrentUserID(int32_t lUserID);

// The thread's shared services, created by ProgID on first use. A failed creation stores
// nothing, so the next call tries again.
UserServicePtr GetUserService();
ObjectServicePtr GetObjectService();

// Drops this thread's state (services and current user), as the end of the thread or the
// unloading of the component does. Hosts call it before their application object ends.
void ReleaseComponentState();

}  // namespace orb
