// The help, the manual page and the bash completion of orb-usermgr, each as its user meets
// it: the program run with --help, the built manual page, and the built completion script
// run by bash as it completes a word.

#include <QFile>
#include <QProcess>
#include <QTest>

#include "host/command_table.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// status stays -1 only if it is never assigned. runProgram always sets it from exitCode.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

Run runProgram(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(ORB_USERMGR_PATH), arguments);
    // The wait is capped at 60 s. The exit code and output are read whether or not the process
    // finished.
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// An unreadable file yields an empty string, so the manual-page checks fail instead of erroring.
QString readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// What bash offers for the last word of the line, as it does on Tab.
QStringList complete(const QString& line) {
    // $1 is the completion script and $2 the line. A trailing space appends an empty word, so
    // COMP_CWORD points at the word being typed: "orb-usermgr --lang " gives {orb-usermgr, --lang,
    // ""} and COMP_CWORD 2. Each COMPREPLY entry is printed on its own line.
    const QString script =
        u"source \"$1\"; read -r -a COMP_WORDS <<< \"$2\"; [[ $2 == *' ' ]] && COMP_WORDS+=('');"
        u" COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _orb_usermgr; printf '%s\\n' \"${COMPREPLY[@]}\""_s;
    QProcess bash;
    // The third argument fills $0, so the script and line land in $1 and $2.
    bash.start(u"bash"_s, {u"-c"_s, script, u"bash"_s, QStringLiteral(ORB_BASH_COMPLETION), line});
    bash.waitForFinished(30000);
    // With an empty COMPREPLY, printf prints a single newline. SkipEmptyParts turns that into an
    // empty list.
    return QString::fromUtf8(bash.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace

class TestCommandDocs : public QObject {
    Q_OBJECT

private slots:
    void everyCommandExplainsItselfWithItsOptions() {
        const Run all = runProgram({u"--help"_s});
        QCOMPARE(all.status, 0);
        for (const orb::host::CommandRow& command : orb::host::Commands()) {
            // Two leading spaces match a command listed indented in the general help, not a mere
            // mention in running text.
            QVERIFY2(all.out.contains(u"  "_s + command.name), qPrintable(command.name));
            const Run one = runProgram({command.name, u"--help"_s});
            QCOMPARE(one.status, 0);
            // Only the first 30 characters of the table's help text must appear, which tolerates
            // line wrapping further on.
            QVERIFY2(one.out.contains(command.help.left(30)), qPrintable(one.out));
            for (const QString& option : command.options) {
                QVERIFY2(one.out.contains(u"--"_s + option), qPrintable(command.name + option));
            }
        }
    }

    void versionIsTheComponentsAndUnknownOptionsAreOneLine() {
        const Run version = runProgram({u"--version"_s});
        QCOMPARE(version.status, 0);
        QVERIFY2(version.out.startsWith(u"orb-usermgr 1."_s), qPrintable(version.out));
        const Run unknown = runProgram({u"users"_s, u"--colour=always"_s});
        // An unknown option exits with status 2 and writes exactly one line to stderr, naming the
        // option without its value.
        QCOMPARE(unknown.status, 2);
        QCOMPARE(unknown.err, u"orb-usermgr: unknown option --colour (see orb-usermgr --help)\n"_s);
    }

    void theManualPageListsEveryCommandAndOption() {
        const QString page = readFile(QStringLiteral(ORB_MANUAL_PAGE));
        QVERIFY(page.startsWith(u".TH ORB\\-USERMGR 1"_s));
        for (const orb::host::CommandRow& command : orb::host::Commands()) {
            QString name = command.name;
            // The page escapes hyphens: "delete-user" must appear as ".TP\n\fBdelete\-user\fR".
            // replace alters the local copy, so command.name stays intact for the message.
            QVERIFY2(page.contains(u".TP\n\\fB"_s + name.replace(u"-"_s, u"\\-"_s) + u"\\fR"_s),
                     qPrintable(command.name));
        }
        for (const orb::host::OptionRow& option : orb::host::AllOptions()) {
            QString name = u"--"_s + option.name;
            // Option names are escaped the same way: "server-ca" becomes "\fB\-\-server\-ca\fR".
            QVERIFY2(page.contains(u"\\fB"_s + name.replace(u"-"_s, u"\\-"_s) + u"\\fR"_s),
                     qPrintable(option.name));
        }
    }

    // The completion comes from the same table: every command is offered, and after each
    // command every option it takes.
    void bashCompletesEveryCommandAndOption() {
        const QStringList commands = complete(u"orb-usermgr "_s);
        for (const orb::host::CommandRow& command : orb::host::Commands()) {
            QVERIFY2(commands.contains(command.name), qPrintable(command.name));
            const QStringList options = complete(u"orb-usermgr "_s + command.name + u" --"_s);
            for (const QString& option : command.options) {
                QVERIFY2(options.contains(u"--"_s + option),
                         qPrintable(command.name + u" --"_s + option));
            }
        }
    }

    void bashCompletesCommandsOptionsAndValues_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("offered");
        // complete returns bash's order and QCOMPARE checks the order too, so "grants" must come
        // before "grant".
        QTest::newRow("a command") << u"orb-usermgr gr"_s << QStringList{u"grants"_s, u"grant"_s};
        // Global options and their values before the command word are skipped when completing the
        // command.
        QTest::newRow("after global options")
            << u"orb-usermgr --store s.sqlite --user 2 del"_s << QStringList{u"delete-user"_s};
        QTest::newRow("the command's options")
            << u"orb-usermgr users --"_s
            << QStringList{u"--store"_s,     u"--user"_s,           u"--server"_s,
                           u"--server-ca"_s, u"--server-timeout"_s, u"--lang"_s,
                           u"--help"_s,      u"--version"_s,        u"--json"_s};
        QTest::newRow("a value of a few")
            << u"orb-usermgr add-user x --login s"_s << QStringList{u"smartkey"_s};
        QTest::newRow("languages")
            << u"orb-usermgr --lang "_s << QStringList{u"chs"_s, u"en"_s, u"cht"_s};
        // An option that takes free text offers nothing for its value.
        QTest::newRow("nothing after a value option")
            << u"orb-usermgr set-user x --description "_s << QStringList{};
        // Once a command is present, no further command names are offered.
        QTest::newRow("no second command") << u"orb-usermgr users gr"_s << QStringList{};
    }

    void bashCompletesCommandsOptionsAndValues() {
        QFETCH(QString, line);
        QFETCH(QStringList, offered);
        QCOMPARE(complete(line), offered);
    }
};

QTEST_GUILESS_MAIN(TestCommandDocs)
#include "tst_command_docs.moc"
