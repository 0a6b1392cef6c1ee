#pragma once

// What keeps the component's library loaded: its live objects (the cUserMgr objects and
// class factories handed to hosts) and the locks hosts put on the server.

namespace orb {

// Held by every object whose code lives in the library, for as long as the object lives.
class ModuleReference {
public:
    ModuleReference();
    ModuleReference(const ModuleReference&);
    ModuleReference& operator=(const ModuleReference&) = default;
    ~ModuleReference();
};

void LockModule();
// False when the module was not locked.
bool UnlockModule();

// Whether an object of the library is alive or a host holds a lock.
bool ModuleInUse();

// The library keeps its own per-thread state (current user, services, language, loaders),
// which the host cannot reach to release before its application object ends. This arranges
// for the calling thread's state to go when the application object is destroyed.
void ReleaseStateWithApplication();

}  // namespace orb
