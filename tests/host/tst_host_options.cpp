/*
 * Checks the host's command-line parser ParseHostOptions, the per-command help text, the JSON
 * string writer and the terminal text helpers TerminalSafe and DisplayWidth. Each slot builds an
 * argument list, parses it, and compares fields of the returned options. The slots ending in _data
 * fill a table that QFETCH reads in the slot of the same name without the suffix. Refusals expect
 * an empty result and an exact message in the error out-parameter.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include "host/host_options.h"
#include "host/json_text.h"
#include "host/text_table.h"

using namespace Qt::Literals::StringLiterals;

class TestHostOptions : public QObject {
    Q_OBJECT

private slots:
    // Global options come before the command and command options after it. A value option such as
    // --description takes the next argument even when that argument starts with "--".
    void parsesGlobalAndCommandOptions() {
        QString error;
        const auto options = orb::host::ParseHostOptions(
            {u"--store"_s, u"/tmp/s.sqlite"_s, u"--user"_s, u"7"_s, u"--lang"_s, u"en"_s,
             u"set-user"_s, u"bob"_s, u"--enabled"_s, u"--login"_s, u"token"_s, u"--description"_s,
             u"--looks like an option"_s},
            &error);
        QVERIFY2(options, qPrintable(error));
        QCOMPARE(options->store, u"/tmp/s.sqlite"_s);
        QCOMPARE(options->userID, 7);
        QCOMPARE(options->language, u"en"_s);
        QCOMPARE(options->command, u"set-user"_s);
        QCOMPARE(options->arguments, QStringList{u"bob"_s});
        // --enabled does not have a field of its own: it sets the optional disabled to false.
        QCOMPARE(options->disabled, std::optional<bool>(false));
        QCOMPARE(options->login, std::optional<QString>(u"token"_s));
        QCOMPARE(options->description, std::optional<QString>(u"--looks like an option"_s));
    }

    // With no arguments the parse succeeds with no command and user id 1. The window options
    // --screenshot and --dialog are accepted only when no command is given.
    void withoutACommandOpensTheWindowAsUserOne() {
        QString error;
        const auto options = orb::host::ParseHostOptions({}, &error);
        QVERIFY(options);
        QVERIFY(options->command.isEmpty());
        QCOMPARE(options->userID, 1);
        const auto shot = orb::host::ParseHostOptions(
            {u"--screenshot"_s, u"a.png"_s, u"--dialog"_s, u"add"_s}, &error);
        QVERIFY(shot);
        QCOMPARE(shot->dialog, u"add"_s);
    }

    // Mixes the "--name=value" form with separate values. It also shows that global options such
    // as --store and --user may come after the command and its options.
    void takesValuesAfterAnEqualsSignAndOptionsAnywhere() {
        QString error;
        const auto options = orb::host::ParseHostOptions(
            {u"grants"_s, u"--json"_s, u"--store=postgresql://app@db/users"_s, u"--id=4"_s,
             u"--object"_s, u"7"_s, u"--user=3"_s},
            &error);
        QVERIFY2(options, qPrintable(error));
        QCOMPARE(options->store, u"postgresql://app@db/users"_s);
        QCOMPARE(options->targetID, std::optional<int32_t>(4));
        QCOMPARE(options->objectID, std::optional<int32_t>(7));
        QCOMPARE(options->userID, 3);
        QVERIFY(options->json);
        // After --, an argument that looks like an option is a name.
        const auto named =
            orb::host::ParseHostOptions({u"delete-user"_s, u"--"_s, u"--json"_s}, &error);
        QVERIFY2(named, qPrintable(error));
        QCOMPARE(named->arguments, QStringList{u"--json"_s});
    }

    // Each row gives the arguments, the command the parser should record, and whether help (true)
    // or version (false) was asked for. The test checks version against !help, so each row asks
    // for exactly one of them. The "even without its argument" row shows that -h is accepted even
    // though set-user normally needs a name.
    void helpAndVersionNeedNothingElse_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("help");
        QTest::newRow("--help") << QStringList{u"--help"_s} << QString() << true;
        QTest::newRow("-h") << QStringList{u"-h"_s} << QString() << true;
        QTest::newRow("a command's")
            << QStringList{u"add-user"_s, u"--help"_s} << u"add-user"_s << true;
        QTest::newRow("even without its argument")
            << QStringList{u"set-user"_s, u"-h"_s} << u"set-user"_s << true;
        QTest::newRow("--version") << QStringList{u"--version"_s} << QString() << false;
    }

    void helpAndVersionNeedNothingElse() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, command);
        QFETCH(bool, help);
        QString error;
        const auto options = orb::host::ParseHostOptions(arguments, &error);
        QVERIFY2(options, qPrintable(error));
        QCOMPARE(options->command, command);
        QCOMPARE(options->help, help);
        QCOMPARE(options->version, !help);
    }

    // add-user's help shows its own options with their value placeholders and the global --store.
    // It leaves out --json, which add-user does not take.
    void aCommandsHelpListsItsOptionsAndTheGlobalOnes() {
        const QString help = orb::host::CommandHelpText(u"add-user"_s);
        for (const QString& option : {u"--description TEXT"_s, u"--password-stdin"_s,
                                      u"--empty-password"_s, u"--store PATH|URL"_s}) {
            QVERIFY2(help.contains(option), qPrintable(option));
        }
        QVERIFY(!help.contains(u"--json"_s));
    }

    // The rows cover each case a JSON writer treats specially: quote and backslash, the named
    // escapes, other controls below 0x20 including NUL, DEL and C1 characters, U+2028 and the BOM,
    // a surrogate pair, and lone surrogates.
    void jsonStringsAreWrittenAsQJsonDocumentWritesThem_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << u"cashier"_s;
        QTest::newRow("Chinese") << u"财务部会计"_s;
        QTest::newRow("quote and backslash") << u"O\"Brien \\ co"_s;
        QTest::newRow("named escapes") << u"\b\f\n\r\t"_s;
        QTest::newRow("other controls") << u"a\u0001b\u001fc\u0000d"_s;
        QTest::newRow("delete and C1") << u"\u007f\u0085\u009b"_s;
        QTest::newRow("line separator and BOM") << u"\u2028\ufeff"_s;
        QTest::newRow("beyond the first plane") << u"\U0001F600"_s;
        QTest::newRow("surrogates without partner")
            << (QString(QChar(0xD83D)) + u"a\""_s + QChar(0xDE00) + u"b"_s + QChar(0xD800));
        QTest::newRow("empty") << QString();
    }

    // The expected bytes come from writing a one-element array compactly and cutting off the
    // brackets. For "cashier", ["cashier"] has 11 bytes, and mid(1, 9) leaves "cashier" with its
    // quotes, so AppendJsonString must write the quotes too.
    void jsonStringsAreWrittenAsQJsonDocumentWritesThem() {
        QFETCH(QString, text);
        orb::host::JsonBuffer written;
        orb::host::AppendJsonString(written, text);
        const QByteArray expected = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        QCOMPARE(written.bytes().toByteArray(), expected.mid(1, expected.size() - 2));
    }

    // Each row is an argument list that ParseHostOptions must refuse, paired with the exact
    // message it must put in the error string.
    void refusals_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown command") << QStringList{u"nope"_s} << u"unknown command 'nope'"_s;
        QTest::newRow("missing value")
            << QStringList{u"users"_s, u"--store"_s} << u"--store needs a value"_s;
        QTest::newRow("user not a number")
            << QStringList{u"--user"_s, u"x"_s, u"users"_s} << u"--user needs a number, not 'x'"_s;
        QTest::newRow("option of another command")
            << QStringList{u"users"_s, u"--disabled"_s} << u"users does not take --disabled"_s;
        QTest::newRow("both enabled and disabled")
            << QStringList{u"set-user"_s, u"a"_s, u"--enabled"_s, u"--disabled"_s}
            << u"give --disabled or --enabled once"_s;
        QTest::newRow("too many arguments") << QStringList{u"delete-user"_s, u"a"_s, u"b"_s}
                                            << u"delete-user needs exactly one argument"_s;
        QTest::newRow("dialog without screenshot")
            << QStringList{u"--dialog"_s, u"add"_s}
            << u"--dialog, --select and --object go with --screenshot"_s;
        QTest::newRow("bad login") << QStringList{u"add-user"_s, u"a"_s, u"--login"_s, u"card"_s}
                                   << u"--login is password, token or smartkey, not 'card'"_s;
        QTest::newRow("unknown option")
            << QStringList{u"users"_s, u"--nope"_s} << u"unknown option --nope"_s;
        QTest::newRow("unknown short option")
            << QStringList{u"users"_s, u"-x"_s} << u"unknown option -x"_s;
        // --description takes "--login" as its value, so --store is the option left without a
        // value.
        QTest::newRow("value option last after a value")
            << QStringList{u"set-user"_s, u"a"_s, u"--description"_s, u"--login"_s, u"--store"_s}
            << u"--store needs a value"_s;
        QTest::newRow("window option with a command")
            << QStringList{u"users"_s, u"--screenshot=a.png"_s}
            << u"users does not take --screenshot"_s;
        QTest::newRow("command option without a command")
            << QStringList{u"--json"_s} << u"--json needs a command"_s;
        // --id must be a positive number. 0 is refused, and the given value is echoed in the
        // message.
        QTest::newRow("id of nobody") << QStringList{u"delete-user"_s, u"--id=0"_s}
                                      << u"--id needs a user id (a positive number), not '0'"_s;
        QTest::newRow("name and id") << QStringList{u"delete-user"_s, u"a"_s, u"--id"_s, u"2"_s}
                                     << u"delete-user takes a user NAME or --id ID, not both"_s;
    }

    // The parse must fail, and the message must match the row's text character for character.
    void refusals() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        QString said;
        QVERIFY(!orb::host::ParseHostOptions(arguments, &said));
        QCOMPARE(said, error);
    }

    void storedTextsCannotWriteToTheTerminal_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << u"cashier 出纳"_s << u"cashier 出纳"_s;
        QTest::newRow("clear screen") << u"\x1b[2J"_s << u"\\x1b[2J"_s;
        QTest::newRow("title sequence") << u"\x1b]0;pwned\x07"_s << u"\\x1b]0;pwned\\x07"_s;
        QTest::newRow("C1 control") << u"a\u009bb"_s << u"a\\x9bb"_s;
        QTest::newRow("line breaks and tab") << u"a\r\nb\tc"_s << u"a\\r\\nb\\tc"_s;
        QTest::newRow("direction override") << u"\u202Etxt.exe"_s << u"\\u{202e}txt.exe"_s;
        QTest::newRow("zero-width space") << u"ad\u200Bmin"_s << u"ad\\u{200b}min"_s;
        QTest::newRow("line separator") << u"a\u2028b"_s << u"a\\u{2028}b"_s;
        QTest::newRow("a backslash cannot fake an escape") << u"\\x1b"_s << u"\\\\x1b"_s;
        QTest::newRow("beyond the first plane") << u"\U0001F600"_s << u"\U0001F600"_s;
    }
    void storedTextsCannotWriteToTheTerminal() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(orb::host::TerminalSafe(text), shown);
    }

    // Width is counted in terminal cells. An ASCII letter takes one cell, while a CJK ideograph or
    // full-width form takes two, so five Chinese characters give 10.
    void chineseTakesTwoCells() {
        QCOMPARE(orb::host::DisplayWidth(u"ab"_s), 2);
        QCOMPARE(orb::host::DisplayWidth(u"系统管理员"_s), 10);
        QCOMPARE(orb::host::DisplayWidth(u"ａ"_s), 2);  // full-width letter
    }
};

// Runs the tests under a QCoreApplication. The .moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(TestHostOptions)
#include "tst_host_options.moc"
