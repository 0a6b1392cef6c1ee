// orb-usermgr attacked as a careless user or an attacker would, on each engine: every row is
// one attempt with what it gets now. A refusal is one line on standard error and leaves every
// user exactly as it was.

#include <QDir>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "../support/host_run.h"
#include "store_test_support.h"

using namespace Qt::Literals::StringLiterals;
using orb::test::TemporaryStore;

namespace {

using Run = orb::test::HostRun;

// What an attempt may change: nothing, or the users it names.
enum class Effect { None, Changes };

}  // namespace

Q_DECLARE_METATYPE(Effect)

class TestReliabilityAttacks : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_settings;
    std::unique_ptr<TemporaryStore> m_store;

    Run run(const QStringList& arguments, const QByteArray& input = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"ORB_SETTINGS_DIR"_s, m_settings.path());
        env.remove(u"ORB_LANG"_s);
        return orb::test::RunHost(QStringLiteral(ORB_USERMGR_PATH),
                                  QStringList{u"--store"_s, m_store->location()} + arguments, input,
                                  env);
    }

    QByteArray users() { return run({u"users"_s, u"--json"_s}).out.toUtf8(); }

private slots:
    void initTestCase() {
        ORB_REQUIRE_TEST_ENGINE();
        const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        QProcess registering;
        QProcessEnvironment here = env;
        here.insert(u"ORB_SETTINGS_DIR"_s, m_settings.path());
        registering.setProcessEnvironment(here);
        registering.start(QStringLiteral(ORB_USERMGR_PATH), {u"register"_s});
        QVERIFY(registering.waitForFinished(60000));
        QCOMPARE(registering.exitCode(), 0);
    }

    // A store with the administrator (password "root"), bob (2), clerk (3, no grant at all),
    // a user named "3" who is user 4, carol (5) and tok (6, token login).
    void init() {
        m_store = std::make_unique<TemporaryStore>();
        QCOMPARE(run({u"set-user"_s, u"admin"_s, u"--password-stdin"_s}, "root").status, 0);
        for (const char* name : {"bob", "clerk", "3", "carol"}) {
            QCOMPARE(
                run({u"add-user"_s, QString::fromLatin1(name), u"--password-stdin"_s}, "pw").status,
                0);
        }
        QCOMPARE(run({u"add-user"_s, u"tok"_s, u"--login"_s, u"token"_s}).status, 0);
    }

    void cleanup() { m_store.reset(); }

    void everyAttackGetsItsAnswer_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("says");  // on standard error, or standard output for 0
        QTest::addColumn<Effect>("effect");
        const auto row = [](const char* attack, const QStringList& arguments,
                            const QByteArray& input, int status, const QString& says,
                            Effect effect = Effect::None) {
            QTest::newRow(attack) << arguments << input << status << says << effect;
        };
        const QString manage = u"bit 128"_s;
        // Who acts.
        row("operator without a grant adds a user",
            {u"--user"_s, u"3"_s, u"add-user"_s, u"x"_s, u"--empty-password"_s}, {}, 1, manage);
        row("operator without a grant resets the administrator's password",
            {u"--user"_s, u"3"_s, u"set-user"_s, u"admin"_s, u"--password-stdin"_s}, "owned", 1,
            manage);
        row("operator without a grant deletes a user",
            {u"--user"_s, u"3"_s, u"delete-user"_s, u"bob"_s}, {}, 1, manage);
        row("operator nobody is", {u"--user"_s, u"99999"_s, u"users"_s}, {}, 1,
            u"no user has this id"_s);
        row("operator 0", {u"--user"_s, u"0"_s, u"add-user"_s, u"x"_s, u"--empty-password"_s}, {},
            1, u"no user has this id"_s);
        row("negative operator", {u"--user"_s, u"-7"_s, u"users"_s}, {}, 1,
            u"no user has this id"_s);
        row("deleting the administrator", {u"delete-user"_s, u"admin"_s}, {}, 1,
            u"cannot be deleted"_s);
        row("disabling the administrator", {u"set-user"_s, u"--id"_s, u"1"_s, u"--disabled"_s}, {},
            1, u"cannot be disabled"_s);
        // Which user.
        row("a name made of digits is a name", {u"delete-user"_s, u"3"_s}, {}, 0,
            u"deleted user 4 '3'"_s, Effect::Changes);
        row("an id only with --id", {u"delete-user"_s, u"--id"_s, u"3"_s}, {}, 0,
            u"deleted user 3 'clerk'"_s, Effect::Changes);
        row("capitals find the user", {u"set-user"_s, u"BOB"_s, u"--description"_s, u"x"_s}, {}, 0,
            u"updated user 2 'bob'"_s, Effect::Changes);
        // Names that look alike.
        row("Cyrillic a", {u"add-user"_s, u"\u0430dmin"_s, u"--empty-password"_s}, {}, 1,
            u"looks too much like"_s);
        row("full-width letters", {u"add-user"_s, u"\uFF42\uFF4F\uFF42"_s, u"--empty-password"_s},
            {}, 1, u"already in use"_s);
        row("ideographic space after a name",
            {u"add-user"_s, u"carol\u3000"_s, u"--empty-password"_s}, {}, 1, u"already in use"_s);
        row("ideographic space alone", {u"add-user"_s, u"\u3000"_s, u"--empty-password"_s}, {}, 1,
            u"user name"_s);
        row("direction override in a name", {u"add-user"_s, u"bo\u202Eb"_s, u"--empty-password"_s},
            {}, 1, u"user name"_s);
        row("zero-width space in a name", {u"add-user"_s, u"bo\u200Bb"_s, u"--empty-password"_s},
            {}, 1, u"user name"_s);
        row("statement in a name",
            {u"add-user"_s, u"x'); DROP TABLE users; --"_s, u"--empty-password"_s}, {}, 1,
            u"user name"_s);
        // Passwords.
        row("password login without a password", {u"add-user"_s, u"dan"_s}, {}, 1,
            u"--password-stdin"_s);
        row("unknown user", {u"verify-password"_s, u"nobody"_s}, "root", 1,
            u"the user name or the password is wrong"_s);
        row("wrong password", {u"verify-password"_s, u"admin"_s}, "toor", 1,
            u"the user name or the password is wrong"_s);
        row("password with spaces around", {u"verify-password"_s, u"admin"_s}, "  root  ", 0,
            QString());
        row("bytes that are not UTF-8", {u"set-user"_s, u"bob"_s, u"--password-stdin"_s},
            "\xff\xfe", 1, u"not valid UTF-8"_s);
        row("password too long for the stored form",
            {u"set-user"_s, u"bob"_s, u"--password-stdin"_s}, QByteArray(20000, 'p'), 1,
            u"at most 16364"_s);
        row("token user switched to password login without one",
            {u"set-user"_s, u"tok"_s, u"--login"_s, u"password"_s}, {}, 1, u"--password-stdin"_s);
        // Output.
        row("escape sequence in a description",
            {u"set-user"_s, u"carol"_s, u"--description"_s, u"\x1b]0;owned\x07\x1b[2J"_s}, {}, 0,
            u"updated user 5 'carol'"_s, Effect::Changes);
    }

    void everyAttackGetsItsAnswer() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(int, status);
        QFETCH(QString, says);
        QFETCH(Effect, effect);
        const QByteArray before = users();
        const Run result = run(arguments, input);
        QVERIFY2(result.status == status,
                 qPrintable(u"exit %1: %2%3"_s.arg(result.status).arg(result.out, result.err)));
        if (status != 0) {
            QCOMPARE(result.err.count(u'\n'), 1);
            QVERIFY2(result.err.contains(says), qPrintable(result.err));
        } else {
            QVERIFY2(result.out.contains(says), qPrintable(result.out));
        }
        if (effect == Effect::None) {
            QCOMPARE(users(), before);
        }
        // Nothing an attempt does leaves the terminal open to a stored text.
        const Run table = run({u"users"_s});
        QCOMPARE(table.status, 0);
        QVERIFY(!table.out.contains(QChar(0x1b)) && !table.out.contains(QChar(0x07)));
    }

    // Another program's file given as the store is refused and not touched.
    void anotherProgramsFileIsNotTakenOver() {
        if (orb::test::TestEngine() != orb::store::Engine::Sqlite) {
            QSKIP("a PostgreSQL store is a schema, not a file");
        }
        const QString other = m_settings.filePath(u"ledger.sqlite"_s);
        QProcess sqlite;
        sqlite.start(u"sqlite3"_s, {other, u"CREATE TABLE invoices (id INTEGER, amount REAL)"_s});
        QVERIFY(sqlite.waitForFinished(10000));
        QFile file(other);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"ORB_SETTINGS_DIR"_s, m_settings.path());
        host.setProcessEnvironment(env);
        host.start(QStringLiteral(ORB_USERMGR_PATH), {u"--store"_s, other, u"users"_s});
        QVERIFY(host.waitForFinished(60000));
        QCOMPARE(host.exitCode(), 1);
        QVERIFY(QString::fromUtf8(host.readAllStandardError()).contains(u"not a user store"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        QVERIFY(!QFile::exists(other + u"-wal"_s));
    }
};

QTEST_GUILESS_MAIN(TestReliabilityAttacks)
#include "tst_reliability_attacks.moc"
