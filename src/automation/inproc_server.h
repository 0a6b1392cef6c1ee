#pragma once

// In-process servers: shared libraries that make objects of registered classes. Each
// exports four C entry points and nothing lets an exception out of them.

#include <optional>

#include <QString>
#include <QUuid>

#include "automation/automation_export.h"
#include "automation/hresult.h"
#include "automation/object.h"

namespace orb {

extern "C" {
// Puts the class factory of the class in *object when the factory offers the interface iid
// (IID_IClassFactory or IID_IUnknown). CLASS_E_CLASSNOTAVAILABLE for a class the library
// does not serve.
using DllGetClassObjectFunction = HRESULT(const QUuid& clsid, const QUuid& iid, ObjectPtr* object);
// S_OK when no object of the library is alive and no host has locked it, else S_FALSE.
using DllCanUnloadNowFunction = HRESULT();
// Write or remove the library's entries in the registry.
using DllRegisterServerFunction = HRESULT();
using DllUnregisterServerFunction = HRESULT();
}

// A loaded server library: the file it was found in and its entry points (null for those
// it lacks).
struct InprocServer {
    QString path;
    DllGetClassObjectFunction* DllGetClassObject = nullptr;
    DllCanUnloadNowFunction* DllCanUnloadNow = nullptr;
    DllRegisterServerFunction* DllRegisterServer = nullptr;
    DllUnregisterServerFunction* DllUnregisterServer = nullptr;
};

// Loads a server library (a path, or a file name the dynamic loader searches for) and finds
// its entry points. A loaded library stays loaded for the life of the process: its objects
// may be held anywhere and its per-thread data goes only when the thread ends. On failure
// answers nothing and puts the loader's reason in *error.
ORB_AUTOMATION_EXPORT std::optional<InprocServer> LoadInprocServer(const QString& library,
                                                                   QString* error);

// What an installer does with a self-registering library: loads it and calls its
// DllRegisterServer, or DllUnregisterServer. Answers the entry point's status; E_FAIL with
// the reason in *error when the library cannot be loaded or lacks the entry point.
ORB_AUTOMATION_EXPORT HRESULT RegisterInprocServer(const QString& library, bool unregister,
                                                   QString* error);

}  // namespace orb
