#pragma once

#include <cstdint>

#include <QString>

namespace orb {

// Whether a permission entry is left out for this edition, this operator and its name: the
// permission dialog does not show it, and a grant changed by any means keeps its bits as
// they are stored.
bool IsHiddenEntry(int32_t objectID, int32_t purviewID, int32_t parentID, const QString& name);

// The mask a grant is saved with: the bits of the entries shown, as checked, and the stored
// bits of the entries hidden, as they were. Nobody takes away, or gives, a right they cannot
// see: not an operator who is not shown the user-management entries, not an installation of
// another edition on a shared store.
int32_t MaskKeepingHiddenBits(int32_t shownMask, int32_t storedMask, int32_t hiddenBits);

}  // namespace orb
