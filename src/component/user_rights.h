#pragma once

// Who may do what to users, in one place: the user service decides every change by these
// rules and answers its callers what they allow (GetOperatorRights); the windows and the
// command line only show that answer. An operator's rights are the grant on object 1 for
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
// The entry of object 1 whose sub-entries hold the rights over users (用户管理).
inline constexpr int32_t kUserManagementEntry = 4;

// The operator with this grant mask on object 1 holds the right.
bool HoldsRight(int32_t operatorId, int32_t operatorMask, UserRight right);

// Whether the operator may act on the target at all (change its description, disabled flag,
// password or login method, unlock it, delete it): only the administrator acts on the
// administrator; on anybody else only an operator who holds every right over users the target
// holds, so that a manager stays below the users he manages and resetting a password never
// gains a right. Acting on oneself is allowed here (the right to manage users is checked
// apart, and deleting oneself is refused apart).
bool MayActOnUser(int32_t operatorId, int32_t operatorMask, int32_t targetId, int32_t targetMask);

// The mask a grant is saved with: the bits of the entries shown, as checked, and the stored
// bits of the entries hidden, as they were. Nobody takes away, or gives, a right they cannot
// see: not an operator who is not shown the user-management entries, not an installation of
// another edition on a shared store.
int32_t MaskKeepingHiddenBits(int32_t shownMask, int32_t storedMask, int32_t hiddenBits);

// Whether an entry is one of the user-management entries of object 1: the entry that holds
// the rights over users, and its sub-entries.
bool IsUserRightsEntry(int32_t objectID, int32_t purviewID, int32_t parentID);

// Whether the operator's grant saves change the user-management entries. Only the
// administrator's do: anybody else could otherwise give himself, or a friend, the rights over
// users, and take them from the managers above him.
bool ChangesUserRightsEntries(int32_t operatorId);

}  // namespace orb
