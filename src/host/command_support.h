#pragma once

// Small pieces the host's commands share: reading user rows, finding a user by name or
// id, reading a password from standard input, and a refusal carried as an exception.

#include <optional>

#include <QIODevice>
#include <QList>
#include <QString>

#include "automation/variant.h"
#include "component/service_contract.h"
#include "host/user_mgr_client.h"

namespace orb::host {

// A refusal of a command: the one line printed on standard error.
struct CommandRefused {
    QString message;
};

struct UserRow {
    int32_t id = 0;
    QString name;
    QString type;
    QString description;
    bool forbidden = false;
    int32_t safeMode = 0;
    bool acctAuth = false;
    Variant creator;
    Variant createTime;
    Variant lastUpdatedUser;
    Variant lastUpdatedTime;
};

// Every row of a users recordset, in the order delivered.
QList<UserRow> ReadUserRows(const RecordsetPtr& users);

// NAME|ID: a number is an id, anything else a name compared exactly.
UserRow FindUser(UserMgrClient& mgr, const QString& nameOrId);

// The whole of standard input with one final newline (LF or CR LF) dropped.
QString ReadPasswordFromStdin(QIODevice& in);

// Login method names on the command line and in listings.
QString LoginMethodName(int32_t safeMode);
std::optional<int32_t> LoginMethodFromName(const QString& name);

}  // namespace orb::host
