/*
 * Loads server libraries with dlopen, resolves their four entry points by name and records the
 * file the loader actually chose. RegisterInprocServer builds on this to run a library's
 * self-registration. It answers E_FAIL with a reason when loading or lookup fails, and otherwise
 * the entry point's own status. Handles are never closed.
 */
#include "automation/inproc_server.h"

#include <dlfcn.h>
#include <link.h>

#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace orb {

namespace {

template <class Function>
Function* entryPoint(void* handle, const char* name) {
    // dlsym answers null for a missing symbol, so an entry point the library lacks stays null in
    // InprocServer.
    return reinterpret_cast<Function*>(dlsym(handle, name));
}

// The caller may pass a bare file name that the loader searched for. The link map names the file
// actually opened, made absolute here. The requested text is kept when dlinfo fails or gives no
// name.
QString loadedPath(void* handle, const QString& requested) {
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr &&
        map->l_name[0] != '\0') {
        return QFileInfo(QFile::decodeName(map->l_name)).absoluteFilePath();
    }
    return requested;
}

}  // namespace

std::optional<InprocServer> LoadInprocServer(const QString& library, QString* error) {
    // Never closed: see the header. RTLD_LOCAL keeps the library's own copies of what it
    // links statically out of everyone else's way.
    void* handle = dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        if (error != nullptr) {
            // dlerror holds the loader's latest message. The fixed wording covers the case where
            // it has none.
            const char* reason = dlerror();
            *error = reason != nullptr ? QString::fromLocal8Bit(reason)
                                       : u"cannot load %1"_s.arg(library);
        }
        return std::nullopt;
    }
    InprocServer server;
    server.path = loadedPath(handle, library);
    server.DllGetClassObject = entryPoint<DllGetClassObjectFunction>(handle, "DllGetClassObject");
    server.DllCanUnloadNow = entryPoint<DllCanUnloadNowFunction>(handle, "DllCanUnloadNow");
    server.DllRegisterServer = entryPoint<DllRegisterServerFunction>(handle, "DllRegisterServer");
    server.DllUnregisterServer =
        entryPoint<DllUnregisterServerFunction>(handle, "DllUnregisterServer");
    return server;
}

HRESULT RegisterInprocServer(const QString& library, bool unregister, QString* error) {
    QString reason;
    const auto server = LoadInprocServer(library, &reason);
    if (!server) {
        if (error != nullptr) {
            *error = reason;
        }
        return E_FAIL;
    }
    // Both directions share the same load, check and call path; only the entry point differs.
    auto* const entry = unregister ? server->DllUnregisterServer : server->DllRegisterServer;
    if (entry == nullptr) {
        if (error != nullptr) {
            *error = u"%1 has no entry point %2"_s.arg(
                server->path, unregister ? u"DllUnregisterServer"_s : u"DllRegisterServer"_s);
        }
        return E_FAIL;
    }
    const HRESULT status = entry();
    // A failing status is quoted in hex, so a library answering SELFREG_E_TYPELIB reads "...
    // answered 0x80040200".
    if (Failed(status) && error != nullptr) {
        *error = u"%1 of %2 answered %3"_s.arg(
            unregister ? u"DllUnregisterServer"_s : u"DllRegisterServer"_s, server->path,
            HResultText(status));
    }
    return status;
}

}  // namespace orb
