#include "store/audit_trail.h"

#include <mutex>

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QSysInfo>

#include "store/open_connection.h"
#include "store/operator_check.h"
#include "store/store_sql.h"
#include "store/user_name.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::store {

namespace {

std::mutex sourceMutex;
QString& sourceSlot() {
    static QString source;
    return source;
}

thread_local QString auditHost;

}  // namespace

void SetAuditSource(const QString& source) {
    const std::lock_guard lock(sourceMutex);
    sourceSlot() = source;
}

void SetAuditHost(const QString& host) { auditHost = host; }

QString AuditSource() {
    const std::lock_guard lock(sourceMutex);
    if (!sourceSlot().isEmpty()) {
        return sourceSlot();
    }
    const QString program = QCoreApplication::applicationName();
    return program.isEmpty() ? u"(unknown program)"_s : program;
}

void WriteAuditRecord(Connection& connection, int64_t operatorId, const AuditEntry& entry) {
    QString operatorName;
    if (operatorId != 0) {
        const auto row = connection.prepare(sql::kSelectUserName, {operatorId});
        if (row->step()) {
            operatorName = row->text(0);
        }
    }
    const QString details =
        QString::fromUtf8(QJsonDocument(entry.details).toJson(QJsonDocument::Compact));
    connection.execute(
        sql::WithStoreClock(sql::kInsertAudit, connection.engine(), sql::Clock::Text),
        {operatorId, operatorName, auditHost.isEmpty() ? QSysInfo::machineHostName() : auditHost,
         AuditSource(), entry.action, entry.userId, entry.userName, details});
}

void RecordSessionEvent(const QString& location, int64_t userId, const QString& userName,
                        const QString& action, const QJsonObject& details) {
    const auto connection = OpenConnection(location, {.create = false});
    Transaction transaction(*connection, TransactionKind::Write);
    WriteAuditRecord(*connection, userId, {action, userId, userName, details});
    transaction.commit();
}

void RecordStoreAction(const QString& location, int64_t operatorId, const QString& action,
                       const QJsonObject& details) {
    const auto connection = OpenConnection(location, {.create = false});
    Transaction transaction(*connection, TransactionKind::Write);
    WriteAuditRecord(*connection, operatorId, {action, 0, QString(), details});
    transaction.commit();
}

namespace {

QString timeText(const QDateTime& moment) { return moment.toUTC().toString(Qt::ISODateWithMs); }

// Adds the condition on one person of the records (the user changed, or the operator), with its
// value; false when no record can name them. While a user has the name as the store compares
// names, the records are that user's, by id: those made under an earlier name too, never
// those of a user deleted before who had the name. Otherwise they are the records that give
// the name: a user deleted since (each record names the id, if several had the name).
bool addPersonCondition(Connection& connection, QString& sql, std::vector<SqlValue>& values,
                        const std::optional<QString>& name, QStringView byName, QStringView byId) {
    if (!name) {
        return true;
    }
    // A name no engine can store is in no record, and belongs to nobody now.
    if (!IsStorableText(*name)) {
        return false;
    }
    if (!name->isEmpty()) {
        const auto found = connection.prepare(sql::kSelectUserIdByNameKey, {NameKey(*name)});
        if (found->step()) {
            values.emplace_back(found->integer(0));
            sql += byId.toString().arg(values.size());
            return true;
        }
    }
    values.emplace_back(*name);
    sql += byName.toString().arg(values.size());
    return true;
}

}  // namespace

void ReadAuditRecords(const QString& location, int32_t operatorId, const AuditFilter& filter,
                      const std::function<void(const AuditRecord&)>& visit) {
    const auto connection =
        OpenConnection(location, {.create = false, .queryOnly = true, .streamRows = true});
    RequireOperator(*connection, operatorId, UserRight::AuthorizeUsers);
    QString sql = sql::kSelectAuditRecords.toString();
    std::vector<SqlValue> values;
    if (!addPersonCondition(*connection, sql, values, filter.userName, sql::kAuditOfUserName,
                            sql::kAuditOfUser) ||
        !addPersonCondition(*connection, sql, values, filter.operatorName,
                            sql::kAuditByOperatorName, sql::kAuditByOperator)) {
        return;
    }
    if (filter.userId) {
        values.emplace_back(*filter.userId);
        sql += sql::kAuditOfUser.toString().arg(values.size());
    }
    if (filter.since) {
        values.emplace_back(timeText(*filter.since));
        sql += sql::kAuditSince.toString().arg(values.size());
    }
    if (filter.until) {
        values.emplace_back(timeText(*filter.until));
        sql += sql::kAuditUntil.toString().arg(values.size());
    }
    sql += sql::kAuditOrder;

    const auto rows = connection->prepare(sql);
    for (std::size_t i = 0; i < values.size(); ++i) {
        rows->bind(int(i + 1), values[i]);
    }
    AuditRecord record;
    while (rows->step()) {
        record.id = rows->integer(0);
        record.time = rows->text(1);
        record.operatorId = rows->integer(2);
        record.operatorName = rows->text(3);
        record.host = rows->text(4);
        record.source = rows->text(5);
        record.action = rows->text(6);
        record.userId = rows->integer(7);
        record.userName = rows->text(8);
        record.details = rows->text(9);
        visit(record);
    }
}

}  // namespace orb::store
