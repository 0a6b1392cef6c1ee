/*
 * Keeps class registrations in INI files under Windows-style key paths and makes objects from
 * them. FindRegisteredClass follows a ProgId to its CLSID, then to that class's InprocServer32
 * library, threading model and the file that named the library. CreateRegisteredObject then checks
 * the library path and both files, loads the server, asks its DllGetClassObject for a class
 * factory and asks that factory for an object. Each failure on that path throws CannotCreateObject
 * with the ProgId and the cause.
 */
#include "automation/class_registry.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "automation/class_factory.h"
#include "automation/file_trust.h"
#include "automation/inproc_server.h"
#include "automation/interface_ids.h"
#include "automation/runtime_error.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

namespace {

const QString kRegistryFile = u"registry.conf"_s;
const QString kSettingsFolder = u"orb-usermgr"_s;

// Creating a class from its registration is what hosts do on their command line, where the
// details speak English; the wording itself is the runtime's and is translated when shown.
[[noreturn]] void cannotCreate(const QString& progId, const QString& cause) {
    throw AutomationError(
        ErrorNumber::CannotCreateObject,
        AutomationError::withDetails(ErrorNumber::CannotCreateObject, progId + u", "_s + cause),
        progId);
}

}  // namespace

QStringList RegistryFilesToRead() {
    // When ORB_SETTINGS_DIR is set, only its registry.conf is read, and nothing at all if that
    // file is missing.
    if (qEnvironmentVariableIsSet("ORB_SETTINGS_DIR")) {
        const QString path = QDir(qEnvironmentVariable("ORB_SETTINGS_DIR")).filePath(kRegistryFile);
        return QFileInfo::exists(path) ? QStringList{path} : QStringList{};
    }
    // locateAll returns every existing copy across the config locations, the user's own first, so
    // its values win in readRegistryValue.
    return QStandardPaths::locateAll(QStandardPaths::GenericConfigLocation,
                                     kSettingsFolder + u'/' + kRegistryFile);
}

QString RegistryFileToWrite() {
    if (qEnvironmentVariableIsSet("ORB_SETTINGS_DIR")) {
        return QDir(qEnvironmentVariable("ORB_SETTINGS_DIR")).filePath(kRegistryFile);
    }
    // The returned path may not exist yet.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(kSettingsFolder + u'/' + kRegistryFile);
}

// QSettings reads a "\" in a group name as its own separator, "/".
QString RegistrySettingsKey(const QString& keyPath, const QString& valueName) {
    // Example: "CLSID\{GUID}\InprocServer32\" with "ThreadingModel" becomes
    // "CLSID/{GUID}/InprocServer32/ThreadingModel"; trailing separators are dropped so no empty
    // group appears before the value name.
    QString key = keyPath;
    key.replace(u'\\', u'/');
    while (key.endsWith(u'/')) {
        key.chop(1);
    }
    return key + u'/' + valueName;
}

QString GuidText(const QUuid& guid) { return guid.toString(QUuid::WithBraces).toUpper(); }

QString regkey::ProgId(const QString& progId) { return ClassesRoot + u'\\' + progId; }

QString regkey::Class(const QUuid& clsid) { return ClassesRoot + u"\\CLSID\\"_s + GuidText(clsid); }

QString regkey::Interface(const QUuid& iid) {
    return ClassesRoot + u"\\Interface\\"_s + GuidText(iid);
}

QString regkey::TypeLib(const QUuid& libId) {
    return ClassesRoot + u"\\TypeLib\\"_s + GuidText(libId);
}

namespace {

// A value and the registry file it was read from.
std::optional<std::pair<QString, QString>> readRegistryValue(const QString& keyPath,
                                                             const QString& valueName) {
    // Each file's keys are scanned and compared case-insensitively, and the first file holding the
    // key wins.
    const QString wanted = RegistrySettingsKey(keyPath, valueName);
    for (const QString& file : RegistryFilesToRead()) {
        const QSettings settings(file, QSettings::IniFormat);
        const QStringList keys = settings.allKeys();
        for (const QString& key : keys) {
            if (key.compare(wanted, Qt::CaseInsensitive) == 0) {
                return std::pair{settings.value(key).toString(), file};
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> ReadRegistryValue(const QString& keyPath, const QString& valueName) {
    if (auto found = readRegistryValue(keyPath, valueName)) {
        return found->first;
    }
    return std::nullopt;
}

std::optional<ClassRegistration> FindRegisteredClass(const QString& progId) {
    const auto clsidText =
        ReadRegistryValue(regkey::ProgId(progId) + u"\\CLSID"_s, regkey::DefaultValue);
    // A missing or unparsable CLSID gives a null QUuid, which counts as not registered.
    const QUuid clsid = clsidText ? QUuid::fromString(*clsidText) : QUuid();
    if (clsid.isNull()) {
        return std::nullopt;
    }
    const QString serverKey = regkey::Class(clsid) + u"\\InprocServer32"_s;
    // The internal lookup is used here so that the file that supplied the library path can be
    // trust-checked later.
    const auto server = readRegistryValue(serverKey, regkey::DefaultValue);
    if (!server || server->first.isEmpty()) {
        return std::nullopt;
    }
    // The threading model is looked up on its own and is empty when absent.
    return ClassRegistration{progId, clsid, server->first,
                             ReadRegistryValue(serverKey, u"ThreadingModel"_s).value_or(QString()),
                             server->second};
}

ObjectPtr CreateRegisteredObject(const ClassRegistration& registration) {
    const QString& progId = registration.progId;
    // The registration decides what code runs in this process: a library found by a search
    // path, or a file others may change, is not loaded.
    if (!QFileInfo(registration.inprocServer).isAbsolute()) {
        // A relative path would be resolved through the library search path.
        cannotCreate(progId, u"the registered library path is not absolute: %1"_s.arg(
                                 registration.inprocServer));
    }
    for (const QString& file : {registration.registryFile, registration.inprocServer}) {
        // An empty registry file name has no file to check.
        if (file.isEmpty()) {
            continue;
        }
        if (const auto reason = UntrustedFileReason(file)) {
            cannotCreate(progId, u"not trusted: "_s + *reason);
        }
    }
    QString reason;
    const auto server = LoadInprocServer(registration.inprocServer, &reason);
    if (!server) {
        cannotCreate(progId, u"its server cannot be loaded (%1)"_s.arg(reason));
    }
    if (server->DllGetClassObject == nullptr) {
        cannotCreate(progId, u"%1 has no entry point DllGetClassObject"_s.arg(server->path));
    }
    ObjectPtr answer;
    HRESULT status = server->DllGetClassObject(registration.clsid, IID_IClassFactory, &answer);
    // A successful status is not enough: the answer must actually be a ClassFactory.
    const auto factory = std::dynamic_pointer_cast<ClassFactory>(answer);
    if (Failed(status) || !factory) {
        cannotCreate(progId, u"%1 gave no class factory for %2 (%3)"_s.arg(
                                 server->path, GuidText(registration.clsid), HResultText(status)));
    }
    ObjectPtr object;
    // No outer object is passed, since the factories here refuse aggregation.
    status = factory->CreateInstance(nullptr, IID_IUnknown, &object);
    if (Failed(status) || !object) {
        cannotCreate(progId, u"its class factory made no object (%1)"_s.arg(HResultText(status)));
    }
    return object;
}

}  // namespace orb
