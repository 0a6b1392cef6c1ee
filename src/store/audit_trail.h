#pragma once

#include <cstdint>

#include <QJsonObject>
#include <QString>

#include "store/statement.h"

namespace orb::store {

// Where this process's changes come from, as the audit trail names them: the command
// ("orb-usermgr add-user") or the window. Until a host says, the program's own name.
void SetAuditSource(const QString& source);
QString AuditSource();

// One change, as the service records it.
struct AuditEntry {
    QString action;  // add-user, change-user, disable-user, enable-user, delete-user, save-grant
    int64_t userId = 0;
    QString userName;
    QJsonObject details;
};

// Writes the record inside the caller's write transaction, so the change and its record are
// committed or rolled back together. The operator is the user logged in to this process
// (named as the store holds the name now), the time UTC.
void WriteAuditRecord(Connection& connection, const AuditEntry& entry);

// Records an action on the store as a whole (a backup, a copy), which names no user, in a
// transaction of its own on the store at `location`.
void RecordStoreAction(const QString& location, const QString& action, const QJsonObject& details);

}  // namespace orb::store
