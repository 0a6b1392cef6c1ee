// audit: the record of every change, as the store keeps it

#include <algorithm>

#include <QJsonDocument>

#include "host/command_support.h"
#include "host/host_commands.h"
#include "host/json_text.h"
#include "host/operator_rights.h"
#include "host/server_client.h"
#include "host/text_table.h"
#include "remote/remote_audit.h"
#include "store/audit_trail.h"
#include "store/register_store.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::host {

namespace {

using AuditVisit = std::function<void(const store::AuditRecord&)>;

// The trail from the store itself, or through the server the workstation signed in to, which
// reads it for the session's operator.
void readAudit(const HostOptions& options, CommandSession& session,
               const store::AuditFilter& filter, const AuditVisit& visit) {
    // A server connection, when ConnectToServer returns one, takes precedence over the store
    // option; the local store is read only when it returns none.
    if (const remote::ServerConnectionPtr server = ConnectToServer(options)) {
        remote::ReadAuditRecords(*server, filter, visit);
        return;
    }
    // An empty --store means the default store location.
    const QString location =
        options.store.isEmpty() ? store::DefaultStoreLocation() : options.store;
    // The local read is given the session operator's id along with the filter, and calls visit
    // once per record as the store delivers it.
    store::ReadAuditRecords(location, session.operatorUser().id, filter, visit);
}

// Streams each record as one JSON object into an array on the session output, with keys named
// after the store's columns; the array is closed by finish only after the reader returns.
void writeAuditJson(const HostOptions& options, CommandSession& session,
                    const store::AuditFilter& filter) {
    JsonArrayWriter json(session.out);
    readAudit(options, session, filter, [&](const store::AuditRecord& record) {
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
        // Details that parse as a JSON object are nested as JSON, compacted onto one line;
        // anything else, including a JSON array or text that fails to parse, is written as a
        // quoted string.
        const QJsonDocument parsed = QJsonDocument::fromJson(record.details.toUtf8());
        if (parsed.isObject()) {
            const QByteArray compact = parsed.toJson(QJsonDocument::Compact);
            // The compact bytes are already valid JSON, so they are copied raw into reserved
            // buffer space with no escaping, and the buffer is then advanced by the same count to
            // take them in.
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

// Builds one filter from the options and hands it to the same reader for both output forms, so
// JSON and the table always list the same records; both forms return kExitOk once the reader
// returns.
int RunAudit(const HostOptions& options, CommandSession& session) {
    const store::AuditFilter filter{options.target, options.operatorName, options.since,
                                    options.until, options.targetUserID};
    if (options.json) {
        writeAuditJson(options, session, filter);
        return kExitOk;
    }
    TableWriter table(session.out, {u"id"_s, u"time (UTC)"_s, u"operator"_s, u"host"_s, u"source"_s,
                                    u"action"_s, u"user"_s, u"details"_s});
    readAudit(options, session, filter, [&](const store::AuditRecord& record) {
        // Operator and user are shown as name and id, as in 'admin (1)'; details appear as stored,
        // without the JSON parsing the other form applies.
        table.addRow({QString::number(record.id), record.time,
                      u"%1 (%2)"_s.arg(record.operatorName).arg(record.operatorId), record.host,
                      record.source, record.action,
                      u"%1 (%2)"_s.arg(record.userName).arg(record.userId), record.details});
    });
    table.finish();
    return kExitOk;
}

}  // namespace orb::host
