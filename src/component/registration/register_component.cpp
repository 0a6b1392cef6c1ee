/*
 * Registers or unregisters the component's library for hosts and prints one line saying what
 * happened. It picks the library file, passes it to the in-process server registration, and on
 * failure gives a plainer reason when the registry file or its folder cannot be written.
 * ComponentIsRegistered looks for an in-process factory first, then a registry entry.
 */
#include "component/registration/register_component.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include "automation/class_registry.h"
#include "automation/inproc_server.h"
#include "automation/object_factory.h"
#include "component/prog_ids.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

QString ComponentLibraryName() { return QStringLiteral(ORB_USERMGR_LIBRARY_NAME); }

namespace {

// The library an installer registers: the one beside the program (a build tree), then the
// one in the installation's library folder, else the loader's search.
QString componentLibraryToRegister() {
    const QDir programFolder(QCoreApplication::applicationDirPath());
    // The file beside the program comes first, then the one in the library folder relative to it;
    // the first that exists is returned with its absolute path.
    for (const QString& candidate : {programFolder.filePath(ComponentLibraryName()),
                                     programFolder.filePath(QStringLiteral(ORB_LIBDIR_FROM_BINDIR) +
                                                            u'/' + ComponentLibraryName())}) {
        if (QFileInfo::exists(candidate)) {
            return QFileInfo(candidate).absoluteFilePath();
        }
    }
    // Neither exists, so the bare name is left to the loader's search path.
    return ComponentLibraryName();
}

}  // namespace

namespace {

// Why the registry file cannot be written, in words, or nothing when it looks writable.
std::optional<QString> registryWriteProblem(const QString& file) {
    const QString folder = QFileInfo(file).absolutePath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        return u"the folder %1 cannot be made"_s.arg(folder);
    }
    // A file not yet made is judged by its folder, where writing it would create it.
    const QByteArray path = QFile::encodeName(QFileInfo::exists(file) ? file : folder);
    if (::access(path.constData(), W_OK) != 0) {
        return u"%1 cannot be written: %2"_s.arg(QFile::decodeName(path),
                                                 QString::fromLocal8Bit(std::strerror(errno)));
    }
    return std::nullopt;
}

}  // namespace

int RegisterComponent(bool unregister) {
    QString program = QCoreApplication::applicationName();
    if (program.isEmpty()) {
        // A program without a name still prints a prefix.
        program = u"orb-usermgr"_s;
    }
    QString reason;
    const QString library = componentLibraryToRegister();
    const HRESULT status = RegisterInprocServer(library, unregister, &reason);
    if (Failed(status)) {
        // Only a write problem replaces the reason; otherwise the registration's own reason is
        // printed.
        if (const auto problem = registryWriteProblem(RegistryFileToWrite())) {
            reason = *problem;
        }
        QTextStream(stderr) << program << u": cannot "_s
                            << (unregister ? u"unregister "_s : u"register "_s) << progid::UserMgr
                            << u": "_s << reason << u'\n';
        return 1;
    }
    // The library is loaded only to print its resolved path, and the registered name is printed
    // when it does not load.
    const auto server = LoadInprocServer(library, nullptr);
    QTextStream(stdout) << (unregister ? u"unregistered "_s : u"registered "_s) << progid::UserMgr
                        << u" ("_s << (server ? server->path : library)
                        << (unregister ? u") from "_s : u") in "_s) << RegistryFileToWrite()
                        << u'\n';
    return 0;
}

bool ComponentIsRegistered() {
    // The in-process factory is checked first, so the registry is read only when none is found.
    return ObjectFactoryRegistry::isRegistered(progid::UserMgr) ||
           FindRegisteredClass(progid::UserMgr).has_value();
}

}  // namespace orb
