// audit: the record of every change, as the store keeps it

#include <cstring>

#include <QJsonDocument>

#include "host/command_support.h"
#include "host/host_commands.h"
#include "host/json_text.h"
#include "host/operator_rights.h"
#include "host/text_table.h"
#include "store/open_connection.h"
#include "store/register_store.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::host {

namespace {

// The records of a user named now or then: by id while the user exists (its name is found as
// the store compares names), and by the name the records give, for one deleted since.
void whereUser(QString& sql, std::vector<store::SqlValue>& values, UserMgrClient& mgr,
               const QString& idColumn, const QString& nameColumn, const QString& name) {
    const QList<UserRow> found =
        name.isEmpty() ? QList<UserRow>() : ReadUserRows(mgr.GetUsers(0, name));
    values.push_back(name);
    sql += u" AND (%1 = $%2"_s.arg(nameColumn).arg(values.size());
    if (!found.isEmpty()) {
        values.push_back(int64_t(found.first().id));
        sql += u" OR %1 = $%2"_s.arg(idColumn).arg(values.size());
    }
    sql += u')';
}

QString timeText(const QDateTime& moment) { return moment.toUTC().toString(Qt::ISODateWithMs); }

}  // namespace

int RunAudit(const HostOptions& options, CommandSession& session) {
    RequireRight(session.operatorUser(), OperatorRight::AuthorizeUsers);
    QString sql =
        u"SELECT FAuditID, FTime, FOperatorID, FOperatorName, FHost, FSource, FAction, FUserID,"
        u" FUserName, FDetails FROM audit WHERE 1 = 1"_s;
    std::vector<store::SqlValue> values;
    if (options.target) {
        whereUser(sql, values, session.component(), u"FUserID"_s, u"FUserName"_s, *options.target);
    }
    if (options.operatorName) {
        whereUser(sql, values, session.component(), u"FOperatorID"_s, u"FOperatorName"_s,
                  *options.operatorName);
    }
    if (options.since) {
        values.push_back(timeText(*options.since));
        sql += u" AND FTime >= $%1"_s.arg(values.size());
    }
    if (options.until) {
        values.push_back(timeText(*options.until));
        sql += u" AND FTime <= $%1"_s.arg(values.size());
    }
    sql += u" ORDER BY FAuditID"_s;

    // Read a chunk at a time on a connection of its own: a long history in bounded memory.
    const QString location =
        options.store.isEmpty() ? store::DefaultStoreLocation() : options.store;
    const auto connection =
        store::OpenConnection(location, {.create = false, .queryOnly = true, .streamRows = true});
    const auto rows = connection->prepare(sql);
    for (std::size_t i = 0; i < values.size(); ++i) {
        rows->bind(int(i + 1), values[i]);
    }

    if (!options.json) {
        TableWriter table(session.out, {u"id"_s, u"time (UTC)"_s, u"operator"_s, u"host"_s,
                                        u"source"_s, u"action"_s, u"user"_s, u"details"_s});
        while (rows->step()) {
            table.addRow({QString::number(rows->integer(0)), rows->text(1),
                          u"%1 (%2)"_s.arg(rows->text(3)).arg(rows->integer(2)), rows->text(4),
                          rows->text(5), rows->text(6),
                          u"%1 (%2)"_s.arg(rows->text(8)).arg(rows->integer(7)), rows->text(9)});
        }
        table.finish();
        return kExitOk;
    }
    constexpr qsizetype kChunk = 1 << 16;
    JsonBuffer chunk;
    chunk.append('[');
    for (bool first = true; rows->step(); first = false) {
        if (!first) {
            chunk.append(",\n");
        }
        chunk.append("{\"FAuditID\":");
        AppendJsonNumber(chunk, rows->integer(0));
        chunk.append(",\"FTime\":");
        AppendJsonString(chunk, rows->text(1));
        chunk.append(",\"FOperatorID\":");
        AppendJsonNumber(chunk, rows->integer(2));
        chunk.append(",\"FOperatorName\":");
        AppendJsonString(chunk, rows->text(3));
        chunk.append(",\"FHost\":");
        AppendJsonString(chunk, rows->text(4));
        chunk.append(",\"FSource\":");
        AppendJsonString(chunk, rows->text(5));
        chunk.append(",\"FAction\":");
        AppendJsonString(chunk, rows->text(6));
        chunk.append(",\"FUserID\":");
        AppendJsonNumber(chunk, rows->integer(7));
        chunk.append(",\"FUserName\":");
        AppendJsonString(chunk, rows->text(8));
        chunk.append(",\"FDetails\":");
        // The store wrote the details as JSON; a row written past the service is shown as text.
        const QString details = rows->text(9);
        const QJsonDocument parsed = QJsonDocument::fromJson(details.toUtf8());
        if (parsed.isObject()) {
            const QByteArray compact = parsed.toJson(QJsonDocument::Compact);
            std::memcpy(chunk.reserve(compact.size()), compact.constData(), compact.size());
            chunk.advance(compact.size());
        } else {
            AppendJsonString(chunk, details);
        }
        chunk.append('}');
        if (chunk.size() >= kChunk) {
            WriteUtf8(session.out, chunk.bytes());
            chunk.clear();
        }
    }
    chunk.append("]\n");
    WriteUtf8(session.out, chunk.bytes());
    session.out.flush();
    return kExitOk;
}

}  // namespace orb::host
