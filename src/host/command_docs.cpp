/*
 * Generates the roff manual page and the bash completion script from the command table:
 * AllOptions, GlobalOptionNames, WindowOptionNames and Commands. Every option named in those lists
 * is looked up with FindOption and dereferenced without a check, so each name must have a row in
 * AllOptions. Text taken from the table passes through roff, which escapes it, while the fixed
 * markup around it is written already escaped. The completion script is assembled from strings of
 * bash case branches, with option names, commands and value choices filled in by arg.
 */
#include "host/command_docs.h"

#include "host/command_table.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::host {

namespace {

// Text for roff: backslashes and hyphens escaped, no line taken for a request.
QString roff(const QString& text) {
    // Backslashes are escaped before hyphens, since the hyphen escape adds a backslash that must
    // not be doubled: 'a-b\c' becomes 'a\-b\ec'.
    QString escaped = text;
    escaped.replace(u"\\"_s, u"\\e"_s).replace(u"-"_s, u"\\-"_s);
    // A text opening with a period or apostrophe would be read by roff as a request; the
    // zero-width \& put before it keeps it as text.
    if (escaped.startsWith(u'.') || escaped.startsWith(u'\'')) {
        escaped.prepend(u"\\&"_s);
    }
    return escaped;
}

QString roffOption(const OptionRow& option) {
    // Example: option store with value name PATH|URL gives '\fB\-\-store\fR \fIPATH|URL\fR' as the
    // tag of a .TP paragraph whose body is the escaped help.
    QString head = u"\\fB"_s + roff(u"--"_s + option.name) + u"\\fR"_s;
    // Only help is also shown with its short form -h, ahead of the long one.
    if (option.name == u"help"_s) {
        head = u"\\fB\\-h\\fR, "_s + head;
    }
    if (!option.valueName.isEmpty()) {
        head += u" \\fI"_s + roff(option.valueName) + u"\\fR"_s;
    }
    return u".TP\n"_s + head + u'\n' + roff(option.help) + u'\n';
}

QString roffSynopsis(const CommandRow& command) {
    // The command name is printed bold and cut from the synopsis by its length before the rest is
    // escaped; this needs CommandSynopsis to begin with the name, and for add-user the rest starts
    // ' NAME [\-\-description TEXT]'.
    return u"\\fB"_s + roff(command.name) + u"\\fR"_s +
           roff(CommandSynopsis(command).mid(command.name.size()));
}

// The values of an option that takes one of a few lower-case words: "chs|en|cht".
QStringList valueChoices(const OptionRow& option) {
    // A value name with an upper-case letter, such as PATH|URL or ID, stands for a free value; an
    // all lower-case one such as password|token|smartkey splits into its words, here three.
    if (option.valueName.isEmpty() || option.valueName != option.valueName.toLower()) {
        return {};
    }
    return option.valueName.split(u'|');
}

QStringList dashed(const QStringList& names) {
    QStringList options;
    for (const QString& name : names) {
        options << u"--"_s + name;
    }
    return options;
}

}  // namespace

QString ManualPage(const QString& version) {
    QString page;
    // The fixed strings here do not pass through roff, so their hyphens are escaped by hand.
    page += u".TH ORB\\-USERMGR 1 \"\" \"orb\\-usermgr %1\" \"User Commands\"\n"_s.arg(version);
    page +=
        u".SH NAME\norb\\-usermgr \\- manage the users of the business application and "
        u"what each may do\n"_s;
    page +=
        u".SH SYNOPSIS\n.B orb\\-usermgr\n"
        u"[\\fB\\-\\-store\\fR \\fIPATH|URL\\fR] [\\fB\\-\\-user\\fR \\fIID\\fR] "
        u"[\\fB\\-\\-lang\\fR \\fIchs|en|cht\\fR] [\\fICOMMAND\\fR [\\fIARGUMENT\\fR]...]\n"_s;
    // The description and the usage notes are plain text run through roff; .PP separates the two
    // paragraphs.
    page += u".SH DESCRIPTION\n"_s +
            roff(
                u"Without a command, orb-usermgr opens the user management window, as a "
                u"business application opens it, for the operator --user. With a command it "
                u"lists, adds, changes or deletes users, shows their permissions, or "
                u"registers the component, and prints its result on standard output and any "
                u"refusal as one line on standard error."_s) +
            u"\n.PP\n"_s + roff(UsageNotes()) + u'\n';
    page += u".SH OPTIONS\n"_s;
    for (const QString& name : GlobalOptionNames()) {
        page += roffOption(*FindOption(name));
    }
    page += u".SH COMMANDS\n"_s;
    for (const CommandRow& command : Commands()) {
        page += u".TP\n"_s + roffSynopsis(command) + u'\n' + roff(command.help) + u'\n';
        // .RS and .RE indent a command's own options under its tagged paragraph; a command without
        // options gets neither.
        if (!command.options.isEmpty()) {
            page += u".RS\n"_s;
            for (const QString& name : command.options) {
                page += roffOption(*FindOption(name));
            }
            page += u".RE\n"_s;
        }
    }
    page += u".SH WINDOW OPTIONS\nWithout a command:\n"_s;
    for (const QString& name : WindowOptionNames()) {
        page += roffOption(*FindOption(name));
    }
    page +=
        u".SH EXIT STATUS\n"
        u".TP\n0\ndone; for verify\\-password, the password matches\n"
        u".TP\n1\nrefused or failed, said in one line on standard error; for "
        u"verify\\-password, the password does not match\n"
        u".TP\n2\nthe command line is wrong; for verify\\-password, also any other error\n"_s;
    page +=
        u".SH PASSWORD GUESSING\n"
        u"After 5 consecutive failed password checks for a user, every check for that user "
        u"fails, whatever the password, for 1 minute; each further failure after a lock ends "
        u"doubles the lock, up to 15 minutes. The first right password after a lock lets the "
        u"user in and starts the count again. The count is kept in the store, shared by every "
        u"workstation. A new password set by an operator who may set it, or "
        u"\\fBset\\-user\\fR \\fINAME\\fR \\fB\\-\\-unlock\\fR, ends a lock. Failed checks, locks "
        u"and unlocks are in the audit trail, never the password.\n"_s;
    page +=
        u".SH ENVIRONMENT\n"
        u".TP\n.B ORB_SETTINGS_DIR\nthe folder of the only registry.conf read and written, "
        u"instead of the XDG configuration folders\n"
        u".TP\n.B ORB_LANG\nthe language code (chs, en or cht) instead of the "
        u"installation's; \\fB\\-\\-lang\\fR sets it\n"
        u".TP\n.B XDG_CONFIG_HOME\\fR, \\fBXDG_CONFIG_DIRS\nwhere registry.conf is looked "
        u"for, the user's before the machine's\n"_s;
    page +=
        u".SH FILES\n"
        u".TP\n.I /etc/xdg/orb\\-usermgr/registry.conf\nthe machine's registry: the "
        u"package registers the component here\n"
        u".TP\n.I ~/.config/orb\\-usermgr/registry.conf\nthe user's registry, read first\n"
        u".TP\n.I ~/.local/share/orb\\-usermgr/users.sqlite\nthe default store\n"_s;
    page +=
        u".SH EXAMPLES\n.nf\n"
        u"orb\\-usermgr users\n"
        u"printf '%s' \"$password\" | orb\\-usermgr set\\-user admin \\-\\-password\\-stdin\n"
        u"orb\\-usermgr \\-\\-store postgresql://app@db.example/users grants cashier\n"
        u".fi\n"_s;
    return page;
}

QString BashCompletion() {
    QStringList commandNames;
    QString optionCases;
    QStringList valueOptions;
    QString choiceCases;
    // One pass over every option collects those that take a value and, for those with choices, a
    // case branch that offers the choices for the word after the option.
    for (const OptionRow& option : AllOptions()) {
        if (option.valueName.isEmpty()) {
            continue;
        }
        valueOptions << u"--"_s + option.name;
        if (const QStringList choices = valueChoices(option); !choices.isEmpty()) {
            choiceCases +=
                u"        --%1) COMPREPLY=($(compgen -W \"%2\" -- \"$cur\")); return ;;\n"_s.arg(
                    option.name, choices.join(u' '));
        }
    }
    // The global options, dashed and space-separated, are added to every command's option list at
    // the end of the script.
    const QString global = dashed(GlobalOptionNames()).join(u' ');
    for (const CommandRow& command : Commands()) {
        commandNames << command.name;
        // One case branch per command, setting the options that command takes; a command without
        // options gets an empty list.
        optionCases += u"        %1) options=\"%2\" ;;\n"_s.arg(command.name,
                                                                dashed(command.options).join(u' '));
    }
    QString script;
    script += u"# bash completion for orb-usermgr, made from its command table\n"_s;
    script +=
        u"_orb_usermgr() {\n"
        u"    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
        u"    case $prev in\n"_s;
    script += choiceCases;
    // The choice branches come first because bash case takes the first branch that matches; then
    // --store and --screenshot complete file names, and any other value-taking option completes
    // nothing, so its value is never offered a command or an option.
    script +=
        u"        --store|--screenshot) COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n"
        u"        %1) return ;;\n"
        u"    esac\n"_s.arg(valueOptions.join(u'|'));
    // Finds the command word by skipping every option and, after a value-taking option, its value
    // too; without that skip the 5 of --user 5 would be taken for the command.
    script +=
        u"    local command= i\n"
        u"    for ((i = 1; i < COMP_CWORD; i++)); do\n"
        u"        case ${COMP_WORDS[i]} in\n"
        u"            %1) ((i++)) ;;\n"
        u"            -*) ;;\n"
        u"            *) command=${COMP_WORDS[i]}; break ;;\n"
        u"        esac\n"
        u"    done\n"_s.arg(valueOptions.join(u'|'));
    // With no command word yet, the window options are offered; otherwise the command's own branch
    // below sets them.
    script +=
        u"    local options\n"
        u"    case $command in\n"
        u"        '') options=\"%1\" ;;\n"_s.arg(dashed(WindowOptionNames()).join(u' '));
    script += optionCases;
    // A word not starting with a dash completes to a command name only while no command has been
    // seen; after a command only option words are completed, and a plain word completes to
    // nothing.
    script +=
        u"    esac\n"
        u"    options=\"%1 $options\"\n"
        u"    if [[ -z $command && $cur != -* ]]; then\n"
        u"        COMPREPLY=($(compgen -W \"%2\" -- \"$cur\"))\n"
        u"    elif [[ $cur == -* ]]; then\n"
        u"        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
        u"    fi\n"
        u"}\n"
        u"complete -F _orb_usermgr orb-usermgr\n"_s.arg(global, commandNames.join(u' '));
    return script;
}

}  // namespace orb::host
