#pragma once

// The one table of orb-usermgr's command line: every option and every command with its
// arguments, options, help line and handler. Parsing, the help texts, the manual page and the
// shell completion are all made from it.

#include <QList>
#include <QString>
#include <QStringList>

#include "host/host_options.h"

namespace orb::host {

struct CommandSession;

struct OptionRow {
    QString name;       // without the dashes
    QString valueName;  // empty for a flag
    QString help;
};

// What a command names after its own name.
enum class CommandArgument {
    None,
    Name,      // one user NAME
    NameOrId,  // one user NAME, or --id ID instead
    File,      // one FILE
    TwoNames,  // FROM and TO, two user names
};

// What a command needs before its handler runs.
enum class CommandNeeds {
    Nothing,       // no component, no store
    Registration,  // it registers or unregisters the component itself
    UserService,   // the registered component's services, no operator
    Component,     // cUserMgr with the logged-in user set, no operator check
    Operator,      // cUserMgr and an operator who may log in
};

using CommandHandler = int (*)(const HostOptions& options, CommandSession& session);
// A command's own rules on its options, beyond which options it takes: one line saying what is
// wrong, or the empty text when nothing is.
using OptionCheck = QString (*)(const HostOptions& options);

struct CommandRow {
    QString name;
    CommandArgument argument = CommandArgument::None;
    QStringList options;  // beyond the global ones
    QString help;         // one line
    CommandNeeds needs = CommandNeeds::Operator;
    CommandHandler handler = nullptr;
    int errorStatus = 1;  // the exit status of a refusal or an error
    OptionCheck checkOptions = nullptr;
};

// Every option, the global ones first, each once.
const QList<OptionRow>& AllOptions();
// Options every command takes: --store, --user, --lang, and --help and --version.
const QStringList& GlobalOptionNames();
// The options of the window, which has no command name.
const QStringList& WindowOptionNames();
const QList<CommandRow>& Commands();

// nullptr for a name that is no command.
const CommandRow* FindCommand(const QString& name);
const OptionRow* FindOption(const QString& name);

// "--description TEXT", "--json".
QString OptionSynopsis(const OptionRow& option);
// "set-user NAME|--id ID [--description TEXT] ...".
QString CommandSynopsis(const CommandRow& command);

}  // namespace orb::host
