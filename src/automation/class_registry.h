#pragma once

// Where hosts find in-process servers by ProgID or class id: registry.conf, the INI file
// that stands in for the system registry. Each registry key is a group named by its full
// path ("\" between keys) and each value a key of that group; a key's unnamed (default)
// value is stored under the name "Default". Classes are registered under
// HKEY_CLASSES_ROOT as the system registers them:
//
//     [HKEY_CLASSES_ROOT\ORBUserMgr.cUserMgr\CLSID]
//     Default={9F4469A8-...}
//     [HKEY_CLASSES_ROOT\CLSID\{9F4469A8-...}\InprocServer32]
//     Default=/usr/lib/x86_64-linux-gnu/libORBUserMgr.so.1
//     ThreadingModel=Apartment
//
// Key paths and value names match case-insensitively, as the registry matches them. The file
// is read with QSettings, so any layout QSettings reads will do (it writes a group per top
// key, with the rest of the path in the value's name, and escapes braces as %7B and %7D).

#include <optional>

#include <QString>
#include <QStringList>
#include <QUuid>

#include "automation/automation_export.h"
#include "automation/object.h"

namespace orb {

// The registry files to read, the most specific first: $ORB_SETTINGS_DIR/registry.conf
// alone when that variable is set; otherwise orb-usermgr/registry.conf in the user's
// configuration folder ($XDG_CONFIG_HOME), then in the machine's ($XDG_CONFIG_DIRS). Only
// files that exist. A value is read from the first file that has it, so a user's
// registration overrides the machine's.
ORB_AUTOMATION_EXPORT QStringList RegistryFilesToRead();

// The file registration writes: $ORB_SETTINGS_DIR/registry.conf when the variable is set (a
// test's folder, or /etc/xdg/orb-usermgr for a system-wide install), else the user's.
ORB_AUTOMATION_EXPORT QString RegistryFileToWrite();

// The registry's spelling of an identity: upper case in braces.
ORB_AUTOMATION_EXPORT QString GuidText(const QUuid& guid);

namespace regkey {
inline const QString ClassesRoot = QStringLiteral("HKEY_CLASSES_ROOT");
inline const QString DefaultValue = QStringLiteral("Default");
// HKEY_CLASSES_ROOT\<ProgID>
ORB_AUTOMATION_EXPORT QString ProgId(const QString& progId);
// HKEY_CLASSES_ROOT\CLSID\{...}
ORB_AUTOMATION_EXPORT QString Class(const QUuid& clsid);
// HKEY_CLASSES_ROOT\Interface\{...}
ORB_AUTOMATION_EXPORT QString Interface(const QUuid& iid);
// HKEY_CLASSES_ROOT\TypeLib\{...}
ORB_AUTOMATION_EXPORT QString TypeLib(const QUuid& libId);
}  // namespace regkey

// The QSettings key under which a registry file keeps a value.
ORB_AUTOMATION_EXPORT QString RegistrySettingsKey(const QString& keyPath, const QString& valueName);

// A value of the registry files, from the first file that has it.
ORB_AUTOMATION_EXPORT std::optional<QString> ReadRegistryValue(const QString& keyPath,
                                                               const QString& valueName);

// A class as the registry has it.
struct ClassRegistration {
    QString progId;
    QUuid clsid;
    QString inprocServer;
    QString threadingModel;
    QString registryFile;  // the file the server's path was read from
};

// The registration behind a ProgID: the class id its CLSID key names and that class's
// in-process server. Nothing when either is missing.
ORB_AUTOMATION_EXPORT std::optional<ClassRegistration> FindRegisteredClass(const QString& progId);

// Makes an object of a registered class: loads its server library, asks DllGetClassObject
// for the class factory and the factory for a new object. Raises error 429 with the cause.
ORB_AUTOMATION_EXPORT ObjectPtr CreateRegisteredObject(const ClassRegistration& registration);

}  // namespace orb
