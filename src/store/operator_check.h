#pragma once

// The operator of a change, checked inside the change's own write transaction against the
// store as it is then: a window opened earlier, or a second workstation, cannot act on a right
// that was taken away, nor as an operator who was disabled or deleted since. Every rule of who
// may change what is decided here, and GetOperatorRights answers by the same functions.

#include <cstdint>

#include <QString>

#include "component/operator_rights.h"
#include "component/user_rights.h"
#include "store/statement.h"

namespace orb::store {

struct StoreOperator {
    int32_t id = 0;
    bool exists = false;
    bool forbidden = false;
    QString name;
    int32_t mask = 0;  // the grant on object 1, account set 0

    bool holds(UserRight right) const { return HoldsRight(id, mask, right); }
};

// The operator as the store holds that user now.
StoreOperator LoadOperator(Connection& connection, int32_t operatorId);

// Why the operator may not make a change that needs the right (an unknown or disabled
// operator may make none); empty when he may.
QString RightRefusal(const StoreOperator& op, UserRight right);

// The operator a change is made for. Raises NotPermitted, naming what is missing, unless an
// existing user who is not disabled and holds the right.
StoreOperator RequireOperator(Connection& connection, int32_t operatorId, UserRight right);

// Why the operator may not act on the target (any change, or deleting it); empty when he may
// (or when no user has the id: the change itself then finds nobody).
QString ActingOnUserRefusal(Connection& connection, const StoreOperator& op, int32_t targetId);

// Why the operator may not delete the target: nobody deletes himself or the administrator.
QString DeletionRefusal(const StoreOperator& op, int32_t targetId);

// What the operator may do over users, and why not, as every change decides it.
OperatorRights DecideOperatorRights(Connection& connection, int32_t operatorId, int32_t changesOf);

// The bits of the user-management entries of object 1, which only the administrator's grant
// saves change.
int32_t UserRightsEntryBits(Connection& connection);

// A user's grant on object 1 for account set 0 (0 without one).
int32_t UserRightsMask(Connection& connection, int64_t userId);

}  // namespace orb::store
