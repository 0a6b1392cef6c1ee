#include "store/copy_store.h"

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include <QCryptographicHash>

#include "store/audit_trail.h"
#include "store/open_connection.h"
#include "store/operator_check.h"
#include "store/schema.h"
#include "store/shown_location.h"
#include "store/statement.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::store {

namespace {

struct TableCopy {
    QString name;
    QString columns;  // every column of the current layout
    QString order;    // the rows in key order (and parents before children)
};

// In an order the foreign keys allow: objects, their entries (each after its parent), users,
// grants, the audit trail, the failed password checks.
const QList<TableCopy>& Tables() {
    static const QList<TableCopy> tables{
        {u"objects"_s, u"FObjectID, FName, FOrder"_s, u"FObjectID"_s},
        {u"purviews"_s, u"FObjectID, FPurviewID, FParentPurviewID, FName, FAccessMask, FOrder"_s,
         u"FObjectID, FPurviewID"_s},
        {u"users"_s,
         u"FUserID, FName, FType, FDescription, FPassword, FForbidden, FSafeMode, FAcctAuth,"
         u" FCreator, FcreateTime, FLastUpdatedUser, FLastUpdatedTime, FNameKey, FNameSkeleton,"
         u" FVersion"_s,
         u"FUserID"_s},
        {u"grants"_s, u"FUserID, FObjectID, FAcctID, FAccessMask, FAcctAuth, FVersion"_s,
         u"FUserID, FObjectID, FAcctID"_s},
        {u"audit"_s,
         u"FAuditID, FTime, FOperatorID, FOperatorName, FHost, FSource, FAction, FUserID,"
         u" FUserName, FDetails"_s,
         u"FAuditID"_s},
        {u"login_failures"_s,
         u"FUserID, FFailures, FLockedUntil, FFirstFailure, FLastFailure, FLocks,"
         u" FRefusedWhileLocked"_s,
         u"FUserID"_s},
    };
    return tables;
}

// The permission entries parents first, level by level, so each entry's parent is there when
// it arrives (the catalogue is small: read whole).
constexpr QStringView kPurviewsParentsFirst =
    u"WITH RECURSIVE tree (FObjectID, FPurviewID, FDepth) AS ("
    u" SELECT FObjectID, FPurviewID, 0 FROM purviews WHERE FParentPurviewID IS NULL"
    u" UNION ALL SELECT child.FObjectID, child.FPurviewID, tree.FDepth + 1"
    u" FROM purviews child JOIN tree ON child.FObjectID = tree.FObjectID"
    u" AND child.FParentPurviewID = tree.FPurviewID)"
    u" SELECT p.FObjectID, p.FPurviewID, p.FParentPurviewID, p.FName, p.FAccessMask,"
    u" p.FOrder FROM purviews p JOIN tree ON p.FObjectID = tree.FObjectID"
    u" AND p.FPurviewID = tree.FPurviewID ORDER BY tree.FDepth, p.FObjectID, p.FPurviewID";

SqlValue valueOf(const Statement& row, int column) {
    switch (row.kind(column)) {
        case ValueKind::Null:
            return std::monostate{};
        case ValueKind::Integer:
            return row.integer(column);
        default:
            return row.text(column);
    }
}

// The rows' checksum, the same whichever engine holds them: each value with its kind.
void addToChecksum(QCryptographicHash& hash, const Statement& row, int columns) {
    for (int column = 0; column < columns; ++column) {
        switch (row.kind(column)) {
            case ValueKind::Null:
                hash.addData("N|");
                break;
            case ValueKind::Integer:
                hash.addData("I" + QByteArray::number(qint64(row.integer(column))) + '|');
                break;
            default: {
                const QByteArray text = row.text(column).toUtf8();
                hash.addData("T" + QByteArray::number(text.size()) + ':' + text + '|');
                break;
            }
        }
    }
    hash.addData("\n");
}

// Rows read a page at a time, by key: a statement inside a transaction holds its whole result
// on PostgreSQL, a page is all a million rows cost in memory.
constexpr int kRowsPerPage = 20000;

// Hands each row of the table to `visit`, in key order (the table's order is its primary key),
// a page at a time: each page starts after the last key of the one before.
void forEachRowByKey(Connection& connection, const TableCopy& table,
                     const std::function<void(const Statement&)>& visit) {
    const QStringList columns = table.columns.split(u", "_s);
    const QStringList keys = table.order.split(u", "_s);
    QStringList placeholders;
    QList<int> keyColumns;
    for (const QString& key : keys) {
        placeholders << u"$%1"_s.arg(placeholders.size() + 1);
        keyColumns << int(columns.indexOf(key));
    }
    const QString first =
        u"SELECT %1 FROM %2 ORDER BY %3 LIMIT %4"_s.arg(table.columns, table.name, table.order)
            .arg(kRowsPerPage);
    const QString next =
        u"SELECT %1 FROM %2 WHERE (%3) > (%4) ORDER BY %3 LIMIT %5"_s
            .arg(table.columns, table.name, table.order, placeholders.join(u", "_s))
            .arg(kRowsPerPage);
    std::vector<SqlValue> lastKey;
    for (;;) {
        const auto rows = connection.prepare(lastKey.empty() ? first : next);
        for (size_t i = 0; i < lastKey.size(); ++i) {
            rows->bind(int(i) + 1, lastKey[i]);
        }
        int read = 0;
        while (rows->step()) {
            visit(*rows);
            ++read;
            lastKey.clear();
            for (const int column : keyColumns) {
                lastKey.push_back(valueOf(*rows, column));
            }
        }
        if (read < kRowsPerPage) {
            return;
        }
    }
}

constexpr qint64 kRowsPerProgress = 4096;

std::pair<qint64, QByteArray> countAndChecksum(Connection& connection, const TableCopy& table,
                                               const std::function<void(qint64)>& counted = {}) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const int columns = int(table.columns.count(u',') + 1);
    qint64 count = 0;
    forEachRowByKey(connection, table, [&](const Statement& row) {
        addToChecksum(hash, row, columns);
        if (++count % kRowsPerProgress == 0 && counted) {
            counted(count);
        }
    });
    return {count, hash.result()};
}

qint64 countOf(Connection& connection, const QString& sql) {
    const auto row = connection.prepare(sql);
    return row->step() ? row->integer(0) : 0;
}

// The tables whose ids the store generates, with their id column.
constexpr std::array<std::pair<QStringView, QStringView>, 2> kGeneratedIds{
    std::pair{QStringView(u"users"), QStringView(u"fuserid")},
    std::pair{QStringView(u"audit"), QStringView(u"fauditid")}};

// The last id the store gave out in the table, deleted rows included: a copy goes on from
// there, so an id is never given to a second user (or record).
qint64 lastGeneratedId(Connection& connection, QStringView table, QStringView column) {
    const qint64 highest =
        countOf(connection, u"SELECT COALESCE(max(%1), 0) FROM %2"_s.arg(column, table));
    const qint64 counter =
        connection.engine() == Engine::Sqlite
            ? countOf(connection,
                      u"SELECT COALESCE(max(seq), 0) FROM sqlite_sequence WHERE name = '%1'"_s.arg(
                          table))
            : countOf(connection,
                      u"SELECT COALESCE(pg_sequence_last_value(pg_get_serial_sequence('%1', '%2')"
                      u"::regclass), 0)"_s.arg(table, column));
    return std::max(highest, counter);
}

void continueGeneratedId(Connection& connection, QStringView table, QStringView column,
                         qint64 last) {
    if (connection.engine() == Engine::Sqlite) {
        connection.execute(u"DELETE FROM sqlite_sequence WHERE name = '%1'"_s.arg(table));
        connection.execute(
            u"INSERT INTO sqlite_sequence (name, seq) VALUES ('%1', $1)"_s.arg(table), {last});
        return;
    }
    // setval(…, false) makes the next id the given one.
    const auto next = connection.prepare(
        u"SELECT setval(pg_get_serial_sequence('%1', '%2'), $1, false)"_s.arg(table, column),
        {std::max<qint64>(last + 1, 1)});
    next->step();
}

AutomationError copyDiffers(const Connection& target, const TableCopy& table, qint64 rows,
                            qint64 copied) {
    return StoreFailure(StoreError::Failure, u"表的副本与源表不一致，目标中未保留任何内容"_s +
                                                 u"：%1 (table %2, %3 rows, %4 copied)"_s
                                                     .arg(target.location(), table.name)
                                                     .arg(rows)
                                                     .arg(copied));
}

// Nothing at all in the target: no table of any program, in its file or its schema.
void requireEmpty(Connection& target) {
    const qint64 tables =
        target.engine() == Engine::Sqlite
            ? countOf(target, u"SELECT count(*) FROM sqlite_schema"_s)
            : countOf(target,
                      u"SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid ="
                      u" c.relnamespace WHERE n.nspname = current_schema()"_s);
    if (tables != 0) {
        throw StoreFailure(
            StoreError::InvalidValue,
            u"目标存储不是空的，存储只能复制到空存储中，未复制任何内容"_s +
                u"：%1 (%2 tables or other objects)"_s.arg(target.location()).arg(tables));
    }
}

}  // namespace

QList<CopiedTable> CopyStore(const QString& sourceLocation, const QString& targetLocation,
                             int64_t operatorId, const CopyProgress& progress) {
    const auto source = OpenConnection(sourceLocation, {.create = false, .queryOnly = true});
    const int version = source->schemaVersion();
    const int latest = LatestVersion(ProductSchema(source->engine()));
    if (version != latest) {
        throw StoreFailure(
            StoreError::OutdatedSchema,
            u"源存储的结构版本与本程序不同，请先升级源存储（update-db），未复制任何内容"_s +
                u"：%1 (layout version %2, this program writes %3)"_s.arg(source->location())
                    .arg(version)
                    .arg(latest));
    }
    // Before the target is made: a refused operator leaves no new file or tables behind.
    RequireOperator(*source, int32_t(operatorId), UserRight::AuthorizeUsers);
    const auto target = OpenConnection(targetLocation, {.create = true, .newFileOnly = true});
    requireEmpty(*target);
    target->prepareJournal();

    // One read of the source: every table as of the same moment.
    Transaction reading(*source, TransactionKind::Read);
    Transaction writing(*target, TransactionKind::Write);
    target->markOwnStore();
    UpgradeSchema(*target, ProductSchema(target->engine()), 0);

    // Each table's rows are counted and summed as they are copied, in key order; the
    // purviews, copied parents first, are summed apart (they are few).
    QList<CopiedTable> copied;
    for (const TableCopy& table : Tables()) {
        const qint64 total = countOf(*source, u"SELECT count(*) FROM "_s + table.name);
        const int columns = int(table.columns.count(u',') + 1);
        // In bulk (COPY into PostgreSQL); ids as the source gave them, the audit's included.
        const auto insert = target->bulkInsert(table.name, table.columns);
        std::vector<SqlValue> row(static_cast<size_t>(columns));
        QCryptographicHash hash(QCryptographicHash::Sha256);
        const bool inKeyOrder = table.name != u"purviews"_s;
        qint64 done = 0;
        const auto copyRow = [&](const Statement& rows) {
            for (int column = 0; column < columns; ++column) {
                row[size_t(column)] = valueOf(rows, column);
            }
            insert->add(row);
            if (inKeyOrder) {
                addToChecksum(hash, rows, columns);
            }
            if (++done % kRowsPerProgress == 0 && progress) {
                progress(table.name, CopyStage::Copying, done, total);
            }
        };
        if (inKeyOrder) {
            forEachRowByKey(*source, table, copyRow);
        } else {
            for (const auto rows = source->prepare(kPurviewsParentsFirst); rows->step();) {
                copyRow(*rows);
            }
        }
        insert->finish();
        if (done != total) {
            throw copyDiffers(*target, table, total, done);
        }
        if (progress) {
            progress(table.name, CopyStage::Copying, done, total);
        }
        copied.append(inKeyOrder
                          ? CopiedTable{table.name, done, hash.result()}
                          : CopiedTable{table.name, done, countAndChecksum(*source, table).second});
    }
    for (const auto& [table, column] : kGeneratedIds) {
        continueGeneratedId(*target, table, column, lastGeneratedId(*source, table, column));
    }

    for (const CopiedTable& table : copied) {
        const TableCopy& layout = *std::ranges::find(Tables(), table.name, &TableCopy::name);
        const auto [copiedRows, copiedChecksum] =
            countAndChecksum(*target, layout, [&](qint64 done) {
                if (progress) {
                    progress(table.name, CopyStage::Checking, done, table.rows);
                }
            });
        if (progress) {
            progress(table.name, CopyStage::Checking, copiedRows, table.rows);
        }
        if (table.rows != copiedRows || table.checksum != copiedChecksum) {
            throw copyDiffers(*target, layout, table.rows, copiedRows);
        }
    }
    // The copy's own trail says where it came from (after the comparison: the source has no
    // such record).
    WriteAuditRecord(*target, operatorId,
                     {u"copy-store"_s, 0, QString(),
                      QJsonObject{{u"from"_s, LocationWithoutPassword(sourceLocation)},
                                  {u"to"_s, LocationWithoutPassword(targetLocation)}}});
    writing.commit();
    reading.commit();
    return copied;
}

}  // namespace orb::store
