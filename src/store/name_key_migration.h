#pragma once

#include "store/statement.h"

namespace orb::store {

// Layout version 2: recomputes every stored name's key and confusable skeleton, then makes
// the skeleton unique. Two stored users whose names now compare equal, or look alike, stop it
// with NameCollision naming both; the caller's transaction then leaves the store unchanged.
void MigrateNameKeys(Connection& connection);

}  // namespace orb::store
