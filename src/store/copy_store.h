#pragma once

#include <functional>

#include <QList>
#include <QString>

namespace orb::store {

// How far a copy is: the table being copied, rows done and rows in all.
using CopyProgress = std::function<void(const QString& table, qint64 done, qint64 total)>;

struct CopiedTable {
    QString name;
    qint64 rows = 0;
    QByteArray checksum;  // SHA-256 of the rows in key order, the same on both sides
};

// Copies a current store (users with their password hashes as they are, the catalogue, the
// grants and the audit trail, keeping every id) into an empty store of either engine, in
// one transaction on the target, from one consistent read of the source. Refuses a target
// that holds anything. Before committing, every table's row count and checksum are compared
// on both sides; any difference rolls the whole copy back. The copy's own trail records it as
// the operator's.
QList<CopiedTable> CopyStore(const QString& source, const QString& target, int64_t operatorId,
                             const CopyProgress& progress = {});

}  // namespace orb::store
