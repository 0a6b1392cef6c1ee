#pragma once

// Who may do what to users: the rules the user list, the properties dialog, the command line
// and the store all follow, in one place. An operator's rights are the grant on object 1 for
// account set 0; the built-in administrator has every right.

#include <cstdint>

namespace orb {

inline constexpr int32_t kAdministratorId = 1;
// The system object whose grant holds the rights over users, and the account set read.
inline constexpr int32_t kUserRightsObject = 1;
inline constexpr int16_t kUserRightsLedger = 0;

enum class UserRight : int32_t {
    ManageUsers = 0x80,     // add, change and delete users
    AuthorizeUsers = 0x100  // change grants
};
// Every right over users a grant on object 1 can hold.
inline constexpr int32_t kUserRightsMask = 0x180;

// The operator with this grant mask on object 1 holds the right.
bool HoldsRight(int32_t operatorId, int32_t operatorMask, UserRight right);

// Whether the operator may change the target's password or login method: only the
// administrator changes the administrator's; anybody else's only by an operator who holds
// every right over users the target holds, so that resetting a password never gains a right.
// Changing one's own is always allowed here (the right to change users is checked apart).
bool MayChangeCredentials(int32_t operatorId, int32_t operatorMask, int32_t targetId,
                          int32_t targetMask);

}  // namespace orb
