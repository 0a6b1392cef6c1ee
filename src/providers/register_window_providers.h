#pragma once

namespace orb {

// Registers our outside components that work on widgets (FrmRes.FrmResLoader). Kept apart
// from RegisterProviders so that programs without windows need no widget library.
void RegisterWindowProviders();

}  // namespace orb
