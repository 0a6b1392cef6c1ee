#pragma once

namespace orb {

// Registers our outside components under their ProgIDs. Called by the host and by tests
// that want the real ones.
void RegisterProviders();

}  // namespace orb
