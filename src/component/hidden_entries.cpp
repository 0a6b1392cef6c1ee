/*
 * Decides whether a permission entry is hidden by edition, by a few fixed entry names, and, for
 * the system object's user-management entries, by whether the current user is the administrator;
 * it also merges a saved mask so hidden entries keep their stored bits.
 */
#include "component/hidden_entries.h"

#include <QList>

#include "component/component_state.h"
#include "sys/product_path.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

namespace {

constexpr int32_t kAdministrator = 1;
constexpr int32_t kSystemObject = 1;
constexpr int32_t kUserManagementEntry = 4;

}  // namespace

bool IsHiddenEntry(int32_t objectID, int32_t purviewID, int32_t parentID, const QString& name) {
    const QString edition = GetEditionCode();
    if (edition == u"QEE"_s) {
        if ((objectID == 1 && purviewID == 8) ||
            (objectID == 4 && QList<int32_t>{22, 28, 29, 35, 36, 37}.contains(purviewID))) {
            return true;
        }
    } else if (edition == u"QSE"_s) {
        if (objectID == 4 && (purviewID == 29 || purviewID == 35)) {
            return true;
        }
    }
    if (name == u"更新统一认证账套列表"_s) {
        return true;
    }
    // This returns before the last name test, so an entry under user management is hidden or shown
    // by the operator alone.
    if (objectID == kSystemObject &&
        (purviewID == kUserManagementEntry || parentID == kUserManagementEntry)) {
        return CurrentUserID() != kAdministrator;
    }
    return name == u"结转到新账套"_s || name == u"启用农垦管理系统"_s;
}

int32_t MaskKeepingHiddenBits(int32_t shownMask, int32_t storedMask, int32_t hiddenBits) {
    // Example: shownMask 0110, storedMask 1001, hiddenBits 1000 gives 0110 | 1000 = 1110.
    return (shownMask & ~hiddenBits) | (storedMask & hiddenBits);
}

}  // namespace orb
