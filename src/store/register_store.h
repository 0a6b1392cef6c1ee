#pragma once

#include <QString>

#include "store/store.h"

namespace orb::store {

// users.sqlite in the user's data folder (QStandardPaths::AppDataLocation, or
// <data folder>/orb-usermgr when the application has no name).
QString DefaultStoreLocation();

// Registers VTSUsrMgr.cUser and VTSUsrMgr.cObject. Each object created opens its own
// connection to the store at `location` (empty: DefaultStoreLocation(), whose folder is
// made when missing); the store is created and seeded by the first object that finds it
// missing. A store that cannot be opened makes the creation fail with error 429 carrying
// the cause.
void RegisterStoreServices(const QString& location);
// The same with every option of the store (tests lower the busy wait and hash limits).
void RegisterStoreServices(const StoreOptions& options);

}  // namespace orb::store
