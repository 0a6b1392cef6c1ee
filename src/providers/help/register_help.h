#pragma once

namespace orb {

// Registers the help component under its ProgID.
void RegisterHelpProvider();

}  // namespace orb
