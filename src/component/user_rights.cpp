/*
 * Answers rights questions from an operator's id and grant mask on object 1: the administrator id
 * passes every check, and otherwise the mask's bits decide.
 */
#include "component/user_rights.h"

namespace orb {

bool HoldsRight(int32_t operatorId, int32_t operatorMask, UserRight right) {
    return operatorId == kAdministratorId || (operatorMask & static_cast<int32_t>(right)) != 0;
}

bool MayActOnUser(int32_t operatorId, int32_t operatorMask, int32_t targetId, int32_t targetMask) {
    if (operatorId == targetId || operatorId == kAdministratorId) {
        return true;
    }
    if (targetId == kAdministratorId) {
        return false;
    }
    // Only the target's bits within 0x180 count: a target with mask 0x180 needs both 0x80 and
    // 0x100 from the operator, and a target with 0 there is passed by anyone.
    const int32_t needed = targetMask & kUserRightsMask;
    return (operatorMask & needed) == needed;
}

int32_t MaskKeepingHiddenBits(int32_t shownMask, int32_t storedMask, int32_t hiddenBits) {
    return (shownMask & ~hiddenBits) | (storedMask & hiddenBits);
}

bool IsUserRightsEntry(int32_t objectID, int32_t purviewID, int32_t parentID) {
    return objectID == kUserRightsObject &&
           (purviewID == kUserManagementEntry || parentID == kUserManagementEntry);
}

bool ChangesUserRightsEntries(int32_t operatorId) { return operatorId == kAdministratorId; }

}  // namespace orb
