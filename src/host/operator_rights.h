#pragma once

// Who the host acts for. The store's own access (the file's permissions, the PostgreSQL
// role) decides who can touch the data at all; --user names the operator on whose behalf
// the host acts, who is recorded as creator and last updater. What he may do is the user
// service's to decide: the commands ask it, and print its refusals.

#include <cstdint>

#include "component/operator_rights.h"
#include "component/user_rights.h"

namespace orb::host {

struct Operator {
    int32_t id = 0;
    OperatorRights rights;  // as the user service answered for him
};

// Refuses (CommandRefused), in the service's words, an operator the answer says may not act
// at all: no user has the id, or the user is disabled.
void RequireMayAct(int32_t id, const OperatorRights& rights);

// The operator --user names (already the thread's logged-in user), with what the user service
// answers he may do; refused as RequireMayAct refuses.
Operator CheckOperator(int32_t id);

}  // namespace orb::host
