#include "host/host_options.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace orb::host {

namespace {

// Which options each command takes, beyond the global ones.
const QHash<QString, QStringList>& commandOptions() {
    static const QHash<QString, QStringList> options{
        {u""_s, {u"--screenshot"_s, u"--dialog"_s, u"--select"_s, u"--object"_s}},
        {u"users"_s, {u"--json"_s}},
        {u"add-user"_s,
         {u"--description"_s, u"--login"_s, u"--disabled"_s, u"--password-stdin"_s,
          u"--empty-password"_s}},
        {u"set-user"_s,
         {u"--id"_s, u"--description"_s, u"--login"_s, u"--disabled"_s, u"--enabled"_s,
          u"--password-stdin"_s}},
        {u"delete-user"_s, {u"--id"_s}},
        {u"grants"_s, {u"--id"_s, u"--object"_s, u"--json"_s}},
        {u"update-db"_s, {}},
        {u"verify-password"_s, {}},
        {u"encode-password"_s, {}},
        {u"register"_s, {}},
        {u"unregister"_s, {}},
    };
    return options;
}

// How many positional arguments each command takes.
int positionalCount(const QString& command) {
    static const QHash<QString, int> counts{
        {u""_s, 0},          {u"users"_s, 0},           {u"add-user"_s, 1},
        {u"set-user"_s, 1},  {u"delete-user"_s, 1},     {u"grants"_s, 1},
        {u"update-db"_s, 0}, {u"verify-password"_s, 1}, {u"encode-password"_s, 0},
        {u"register"_s, 0},  {u"unregister"_s, 0},
    };
    return counts.value(command, -1);
}

bool takesValue(const QString& option) {
    static const QStringList withValue{
        u"--store"_s,  u"--user"_s,       u"--lang"_s,   u"--description"_s, u"--login"_s,
        u"--object"_s, u"--screenshot"_s, u"--dialog"_s, u"--select"_s,      u"--id"_s};
    return withValue.contains(option);
}

std::optional<int32_t> parseId(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int32_t>(value) : std::nullopt;
}

}  // namespace

QString UsageText() {
    return uR"(usage: orb-usermgr [--store PATH|URL] [--user ID] [--lang chs|en|cht] [COMMAND]

Without a command, opens the user management window as --user (default 1).
--store is an SQLite file (default: users.sqlite in the user's data folder) or a
shared PostgreSQL store, postgresql://user@host/db.

commands:
  users [--json]                       list the users
  add-user NAME [--description TEXT] [--login password|token|smartkey]
           [--disabled] [--password-stdin|--empty-password]
                                       a password login needs one of the two
  set-user NAME|--id ID [--description TEXT] [--login ...] [--disabled|--enabled]
           [--password-stdin]
  delete-user NAME|--id ID
  grants NAME|--id ID [--object ID] [--json]
                                       the user's permissions, object by object
  update-db                            bring the store up to date
  verify-password NAME                 password on standard input; exit 0 match, 1 not
  encode-password                      print the stored form of the password on stdin
  register | unregister                register the component ORBUserMgr as an installer
                                       does ($ORB_SETTINGS_DIR chooses the registry folder)

window options (without a command):
  --screenshot FILE.png [--dialog add|properties|warrant] [--select NAME] [--object ID]
                                       render the window or a dialog as it opens

A user is named by NAME, always taken as a name (also one made of digits), or by its
number with --id. --user ID is the operator: an existing user who is not disabled, whose
rights decide what the command may do (user 1 may do everything).

Passwords are read from standard input only (one final newline is dropped), and
trimmed of spaces as the window trims them. A new store's administrator has no
password until one is set:
  orb-usermgr set-user admin --password-stdin
)"_s;
}

std::optional<HostOptions> ParseHostOptions(const QStringList& arguments, QString* error) {
    HostOptions options;
    QStringList seen;
    QStringList positional;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (!argument.startsWith(u"--"_s)) {
            positional << argument;
            continue;
        }
        QString value;
        if (takesValue(argument)) {
            if (i + 1 >= arguments.size()) {
                *error = argument + u" needs a value"_s;
                return std::nullopt;
            }
            value = arguments.at(++i);
        }
        seen << argument;
        if (argument == u"--store"_s) {
            options.store = value;
        } else if (argument == u"--user"_s) {
            const auto id = parseId(value);
            if (!id) {
                *error = u"--user needs a number, not '%1'"_s.arg(value);
                return std::nullopt;
            }
            options.userID = *id;
        } else if (argument == u"--lang"_s) {
            if (value != u"chs"_s && value != u"en"_s && value != u"cht"_s) {
                *error = u"--lang is chs, en or cht, not '%1'"_s.arg(value);
                return std::nullopt;
            }
            options.language = value;
        } else if (argument == u"--json"_s) {
            options.json = true;
        } else if (argument == u"--description"_s) {
            options.description = value;
        } else if (argument == u"--login"_s) {
            if (value != u"password"_s && value != u"token"_s && value != u"smartkey"_s) {
                *error = u"--login is password, token or smartkey, not '%1'"_s.arg(value);
                return std::nullopt;
            }
            options.login = value;
        } else if (argument == u"--disabled"_s || argument == u"--enabled"_s) {
            if (options.disabled.has_value()) {
                *error = u"give --disabled or --enabled once"_s;
                return std::nullopt;
            }
            options.disabled = argument == u"--disabled"_s;
        } else if (argument == u"--password-stdin"_s) {
            options.passwordFromStdin = true;
        } else if (argument == u"--empty-password"_s) {
            options.emptyPassword = true;
        } else if (argument == u"--object"_s) {
            const auto id = parseId(value);
            if (!id) {
                *error = u"--object needs a number, not '%1'"_s.arg(value);
                return std::nullopt;
            }
            options.objectID = *id;
        } else if (argument == u"--id"_s) {
            const auto id = parseId(value);
            if (!id || *id <= 0) {
                *error = u"--id needs a user id (a positive number), not '%1'"_s.arg(value);
                return std::nullopt;
            }
            options.targetID = *id;
        } else if (argument == u"--screenshot"_s) {
            options.screenshot = value;
        } else if (argument == u"--dialog"_s) {
            options.dialog = value;
        } else if (argument == u"--select"_s) {
            options.select = value;
        } else {
            *error = u"unknown option "_s + argument;
            return std::nullopt;
        }
    }

    if (!positional.isEmpty()) {
        options.command = positional.takeFirst();
    }
    int expected = positionalCount(options.command);
    if (expected < 0) {
        *error = u"unknown command '%1'"_s.arg(options.command);
        return std::nullopt;
    }
    if (options.targetID && expected == 1) {
        // --id names the user instead of the NAME argument.
        if (!positional.isEmpty()) {
            *error = u"%1 takes a user NAME or --id ID, not both"_s.arg(options.command);
            return std::nullopt;
        }
        expected = 0;
    }
    if (positional.size() != expected) {
        *error = expected == 0 ? u"%1 takes no argument"_s.arg(options.command)
                               : u"%1 needs exactly one argument"_s.arg(options.command);
        if (options.command.isEmpty()) {
            *error = u"unknown command '%1'"_s.arg(positional.first());
        }
        return std::nullopt;
    }
    options.arguments = positional;

    static const QStringList global{u"--store"_s, u"--user"_s, u"--lang"_s};
    const QStringList allowed = commandOptions().value(options.command);
    for (const QString& option : seen) {
        if (!global.contains(option) && !allowed.contains(option)) {
            *error = options.command.isEmpty()
                         ? u"%1 needs a command"_s.arg(option)
                         : u"%1 does not take %2"_s.arg(options.command, option);
            return std::nullopt;
        }
    }
    if (options.command.isEmpty() && options.screenshot.isEmpty() &&
        (!options.dialog.isEmpty() || !options.select.isEmpty() || options.objectID)) {
        *error = u"--dialog, --select and --object go with --screenshot"_s;
        return std::nullopt;
    }
    return options;
}

}  // namespace orb::host
