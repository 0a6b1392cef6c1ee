/*
 * Turns orb-usermgr's argument list into HostOptions, and builds the general and per-command help
 * texts, all from the command table. ParseHostOptions is the only entry point for parsing.
 * readOptions first rejects a trailing option that lacks its value, then lets QCommandLineParser
 * read the list and looks up the command named by the first positional argument. After that it
 * refuses repeated or misplaced options, reads and checks each value, and finally checks the
 * argument count and the command's own option rules. Every refusal is a UsageError, which
 * ParseHostOptions turns into one line in *error; with --help or --version, nothing after the
 * command lookup is checked.
 */
#include "host/host_options.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include "host/command_table.h"
#include "host/window_commands.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::host {

namespace {

// Accepts only text that QString::toInt reads completely as a decimal int; "12x", the empty text
// or an out-of-range number give nullopt.
std::optional<int32_t> parseId(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int32_t>(value) : std::nullopt;
}

// A refusal of the command line, the one line said.
struct UsageError {
    QString message;
};

// A one-letter name gets a single dash: "h" gives "-h", and "store" gives "--store".
QString dashed(const QString& name) { return (name.size() == 1 ? u"-"_s : u"--"_s) + name; }

// Registers every option in the table; an empty valueName makes it a flag, and help also answers
// to -h.
void addOptions(QCommandLineParser& parser) {
    for (const OptionRow& option : AllOptions()) {
        QStringList names{option.name};
        if (option.name == u"help"_s) {
            names.prepend(u"h"_s);
        }
        parser.addOption(QCommandLineOption(names, option.help, option.valueName));
    }
}

// The parser takes the argument after an option with a value whatever it looks like, so
// only an option at the very end can lack its value.
void checkValueGiven(const QStringList& arguments) {
    // Stops at "--", after which everything is positional. It skips single-dash arguments,
    // "--name=value" and flags. So ["--store"] is refused here, but in ["--store", "--json"] the
    // parser takes "--json" as the store path.
    for (qsizetype i = 0; i < arguments.size() && arguments.at(i) != u"--"_s; ++i) {
        const QString& argument = arguments.at(i);
        if (!argument.startsWith(u"--"_s) || argument.contains(u'=')) {
            continue;
        }
        const OptionRow* option = FindOption(argument.mid(2));
        if (option == nullptr || option->valueName.isEmpty()) {
            continue;
        }
        if (++i == arguments.size()) {
            throw UsageError{argument + u" needs a value"_s};
        }
    }
}

// Used for --user, --object, --mask, --ledger and --target-id as well. Only --id must be positive:
// "--id 0" is refused, while "--object 0" or "--mask -1" pass.
int32_t idValue(const QCommandLineParser& parser, const QString& name) {
    const QString value = parser.value(name);
    const auto id = parseId(value);
    if (!id || (name == u"id"_s && *id <= 0)) {
        throw UsageError{name == u"id"_s
                             ? u"--id needs a user id (a positive number), not '%1'"_s.arg(value)
                             : u"--%1 needs a number, not '%2'"_s.arg(name, value)};
    }
    return *id;
}

// An ISO 8601 moment: a date (its start), or a date and time, with a zone (Z, +08:00) or
// without one (the local time).
// The whole text must be one of these shapes: Qt alone would read the date at the start of
// "2026-12-13T25:00" or "2026-12-13 and more" and drop the rest.
QDateTime timeValue(const QCommandLineParser& parser, const QString& name) {
    // Static, so the pattern is compiled only once. Text of exactly 10 characters is a date alone
    // and becomes the start of that day in local time. Text that fits the shape but names an
    // impossible time, such as hour 25, leaves `moment` invalid and is refused.
    static const QRegularExpression shape(
        u"^\\d{4}-\\d{2}-\\d{2}(T\\d{2}:\\d{2}(:\\d{2}(\\.\\d{1,3})?)?(Z|[+-]\\d{2}:\\d{2})?)?$"_s);
    const QString value = parser.value(name);
    QDateTime moment;
    if (shape.match(value).hasMatch()) {
        if (value.size() == 10) {
            if (const QDate day = QDate::fromString(value, Qt::ISODate); day.isValid()) {
                moment = day.startOfDay();
            }
        } else {
            moment = QDateTime::fromString(value, Qt::ISODateWithMs);
        }
    }
    if (!moment.isValid()) {
        throw UsageError{
            u"--%1 needs a time as 2026-12-13, 2026-12-13T09:30 or 2026-12-13T01:30:00Z, not '%2'"_s
                .arg(name, value)};
    }
    // Converting to UTC makes --since and --until comparable as moments, whichever zone they were
    // written in.
    return moment.toUTC();
}

// The match is exact and case-sensitive. The message joins all allowed values but the last with
// commas: "--lang is chs, en or cht, not 'fr'".
QString oneOf(const QCommandLineParser& parser, const QString& name, const QStringList& allowed) {
    QString value = parser.value(name);
    if (!allowed.contains(value)) {
        throw UsageError{u"--%1 is %2 or %3, not '%4'"_s.arg(
            name, allowed.first(allowed.size() - 1).join(u", "_s), allowed.last(), value)};
    }
    return value;
}

// An option given twice is refused, so that a wrapper that puts --user first cannot be
// overridden by what follows; --allow and --deny take a list and may be repeated.
void checkGivenOnce(const QCommandLineParser& parser) {
    // optionNames lists a name once for each time it was given, which is why counting finds
    // repeats.
    const QStringList given = parser.optionNames();
    for (const QString& name : given) {
        if (name != u"allow"_s && name != u"deny"_s && given.count(name) > 1) {
            throw UsageError{dashed(name) + u" is given more than once"_s};
        }
    }
}

// Global options pass everywhere. Without a command only window options are allowed, so a lone
// --json gives "--json needs a command". The walk follows AllOptions order, so the offending
// option reported is the first one in table order.
void checkOptionsBelong(const QCommandLineParser& parser, const CommandRow* command) {
    const QStringList& allowed = command ? command->options : WindowOptionNames();
    for (const OptionRow& option : AllOptions()) {
        if (!parser.isSet(option.name) || GlobalOptionNames().contains(option.name) ||
            allowed.contains(option.name)) {
            continue;
        }
        throw UsageError{command ? u"%1 does not take --%2"_s.arg(command->name, option.name)
                                 : u"--%1 needs a command"_s.arg(option.name)};
    }
}

void checkArguments(const CommandRow* command, const HostOptions& options) {
    const QString name = command ? command->name : QString();
    // One argument for every kind except None (0) and TwoNames (2); NameOrId with --id takes none,
    // and so does a missing command.
    qsizetype expected = command && command->argument != CommandArgument::None ? 1 : 0;
    if (command && command->argument == CommandArgument::TwoNames) {
        expected = 2;
    }
    if (options.targetID && command && command->argument == CommandArgument::NameOrId) {
        // --id names the user instead of the NAME argument.
        if (!options.arguments.isEmpty()) {
            throw UsageError{u"%1 takes a user NAME or --id ID, not both"_s.arg(name)};
        }
        expected = 0;
    }
    if (options.arguments.size() != expected) {
        throw UsageError{expected == 0 ? u"%1 takes no argument"_s.arg(name)
                         : expected == 1
                             ? u"%1 needs exactly one argument"_s.arg(name)
                             : u"%1 needs exactly %2 arguments"_s.arg(name).arg(expected)};
    }
}

HostOptions readOptions(const QStringList& arguments) {
    checkValueGiven(arguments);
    QCommandLineParser parser;
    addOptions(parser);
    // The parser expects the program name first, so one is put in front. Of several unknown
    // options, only the first is reported.
    if (!parser.parse(QStringList{u"orb-usermgr"_s} + arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        throw UsageError{unknown.isEmpty() ? parser.errorText()
                                           : u"unknown option "_s + dashed(unknown.first())};
    }

    HostOptions options;
    options.help = parser.isSet(u"help"_s);
    options.version = parser.isSet(u"version"_s);
    QStringList positional = parser.positionalArguments();
    const CommandRow* command = nullptr;
    if (!positional.isEmpty()) {
        // The first positional argument names the command; the rest stay as its arguments.
        options.command = positional.takeFirst();
        command = FindCommand(options.command);
        if (command == nullptr) {
            throw UsageError{u"unknown command '%1'"_s.arg(options.command)};
        }
    }
    options.arguments = positional;
    if (options.help || options.version) {
        return options;  // nothing else is looked at
    }
    checkGivenOnce(parser);
    // Runs before any value is read, so an option the command does not take is refused even if its
    // value is malformed.
    checkOptionsBelong(parser, command);

    options.store = parser.value(u"store"_s);
    if (parser.isSet(u"user"_s)) {
        options.userID = idValue(parser, u"user"_s);
        // Records that --user appeared at all; the --server check below refuses it.
        options.userGiven = true;
    }
    options.server = parser.value(u"server"_s);
    options.serverCA = parser.value(u"server-ca"_s);
    if (!options.serverCA.isEmpty() && options.server.isEmpty()) {
        throw UsageError{u"--server-ca goes with --server"_s};
    }
    if (parser.isSet(u"server-timeout"_s)) {
        bool ok = false;
        options.serverTimeout = parser.value(u"server-timeout"_s).toInt(&ok);
        // Bounds are inclusive: 1 and 3600 are accepted, 0 and 3601 are refused.
        if (!ok || options.serverTimeout < 1 || options.serverTimeout > 3600) {
            throw UsageError{u"--server-timeout takes a number of seconds from 1 to 3600"_s};
        }
        if (options.server.isEmpty()) {
            throw UsageError{u"--server-timeout goes with --server"_s};
        }
    }
    if (!options.server.isEmpty() && !options.store.isEmpty()) {
        throw UsageError{u"give --server or --store, not both: the server holds the store"_s};
    }
    if (!options.server.isEmpty() && options.userGiven) {
        throw UsageError{
            u"against a server the operator is the user signed in: run "
            u"'orb-usermgr --server %1 sign-in NAME' instead of giving --user"_s.arg(
                options.server)};
    }
    if (parser.isSet(u"lang"_s)) {
        options.language = oneOf(parser, u"lang"_s, {u"chs"_s, u"en"_s, u"cht"_s});
    }
    options.json = parser.isSet(u"json"_s);
    if (parser.isSet(u"description"_s)) {
        options.description = parser.value(u"description"_s);
    }
    if (parser.isSet(u"login"_s)) {
        options.login = oneOf(parser, u"login"_s, {u"password"_s, u"token"_s, u"smartkey"_s});
    }
    if (parser.isSet(u"disabled"_s) || parser.isSet(u"enabled"_s)) {
        // True when both are given, since only one was not given is ruled out above; with neither,
        // options.disabled stays unset.
        if (parser.isSet(u"disabled"_s) == parser.isSet(u"enabled"_s)) {
            throw UsageError{u"give --disabled or --enabled once"_s};
        }
        options.disabled = parser.isSet(u"disabled"_s);
    }
    options.passwordFromStdin = parser.isSet(u"password-stdin"_s);
    options.emptyPassword = parser.isSet(u"empty-password"_s);
    options.unlock = parser.isSet(u"unlock"_s);
    if (parser.isSet(u"object"_s)) {
        options.objectID = idValue(parser, u"object"_s);
    }
    if (parser.isSet(u"id"_s)) {
        options.targetID = idValue(parser, u"id"_s);
    }
    // Each value is a comma list and the option may repeat: "--allow a,b --allow ,c" gives [a, b,
    // c], since empty pieces are dropped.
    for (const QString& list : parser.values(u"allow"_s)) {
        options.allow += list.split(u',', Qt::SkipEmptyParts);
    }
    for (const QString& list : parser.values(u"deny"_s)) {
        options.deny += list.split(u',', Qt::SkipEmptyParts);
    }
    if (parser.isSet(u"mask"_s)) {
        options.mask = idValue(parser, u"mask"_s);
    }
    if (parser.isSet(u"ledger"_s)) {
        options.ledger = idValue(parser, u"ledger"_s);
        // FAcctID holds a 16-bit number: anything else would be stored as another ledger.
        if (*options.ledger < -32768 || *options.ledger > 32767) {
            throw UsageError{
                u"--ledger is an account set from -32768 to 32767, not %1"_s.arg(*options.ledger)};
        }
    }
    // Read whether given or not, so an absent --to leaves the empty text.
    options.copyTarget = parser.value(u"to"_s);
    if (parser.isSet(u"target"_s)) {
        options.target = parser.value(u"target"_s);
    }
    if (parser.isSet(u"target-id"_s)) {
        if (options.target) {
            throw UsageError{u"give --target or --target-id, not both"_s};
        }
        options.targetUserID = idValue(parser, u"target-id"_s);
    }
    if (parser.isSet(u"operator"_s)) {
        options.operatorName = parser.value(u"operator"_s);
    }
    if (parser.isSet(u"since"_s)) {
        options.since = timeValue(parser, u"since"_s);
    }
    if (parser.isSet(u"until"_s)) {
        options.until = timeValue(parser, u"until"_s);
    }
    options.screenshot = parser.value(u"screenshot"_s);
    options.dialog = parser.value(u"dialog"_s);
    options.select = parser.value(u"select"_s);

    // Comes last because both checks look at the finished HostOptions. Without a command the
    // window rules apply; a command with no checkOptions has no rules of its own.
    checkArguments(command, options);
    const QString wrong = command == nullptr      ? CheckWindowOptions(options)
                          : command->checkOptions ? command->checkOptions(options)
                                                  : QString();
    if (!wrong.isEmpty()) {
        throw UsageError{wrong};
    }
    return options;
}

// Lines of at most `width` characters, each after `indent`.
QString wrapped(const QString& text, qsizetype indent, qsizetype width) {
    // Greedy wrapping: a word starts a new line when indent, line, space and word together exceed
    // width, so indent 28 with width 80 leaves 52 characters per line. A word longer than that
    // stays alone on its line. Continuation lines get the indent, the first does not, and empty
    // text gives one empty line.
    QStringList lines;
    QString line;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && indent + line.size() + 1 + word.size() > width) {
            lines << line;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : u" "_s) + word;
    }
    lines << line;
    return lines.join(u'\n' + QString(indent, u' '));
}

constexpr qsizetype kWidth = 80;
constexpr qsizetype kHelpColumn = 28;

// "  --store PATH|URL           the store: ..." wrapped under its own column.
QString optionLine(const OptionRow& option) {
    QString head = u"  "_s + OptionSynopsis(option);
    if (option.name == u"help"_s) {
        head = u"  -h, --help"_s;
    }
    const QString help = wrapped(option.help, kHelpColumn, kWidth);
    // The help shares the line only if the head leaves at least two spaces before column 28: a
    // 26-character head fits, a 27-character one moves the help onto the next line.
    if (head.size() + 2 > kHelpColumn) {
        return head + u'\n' + QString(kHelpColumn, u' ') + help + u'\n';
    }
    return head.leftJustified(kHelpColumn) + help + u'\n';
}

}  // namespace

// *error is written only on failure. Only UsageError is caught; any other exception passes
// through.
std::optional<HostOptions> ParseHostOptions(const QStringList& arguments, QString* error) {
    try {
        return readOptions(arguments);
    } catch (const UsageError& refused) {
        *error = refused.message;
        return std::nullopt;
    }
}

QString UsageText() {
    QString text =
        u"usage: orb-usermgr [--store PATH|URL] [--user ID] [--lang chs|en|cht] "
        u"[COMMAND]\n\n"_s;
    text +=
        wrapped(u"Without a command, opens the user management window as --user."_s, 0, kWidth) +
        u"\n\noptions:\n"_s;
    for (const QString& name : GlobalOptionNames()) {
        // Every name in the lists must exist in AllOptions, since FindOption's result is
        // dereferenced without a check.
        text += optionLine(*FindOption(name));
    }
    text += u"\ncommands (orb-usermgr COMMAND --help tells more):\n"_s;
    for (const CommandRow& command : Commands()) {
        text += u"  "_s + wrapped(CommandSynopsis(command), 4, kWidth) + u'\n';
        text += QString(6, u' ') + wrapped(command.help, 6, kWidth) + u'\n';
    }
    text += u"\nwindow options (without a command):\n"_s;
    for (const QString& name : WindowOptionNames()) {
        text += optionLine(*FindOption(name));
    }
    text += u"\nthe middle-tier server:\n"_s;
    text +=
        u"  serve --store PATH|URL --listen HOST:PORT --tls-cert FILE --tls-key FILE "
        u"[--idle-timeout SECONDS] [--stall-timeout SECONDS] [--backup-dir DIR]\n"
        u"  serve --store PATH|URL --listen unix:PATH [--idle-timeout SECONDS] "
        u"[--stall-timeout SECONDS] [--backup-dir DIR]\n"_s;
    text += QString(6, u' ') +
            wrapped(
                u"serve the store's user and object services over gRPC to workstations that "
                u"sign in (orb-usermgr --server HOST:PORT sign-in NAME); TLS on the network, "
                u"plain text only on a unix socket; a session ends after --idle-timeout "
                u"seconds idle (default 1800), and at once when its user is disabled, "
                u"deleted or loses every right over users; a list whose reader takes nothing "
                u"for --stall-timeout seconds (default 120) is cut off; backups asked for through "
                u"it are "
                u"made in --backup-dir; SIGTERM stops it"_s,
                6, kWidth) +
            u'\n';
    text += u'\n' + wrapped(UsageNotes(), 0, kWidth) + u'\n';
    return text;
}

QString CommandHelpText(const QString& commandName) {
    const CommandRow* command = FindCommand(commandName);
    if (command == nullptr) {
        // An unknown command name falls back to the full usage text rather than failing.
        return UsageText();
    }
    QString text = u"usage: orb-usermgr [OPTIONS] "_s +
                   wrapped(CommandSynopsis(*command), 4, kWidth) + u"\n\n"_s +
                   wrapped(command->help, 0, kWidth) + u"\n"_s;
    text += u"\noptions:\n"_s;
    // Global options come first, then the command's own, each through the same column layout.
    for (const QString& name : GlobalOptionNames() + command->options) {
        { text += optionLine(*FindOption(name)); }
    }
    return text;
}

// UsageText also prints this text at its end, wrapped to 80 columns.
QString UsageNotes() {
    return u"A user is named by NAME, always taken as a name (also one made of digits), or by "
           u"its number with --id. Passwords are read from standard input only. A new store's "
           u"administrator has no password until one is set: orb-usermgr set-user admin "
           u"--password-stdin"_s;
}

}  // namespace orb::host
