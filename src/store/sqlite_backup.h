#pragma once

#include <QString>

namespace orb::store {

// What a backup copied, to report.
struct BackupResult {
    qint64 pages = 0;
    qint64 bytes = 0;
};

// Copies the SQLite store at `source` to the new file `target` with SQLite's online backup:
// one consistent snapshot, taken while other programs keep writing (they are not held up).
// The copy is checked (quick_check) and then put in place in one rename, so `target` is
// either the whole copy or not there; an existing file is never replaced. The copy holds every
// password hash: it is made for an operator who may authorize users (NotPermitted otherwise).
BackupResult BackupSqliteStore(const QString& source, const QString& target, int32_t operatorId);

}  // namespace orb::store
