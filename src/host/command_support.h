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
    int status = 0;  // the exit status; 0 for the command's own status of a refusal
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

// The named field of the current row, or Empty where the rows have no such field.
Variant OptionalField(const Recordset& rows, const QString& name);

// Which fields of a user row to read: those the table of users shows, or all.
enum class UserFields { Listed, All };

// The current row of a users recordset, and every row in the order delivered.
UserRow ReadUserRow(const Recordset& users, UserFields fields = UserFields::All);
QList<UserRow> ReadUserRows(const RecordsetPtr& users);

// How a command names its user: a name (always, even one made of digits), or an id given
// explicitly with --id.
struct UserRef {
    std::optional<QString> name;
    std::optional<int32_t> id;
};

// The user a command names. A name is found as the store compares names (the same key that
// keeps them unique), by an indexed query.
UserRow FindUser(UserMgrClient& mgr, const UserRef& user);
UserRow FindUserByName(UserMgrClient& mgr, const QString& name);
// The user with this id, if there is one.
std::optional<UserRow> UserWithId(UserMgrClient& mgr, int32_t id);

// The whole of standard input with one final newline (LF or CR LF) dropped.
QString ReadPasswordFromStdin(QIODevice& in);

// Login method names on the command line and in listings.
QString LoginMethodName(int32_t safeMode);
std::optional<int32_t> LoginMethodFromName(const QString& name);

}  // namespace orb::host
