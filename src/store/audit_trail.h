#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include "store/statement.h"

namespace orb::store {

// Where this process's changes come from, as the audit trail names them: the command
// ("orb-usermgr add-user") or the window. Until a host says, the program's own name.
void SetAuditSource(const QString& source);
QString AuditSource();

// The machine a change comes from as the audit trail names it: this machine's name, unless a
// server names, for the calls its thread serves, the workstation's address as it sees it
// (never a name the workstation reports). Empty: this machine again.
void SetAuditHost(const QString& host);

// One change, as the service records it.
struct AuditEntry {
    QString action;  // add-user, change-user, disable-user, enable-user, delete-user, save-grant
    int64_t userId = 0;
    QString userName;
    QJsonObject details;
};

// Writes the record inside the caller's write transaction, so the change and its record are
// committed or rolled back together. The operator is the user who made the change (0: none,
// as for a login), named as the store holds the name now; the time is the store's own, in UTC.
void WriteAuditRecord(Connection& connection, int64_t operatorId, const AuditEntry& entry);

// Records a sign-in, a sign-out or a refused sign-in at a server (the user, or 0 when nobody
// was signed in), in a transaction of its own on the store at `location`.
void RecordSessionEvent(const QString& location, int64_t userId, const QString& userName,
                        const QString& action, const QJsonObject& details);

// Records an action on the store as a whole (a backup, a copy), which names no user, in a
// transaction of its own on the store at `location`.
void RecordStoreAction(const QString& location, int64_t operatorId, const QString& action,
                       const QJsonObject& details);

// Which records to read; each filter left out takes every record.
struct AuditFilter {
    // Changes to this user, or made by this operator: while a user has the name as the store
    // compares names, that user's by id (a user renamed since is found too, a deleted one who
    // had the name before is not); otherwise by the name the records give (a user deleted
    // since).
    std::optional<QString> userName;
    std::optional<QString> operatorName;
    std::optional<QDateTime> since;  // records from this moment on
    std::optional<QDateTime> until;  // records up to this moment
    std::optional<int64_t> userId;   // changes to the user with this id, deleted or not
};

// One record as it was written.
struct AuditRecord {
    int64_t id = 0;
    QString time;  // ISO 8601, UTC, with milliseconds
    int64_t operatorId = 0;
    QString operatorName;
    QString host;
    QString source;
    QString action;
    int64_t userId = 0;
    QString userName;
    QString details;  // JSON when the service wrote it; a row written past it may hold any text
};

// Hands each record that passes the filter to `visit`, oldest first. They are read a chunk at
// a time on a read-only connection of its own, so a long history takes bounded memory. The
// trail is read for an operator who may authorize users (NotPermitted otherwise).
void ReadAuditRecords(const QString& location, int32_t operatorId, const AuditFilter& filter,
                      const std::function<void(const AuditRecord&)>& visit);

}  // namespace orb::store
