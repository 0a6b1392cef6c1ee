// The library's four entry points, the only symbols it exports (see exports.map). Nothing
// throws out of them: every failure becomes a status code.

#include <new>
#include <type_traits>

#include "automation/class_factory.h"
#include "automation/class_registry.h"
#include "automation/dispatch.h"
#include "automation/inproc_server.h"
#include "component/registration/identities.h"
#include "component/registration/module_lifetime.h"
#include "component/registration/registry_writer.h"
#include "component/registration/server_registration.h"
#include "component/registration/usermgr_class_factory.h"

// Gives each entry point C linkage and default visibility, so a host finds it under its plain name
// with the dynamic loader.
#define ORB_SERVER_ENTRY extern "C" __attribute__((visibility("default")))

using orb::HRESULT;

ORB_SERVER_ENTRY HRESULT DllGetClassObject(const QUuid& clsid, const QUuid& iid,
                                           orb::ObjectPtr* object) {
    // With no place to store a result there is nothing to clear, so a null out-pointer is answered
    // before anything else.
    if (object == nullptr) {
        return orb::E_POINTER;
    }
    try {
        // Cleared first, so every refusal below leaves the caller holding no object.
        object->reset();
        if (clsid != orb::CLSID_cUserMgr) {
            return orb::CLASS_E_CLASSNOTAVAILABLE;
        }
        // Only the factory is handed out here; the class's own interfaces come from the factory's
        // CreateInstance.
        if (iid != orb::IID_IUnknown && iid != orb::IID_IClassFactory) {
            return orb::E_NOINTERFACE;
        }
        *object = std::make_shared<orb::UserMgrClassFactory>();
        return orb::S_OK;
    } catch (const std::bad_alloc&) {
        return orb::E_OUTOFMEMORY;
    } catch (...) {
        return orb::E_UNEXPECTED;
    }
}

// S_FALSE asks the host to keep the library loaded while ModuleInUse holds.
ORB_SERVER_ENTRY HRESULT DllCanUnloadNow() { return orb::ModuleInUse() ? orb::S_FALSE : orb::S_OK; }

ORB_SERVER_ENTRY HRESULT DllRegisterServer() {
    try {
        const QString module = orb::ServerModulePath();
        // Without a path there is nothing to write as the in-process server, so registration fails
        // before the file is touched.
        if (module.isEmpty()) {
            return orb::SELFREG_E_CLASS;
        }
        return orb::WriteRegistryEntries(orb::RegistryFileToWrite(),
                                         orb::ServerRegistryEntries(module))
                   ? orb::S_OK
                   : orb::SELFREG_E_CLASS;
    } catch (...) {
        return orb::SELFREG_E_CLASS;
    }
}

ORB_SERVER_ENTRY HRESULT DllUnregisterServer() {
    try {
        // An empty module path still unregisters, because values are removed whatever they hold:
        // the entries only supply keys and value names.
        return orb::RemoveRegistryEntries(orb::RegistryFileToWrite(),
                                          orb::ServerRegistryEntries(orb::ServerModulePath()))
                   ? orb::S_OK
                   : orb::SELFREG_E_CLASS;
    } catch (...) {
        return orb::SELFREG_E_CLASS;
    }
}

// Hosts call these through the types declared with the loader.
static_assert(std::is_same_v<decltype(DllGetClassObject), orb::DllGetClassObjectFunction>);
static_assert(std::is_same_v<decltype(DllCanUnloadNow), orb::DllCanUnloadNowFunction>);
static_assert(std::is_same_v<decltype(DllRegisterServer), orb::DllRegisterServerFunction>);
static_assert(std::is_same_v<decltype(DllUnregisterServer), orb::DllUnregisterServerFunction>);
