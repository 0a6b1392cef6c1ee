#include <QTest>

#include "host/host_options.h"
#include "host/text_table.h"

using namespace Qt::Literals::StringLiterals;

class TestHostOptions : public QObject {
    Q_OBJECT

private slots:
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
        QCOMPARE(options->disabled, std::optional<bool>(false));
        QCOMPARE(options->login, std::optional<QString>(u"token"_s));
        QCOMPARE(options->description, std::optional<QString>(u"--looks like an option"_s));
    }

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
    }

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

    void chineseTakesTwoCells() {
        QCOMPARE(orb::host::DisplayWidth(u"ab"_s), 2);
        QCOMPARE(orb::host::DisplayWidth(u"系统管理员"_s), 10);
        QCOMPARE(orb::host::DisplayWidth(u"ａ"_s), 2);  // full-width letter
    }
};

QTEST_GUILESS_MAIN(TestHostOptions)
#include "tst_host_options.moc"
