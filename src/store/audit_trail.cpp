#include "store/audit_trail.h"

#include <mutex>

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QSysInfo>

#include "component/component_state.h"
#include "store/open_connection.h"
#include "store/store_sql.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::store {

namespace {

std::mutex sourceMutex;
QString& sourceSlot() {
    static QString source;
    return source;
}

}  // namespace

void SetAuditSource(const QString& source) {
    const std::lock_guard lock(sourceMutex);
    sourceSlot() = source;
}

QString AuditSource() {
    const std::lock_guard lock(sourceMutex);
    if (!sourceSlot().isEmpty()) {
        return sourceSlot();
    }
    const QString program = QCoreApplication::applicationName();
    return program.isEmpty() ? u"(unknown program)"_s : program;
}

void WriteAuditRecord(Connection& connection, const AuditEntry& entry) {
    const int64_t operatorId = CurrentUserID();
    QString operatorName;
    if (operatorId != 0) {
        const auto row = connection.prepare(sql::kSelectUserName, {operatorId});
        if (row->step()) {
            operatorName = row->text(0);
        }
    }
    const QString time = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    const QString details =
        QString::fromUtf8(QJsonDocument(entry.details).toJson(QJsonDocument::Compact));
    connection.execute(sql::kInsertAudit,
                       {time, operatorId, operatorName, QSysInfo::machineHostName(), AuditSource(),
                        entry.action, entry.userId, entry.userName, details});
}

void RecordStoreAction(const QString& location, const QString& action, const QJsonObject& details) {
    const auto connection = OpenConnection(location, {.create = false});
    Transaction transaction(*connection, TransactionKind::Write);
    WriteAuditRecord(*connection, {action, 0, QString(), details});
    transaction.commit();
}

}  // namespace orb::store
