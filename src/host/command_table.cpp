/*
 * Holds the static tables that the command line, its help, the manual page and the completion
 * script are built from: every option with its value name and help, the names of the global and
 * window options, and every command with its argument kind, options, help, what it needs and its
 * runner. The tables are function-local statics, built on the first call and returned by
 * reference, so pointers from FindCommand and FindOption stay valid for the rest of the program.
 * Lookups compare names exactly and walk the table in order; CommandSynopsis and OptionSynopsis
 * turn rows into usage text.
 */
#include "host/command_table.h"

#include "host/host_commands.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::host {

const QList<OptionRow>& AllOptions() {
    // Each row is a name without dashes, a value name, and help text. An empty value name marks a
    // flag that takes no value; an all lower-case value name with bars, such as chs|en|cht, is
    // offered as choices by the completion script, and --store and --screenshot get file name
    // completion there. Every name listed in GlobalOptionNames, WindowOptionNames or a command's
    // options must have a row here, since FindOption's result is dereferenced without a check
    // wherever those lists are turned into text.
    static const QList<OptionRow> options{
        {u"store"_s, u"PATH|URL"_s,
         u"the store: an SQLite file (default: users.sqlite in the user's data folder) or a "
         u"shared PostgreSQL store, postgresql://user@host/db"_s},
        {u"user"_s, u"ID"_s,
         u"the operator: an existing user who is not disabled, whose rights decide what may be "
         u"done (default 1, who may do everything)"_s},
        {u"server"_s, u"HOST:PORT[,...]"_s,
         u"reach the user store through the middle-tier server(s) at these addresses (TLS), or "
         u"unix:PATH; sign in first with sign-in"_s},
        {u"server-ca"_s, u"FILE"_s,
         u"the CA certificate that signed the server's certificate (default: the system's)"_s},
        {u"server-timeout"_s, u"SECONDS"_s,
         u"give up a call to the server that has not answered in this time (default 30; a "
         u"list may take 20 times as long); a change given up may or may not have been made"_s},
        {u"lang"_s, u"chs|en|cht"_s,
         u"the language of the windows (default: the installation's)"_s},
        {u"help"_s, {}, u"show the help, of a command when one is given"_s},
        {u"version"_s, {}, u"print the version of the component"_s},
        {u"json"_s, {}, u"print JSON instead of a table"_s},
        {u"id"_s, u"ID"_s, u"name the user by its number instead of NAME"_s},
        {u"description"_s, u"TEXT"_s, u"the user's description, at most 100 characters"_s},
        {u"login"_s, u"password|token|smartkey"_s, u"how the user logs in"_s},
        {u"disabled"_s, {}, u"the user may not log in"_s},
        {u"enabled"_s, {}, u"the user may log in again"_s},
        {u"unlock"_s, {}, u"end a lock that failed password checks set, and clear their count"_s},
        {u"password-stdin"_s,
         {},
         u"read the password from standard input (one final newline is dropped, spaces are "
         u"trimmed as the window trims them)"_s},
        {u"empty-password"_s, {}, u"give the user an empty password, on purpose"_s},
        {u"object"_s, u"ID"_s,
         u"a permission object by its number: the only one grants lists, the one the warrant "
         u"dialog shows"_s},
        {u"screenshot"_s, u"FILE.png"_s,
         u"render the window, or a dialog as it opens, to a PNG file instead of showing it"_s},
        {u"dialog"_s, u"add|properties|warrant"_s, u"with --screenshot: the dialog to open"_s},
        {u"select"_s, u"NAME"_s, u"with --screenshot: the user to select first"_s},
        {u"allow"_s, u"ENTRY"_s,
         u"give the entry (by id or name; repeat the option or separate with commas), with its "
         u"sub-entries and its parent, as checking it in the permission dialog does"_s},
        {u"deny"_s, u"ENTRY"_s,
         u"take the entry and its sub-entries; its parent too when none of its others is left"_s},
        {u"mask"_s, u"N"_s, u"set the grant's whole mask; every bit must belong to an entry"_s},
        {u"ledger"_s, u"N"_s, u"the ledger (account set) the grant is for (default 0)"_s},
        {u"to"_s, u"PATH|URL"_s,
         u"the empty store to copy into: an SQLite file or a PostgreSQL URL"_s},
        {u"target"_s, u"NAME"_s,
         u"the records of changes to this user (by id while a user has the name, so a user "
         u"deleted before who had it is left out); when none has it, the records that give the "
         u"name as written"_s},
        {u"target-id"_s, u"ID"_s,
         u"the records of changes to the user with this id, deleted since or not"_s},
        {u"operator"_s, u"NAME"_s, u"the records of changes this operator made"_s},
        {u"since"_s, u"TIME"_s,
         u"records from this time on: 2026-12-13, 2026-12-13T09:30 (local) or "
         u"2026-12-13T01:30:00Z"_s},
        {u"until"_s, u"TIME"_s, u"records up to this time, written as for --since"_s},
    };
    return options;
}

const QStringList& GlobalOptionNames() {
    // Options offered with every command; the manual lists them under OPTIONS and the completion
    // script adds them to each command's own.
    static const QStringList names{u"store"_s,          u"user"_s, u"server"_s, u"server-ca"_s,
                                   u"server-timeout"_s, u"lang"_s, u"help"_s,   u"version"_s};
    return names;
}

const QStringList& WindowOptionNames() {
    // Options for running without a command; the manual lists them apart, and completion offers
    // them only before a command word.
    static const QStringList names{u"screenshot"_s, u"dialog"_s, u"select"_s, u"object"_s};
    return names;
}

const QList<CommandRow>& Commands() {
    using enum CommandArgument;
    using enum CommandNeeds;
    // Each row gives the command's name, the kind of argument it takes, the names of its options,
    // its help, what it needs before it runs and the function that runs it; grant, copy-store and
    // verify-password add a status, and grant and copy-store an option check. The order of the
    // rows is the order of the manual page's COMMANDS section and of the command names in the
    // completion script.
    static const QList<CommandRow> commands{
        {u"users"_s, None, {u"json"_s}, u"list the users"_s, Operator, RunUsers},
        {u"add-user"_s,
         Name,
         {u"description"_s, u"login"_s, u"disabled"_s, u"password-stdin"_s, u"empty-password"_s},
         u"add a user; a password login needs --password-stdin or --empty-password"_s,
         Operator,
         RunAddUser},
        {u"set-user"_s,
         NameOrId,
         {u"id"_s, u"description"_s, u"login"_s, u"disabled"_s, u"enabled"_s, u"password-stdin"_s,
          u"unlock"_s},
         u"change what is named of a user, and nothing else"_s,
         Operator,
         RunSetUser},
        {u"delete-user"_s, NameOrId, {u"id"_s}, u"delete a user"_s, Operator, RunDeleteUser},
        {u"grants"_s,
         NameOrId,
         {u"id"_s, u"object"_s, u"json"_s},
         u"the user's permissions, object by object and account set by account set"_s,
         Operator,
         RunGrants},
        {u"grant"_s,
         NameOrId,
         {u"id"_s, u"object"_s, u"allow"_s, u"deny"_s, u"mask"_s, u"ledger"_s},
         u"change the user's grant on one object, by the permission dialog's rules; needs bit "
         u"256 on object 1"_s,
         Operator,
         RunGrant,
         kExitRefused,
         CheckGrantOptions},
        {u"copy-grants"_s,
         TwoNames,
         {u"object"_s},
         u"give the second user the first one's grants (on every object, or --object's); "
         u"needs bit 256 on object 1"_s,
         Operator,
         RunCopyGrants},
        {u"update-db"_s, None, {}, u"bring the store up to date"_s, Component, RunUpdateDb},
        {u"audit"_s,
         None,
         {u"target"_s, u"target-id"_s, u"operator"_s, u"since"_s, u"until"_s, u"json"_s},
         u"the record of every change, newest last; needs bit 256 on object 1"_s,
         Operator,
         RunAudit},
        {u"copy-store"_s,
         None,
         {u"to"_s},
         u"copy the whole store, ids and password hashes as they are, into an empty store of "
         u"either engine; needs bit 256 on object 1"_s,
         Operator,
         RunCopyStore,
         kExitRefused,
         CheckCopyStoreOptions},
        {u"backup"_s,
         File,
         {},
         u"copy an SQLite store to the new FILE, consistently, while others keep writing; "
         u"through a server, FILE is a name in the server's --backup-dir, on its machine"_s,
         Operator,
         RunBackup},
        {u"verify-password"_s,
         Name,
         {},
         u"check the password on standard input: exit 0 when it matches, 1 when not"_s,
         UserService,
         RunVerifyPassword,
         kExitVerifyError},
        {u"encode-password"_s,
         None,
         {},
         u"print the stored form of the password on standard input"_s,
         Nothing,
         RunEncodePassword},
        {u"sign-in"_s,
         Name,
         {},
         u"sign in to the --server with the password on standard input; the session is kept in "
         u"the runtime folder for the commands that follow"_s,
         Nothing,
         RunSignIn},
        {u"sign-out"_s, None, {}, u"end the session at the --server"_s, Nothing, RunSignOut},
        {u"register"_s,
         None,
         {},
         u"register the component ORBUserMgr as an installer does ($ORB_SETTINGS_DIR chooses "
         u"the registry folder)"_s,
         Registration,
         RunRegister},
        {u"unregister"_s,
         None,
         {},
         u"remove the component's registration, and nothing else of the registry"_s,
         Registration,
         RunUnregister},
    };
    return commands;
}

// Exact, case-sensitive match on the name; nullptr when no row has it.
const CommandRow* FindCommand(const QString& name) {
    for (const CommandRow& command : Commands()) {
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

// Exact, case-sensitive match; nullptr when no option has the name, which the callers here do not
// check.
const OptionRow* FindOption(const QString& name) {
    for (const OptionRow& option : AllOptions()) {
        if (option.name == name) {
            return &option;
        }
    }
    return nullptr;
}

// Example: json gives '--json', and login gives '--login password|token|smartkey'.
QString OptionSynopsis(const OptionRow& option) {
    return option.valueName.isEmpty() ? u"--"_s + option.name
                                      : u"--%1 %2"_s.arg(option.name, option.valueName);
}

// Builds the usage line: the command name first, which roffSynopsis relies on, then the argument
// placeholder, then each option in brackets, in table order.
QString CommandSynopsis(const CommandRow& command) {
    QStringList parts{command.name};
    switch (command.argument) {
        case CommandArgument::None:
            break;
        case CommandArgument::Name:
            parts << u"NAME"_s;
            break;
        case CommandArgument::NameOrId:
            parts << u"NAME|--id ID"_s;
            break;
        case CommandArgument::File:
            parts << u"FILE"_s;
            break;
        case CommandArgument::TwoNames:
            parts << u"FROM TO"_s;
            break;
    }
    for (const QString& name : command.options) {
        // The NameOrId placeholder already mentions --id, so the option is not listed twice;
        // set-user gives 'set-user NAME|--id ID [--description TEXT] ...'.
        if (name == u"id"_s && command.argument == CommandArgument::NameOrId) {
            continue;
        }
        parts << u"[%1]"_s.arg(OptionSynopsis(*FindOption(name)));
    }
    return parts.join(u' ');
}

}  // namespace orb::host
