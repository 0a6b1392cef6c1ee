#pragma once

namespace orb {

// Registers our outside components under their ProgIDs: Q7Util.NamedValues,
// Q7LangInfo.LangInfo, Q7ResLoader.Loader, Q7Util.RegistryReader and the token
// probes (token_probes.h). Called by the host and
// by tests that want the real ones. The window-resource loader is registered by
// RegisterWindowProviders (register_window_providers.h).
void RegisterProviders();

}  // namespace orb
