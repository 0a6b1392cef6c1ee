#pragma once

#include <cstdint>
#include <optional>

#include "component/service_contract.h"

namespace orb {

// The FVersion of the current row, for a service that keeps versions; nothing for one that
// does not (no such field, or no value in it).
std::optional<int32_t> RowVersion(const Recordset& row);

}  // namespace orb
