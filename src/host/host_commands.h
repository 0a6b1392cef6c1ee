#pragma once

// The commands of orb-usermgr, one handler each; the command table names them and RunCommand
// runs the one asked for.

#include <optional>

#include <QIODevice>
#include <QTextStream>

#include "host/command_support.h"
#include "host/host_options.h"
#include "host/operator_rights.h"

namespace orb::host {

// Exit statuses of the data commands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitRefused = 1;  // a refusal or an error: one line on standard error
inline constexpr int kExitUsage = 2;
// verify-password: 0 match, 1 no match, 2 an error.
inline constexpr int kExitVerifyError = 2;

// What a command works with: its streams, and as the table says it needs them, the
// component (created once, the logged-in user set) and the operator.
struct CommandSession {
    QTextStream& out;
    QTextStream& err;
    QIODevice& in;
    UserMgrClient* mgr = nullptr;
    std::optional<Operator> op;

    UserMgrClient& component() const { return *mgr; }
    const Operator& operatorUser() const { return *op; }
};

// Runs one command of the table; prints results to out, and every refusal or error as one
// line to err.
int RunCommand(const HostOptions& options, QTextStream& out, QTextStream& err, QIODevice& in);

// The user a command names: its NAME argument or --id.
UserRef TargetUser(const HostOptions& options);

// user_commands.cpp
int RunUsers(const HostOptions& options, CommandSession& session);
int RunAddUser(const HostOptions& options, CommandSession& session);
int RunSetUser(const HostOptions& options, CommandSession& session);
int RunDeleteUser(const HostOptions& options, CommandSession& session);
// grant_commands.cpp
int RunGrants(const HostOptions& options, CommandSession& session);
// store_commands.cpp
int RunUpdateDb(const HostOptions& options, CommandSession& session);
int RunBackup(const HostOptions& options, CommandSession& session);
int RunAudit(const HostOptions& options, CommandSession& session);
int RunCopyStore(const HostOptions& options, CommandSession& session);
QString CheckCopyStoreOptions(const HostOptions& options);
// grant_change_commands.cpp
int RunGrant(const HostOptions& options, CommandSession& session);
QString CheckGrantOptions(const HostOptions& options);
int RunCopyGrants(const HostOptions& options, CommandSession& session);
// password_commands.cpp
int RunVerifyPassword(const HostOptions& options, CommandSession& session);
int RunEncodePassword(const HostOptions& options, CommandSession& session);
// registration_commands.cpp
int RunSignIn(const HostOptions& options, CommandSession& session);
int RunSignOut(const HostOptions& options, CommandSession& session);
int RunRegister(const HostOptions& options, CommandSession& session);
int RunUnregister(const HostOptions& options, CommandSession& session);

// The description as the windows show it: the built-in administrator's through the
// localized-text lookup.
QString DisplayedDescription(const UserRow& user);
QString DisplayedDescription(int32_t id, const QString& description);

// What a non-zero answer of NewUser or UpdateUser means, as one line naming the user.
QString SaveRefusalLine(int16_t answer, const QString& userName);

}  // namespace orb::host
