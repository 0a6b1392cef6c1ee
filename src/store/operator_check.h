#pragma once

// The operator of a change, checked inside the change's own write transaction against the
// store as it is then: a window opened earlier, or a second workstation, cannot act on a right
// that was taken away, nor as an operator who was disabled or deleted since.

#include <cstdint>

#include <QString>

#include "component/user_rights.h"
#include "store/statement.h"

namespace orb::store {

struct StoreOperator {
    int32_t id = 0;
    QString name;
    int32_t mask = 0;  // the grant on object 1, account set 0

    bool holds(UserRight right) const { return HoldsRight(id, mask, right); }
};

// The operator a change is made for, as the store holds that user now. Raises NotPermitted,
// naming what is missing, unless an existing user who is not disabled and holds the right.
StoreOperator RequireOperator(Connection& connection, int32_t operatorId, UserRight right);

// A user's grant on object 1 for account set 0 (0 without one).
int32_t UserRightsMask(Connection& connection, int64_t userId);

}  // namespace orb::store
