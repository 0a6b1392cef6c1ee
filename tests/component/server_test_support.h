#pragma once

// Helpers for tests that use the component the way a host does: they link only the object
// model runtime, load the built ORBUserMgr library and register it in a registry of their
// own.

#include <optional>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include "automation/inproc_server.h"
#include "component/service_contract.h"

namespace orb::test {

// The built component library, as CMake names it.
QString ComponentLibraryPath();

// Whether two paths name the same file (a library may be reached through its links).
bool SameFile(const QString& a, const QString& b);

// A registry folder of the test's own: ORB_SETTINGS_DIR points at it while this lives, so
// registration writes registry.conf there and creation by ProgID reads it from there.
class TemporaryRegistry {
public:
    TemporaryRegistry();
    ~TemporaryRegistry();
    TemporaryRegistry(const TemporaryRegistry&) = delete;
    TemporaryRegistry& operator=(const TemporaryRegistry&) = delete;

    QString folder() const { return m_folder.path(); }
    QString file() const;
    // Every value of the file, by QSettings key.
    QHash<QString, QString> values() const;
    // A value by registry key path and value name, matched case-insensitively.
    std::optional<QString> value(const QString& keyPath, const QString& valueName) const;
    void setValue(const QString& keyPath, const QString& valueName, const QString& value);

private:
    QTemporaryDir m_folder;
    std::optional<QByteArray> m_previous;
};

// The dynamic symbols a library defines and exports.
QStringList ExportedSymbols(const QString& library);

struct ElfNote {
    QByteArray name;
    uint32_t type = 0;
    QByteArray description;
};
// The notes in a section of an ELF file.
QList<ElfNote> NotesInSection(const QString& file, const QByteArray& sectionName);

}  // namespace orb::test
