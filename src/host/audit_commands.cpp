// audit: the record of every change, as the store keeps it

#include <algorithm>

#include <QJsonDocument>

#include "host/command_support.h"
#include "host/host_commands.h"
#include "host/json_text.h"
#include "host/operator_rights.h"
#include "host/text_table.h"
#include "store/audit_trail.h"
#include "store/register_store.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::host {

namespace {

void writeAuditJson(const QString& location, int32_t operatorId, const store::AuditFilter& filter,
                    QTextStream& out) {
    JsonArrayWriter json(out);
    store::ReadAuditRecords(location, operatorId, filter, [&](const store::AuditRecord& record) {
        json.beginObject();
        AppendJsonNumber(json.member("FAuditID"), record.id);
        AppendJsonString(json.member("FTime"), record.time);
        AppendJsonNumber(json.member("FOperatorID"), record.operatorId);
        AppendJsonString(json.member("FOperatorName"), record.operatorName);
        AppendJsonString(json.member("FHost"), record.host);
        AppendJsonString(json.member("FSource"), record.source);
        AppendJsonString(json.member("FAction"), record.action);
        AppendJsonNumber(json.member("FUserID"), record.userId);
        AppendJsonString(json.member("FUserName"), record.userName);
        // The store wrote the details as JSON; a row written past the service is shown as text.
        JsonBuffer& details = json.member("FDetails");
        const QJsonDocument parsed = QJsonDocument::fromJson(record.details.toUtf8());
        if (parsed.isObject()) {
            const QByteArray compact = parsed.toJson(QJsonDocument::Compact);
            std::copy_n(compact.constData(), compact.size(), details.reserve(compact.size()));
            details.advance(compact.size());
        } else {
            AppendJsonString(details, record.details);
        }
        json.endObject();
    });
    json.finish();
}

}  // namespace

int RunAudit(const HostOptions& options, CommandSession& session) {
    const store::AuditFilter filter{options.target, options.operatorName, options.since,
                                    options.until, options.targetUserID};
    const QString location =
        options.store.isEmpty() ? store::DefaultStoreLocation() : options.store;
    if (options.json) {
        writeAuditJson(location, session.operatorUser().id, filter, session.out);
        return kExitOk;
    }
    TableWriter table(session.out, {u"id"_s, u"time (UTC)"_s, u"operator"_s, u"host"_s, u"source"_s,
                                    u"action"_s, u"user"_s, u"details"_s});
    store::ReadAuditRecords(
        location, session.operatorUser().id, filter, [&](const store::AuditRecord& record) {
            table.addRow({QString::number(record.id), record.time,
                          u"%1 (%2)"_s.arg(record.operatorName).arg(record.operatorId), record.host,
                          record.source, record.action,
                          u"%1 (%2)"_s.arg(record.userName).arg(record.userId), record.details});
        });
    table.finish();
    return kExitOk;
}

}  // namespace orb::host
