#pragma once

#include <functional>

#include <QList>
#include <QString>

namespace orb::store {

// What a copy is doing: copying a table's rows, or reading the copy back to check it.
enum class CopyStage { Copying, Checking };
// How far a copy is: the table, what is done to it, rows done and rows in all. Called every
// few thousand rows and at the end of each table.
using CopyProgress =
    std::function<void(const QString& table, CopyStage stage, qint64 done, qint64 total)>;

struct CopiedTable {
    QString name;
    qint64 rows = 0;
    QByteArray checksum;  // SHA-256 of the rows in key order, the same on both sides
};

// Copies a current store (users with their password hashes as they are, the catalogue, the
// grants and the audit trail, keeping every id) into an empty store of either engine, in
// one transaction on the target, from one consistent read of the source. Refuses a target
// that holds anything. Before committing, every table is read back from the target, and its
// row count and checksum compared with the source's (taken from the rows as they were
// copied); any difference rolls the whole copy back. The copy's own trail records it as
// the operator's.
QList<CopiedTable> CopyStore(const QString& source, const QString& target, int64_t operatorId,
                             const CopyProgress& progress = {});

}  // namespace orb::store
