#pragma once

#include <QList>
#include <QString>

namespace orb {

// One value of a registry key: the key's full path, the value's name (regkey::DefaultValue
// for the key's unnamed value) and the text it holds.
struct RegistryEntry {
    QString keyPath;
    QString valueName;
    QString value;

    bool operator==(const RegistryEntry&) const = default;
};

// Edits a registry file (see automation/class_registry.h for its form) line by line, so
// that everything else in it stays as it was, comments and layout included: QSettings would
// read and write it back whole, in its own layout. Keys and value names are matched
// case-insensitively and in either spelling QSettings reads (escapes, "\" or "/"); values
// are written so that QSettings reads them back unchanged.

// Writes the entries: a value already there is replaced in place (other spellings of it go);
// a new value joins its key's group, or a new group at the end of the file. False when the
// file cannot be written or a value cannot be written in it.
bool WriteRegistryEntries(const QString& file, const QList<RegistryEntry>& entries);

// Removes the values of the entries, whatever they hold, and the groups left empty by it.
// A file that does not exist has nothing to remove.
bool RemoveRegistryEntries(const QString& file, const QList<RegistryEntry>& entries);

}  // namespace orb
