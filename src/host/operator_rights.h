#pragma once

// Who the host acts for. The store's own access (the file's permissions, the PostgreSQL
// role) decides who can touch the data at all; --user names the operator on whose behalf
// the host acts, whose grant on object 1 decides what a command may do (as in the window),
// and who is recorded as creator and last updater.

#include <cstdint>

#include <QString>

#include "component/user_rights.h"
#include "host/user_mgr_client.h"

namespace orb::host {

// The rights on object 1 that the commands need, as the store checks them.
using OperatorRight = UserRight;

struct Operator {
    int32_t id = 0;
    QString name;
    int32_t mask = 0;  // the grant on object 1; unused for the administrator

    bool isAdministrator() const { return id == kAdministratorId; }
    bool has(OperatorRight right) const { return HoldsRight(id, mask, right); }
};

// The operator --user names: refused (CommandRefused) unless an existing user who is not
// disabled.
Operator CheckOperator(UserMgrClient& mgr, int32_t id);

// Refuses the command, naming the right that is missing, unless the operator has it.
void RequireRight(const Operator& op, OperatorRight right);

}  // namespace orb::host
