#pragma once

#include <cstdint>

#include <QString>

namespace orb {

// Whether a permission entry is left out for this edition, this operator and its name: the
// permission dialog does not show it, and a grant changed by any means keeps its bits as
// they are stored.
bool IsHiddenEntry(int32_t objectID, int32_t purviewID, int32_t parentID, const QString& name);

}  // namespace orb
