#pragma once

// For hosts: registering the component as an installer does, and asking whether it is
// registered. The host itself does not link the component; it loads its library.

#include <QString>

namespace orb {

// The component's library as the dynamic loader finds it (libORBUserMgr.so.1).
QString ComponentLibraryName();

// Loads the component's library and calls its DllRegisterServer, or DllUnregisterServer,
// which writes the registry file that class_registry.h describes ($ORB_SETTINGS_DIR
// chooses another folder, for a system-wide install say). Prints one line: what was done
// on standard output, or why it failed on standard error. Answers 0 on success, 1 on
// failure.
int RegisterComponent(bool unregister);

// Whether a host can create ORBUserMgr.cUserMgr: a factory in the process or a
// registration in the registry.
bool ComponentIsRegistered();

}  // namespace orb
