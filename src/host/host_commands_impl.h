#pragma once

// The commands of orb-usermgr, one function each; RunCommand dispatches to them.

#include <QIODevice>
#include <QTextStream>

#include "host/command_support.h"
#include "host/host_options.h"
#include "host/operator_rights.h"

namespace orb::host {

// What every command works with: the component, created once, and the operator.
struct CommandContext {
    UserMgrClient& mgr;
    Operator op;
};

// The user a command names: its NAME argument or --id.
UserRef TargetUser(const HostOptions& options);

int RunUsers(const HostOptions& options, CommandContext& context, QTextStream& out);
int RunAddUser(const HostOptions& options, CommandContext& context, QTextStream& out,
               QIODevice& in);
int RunSetUser(const HostOptions& options, CommandContext& context, QTextStream& out,
               QIODevice& in);
int RunDeleteUser(const HostOptions& options, CommandContext& context, QTextStream& out);
int RunGrants(const HostOptions& options, CommandContext& context, QTextStream& out);
int RunUpdateDb(UserMgrClient& mgr, QTextStream& out);
int RunVerifyPassword(const HostOptions& options, QIODevice& in, QTextStream& err);
int RunEncodePassword(QTextStream& out, QIODevice& in);

// The description as the windows show it: the built-in administrator's through the
// localized-text lookup.
QString DisplayedDescription(const UserRow& user);

// What a non-zero answer of NewUser or UpdateUser means, as one line.
QString SaveRefusalText(int16_t answer, const QString& userName);

}  // namespace orb::host
