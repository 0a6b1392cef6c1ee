// orb-usermgr attacked as a careless user or an attacker would, on each engine: every row is
// one attempt with what it gets now. A refusal is one line on standard error and leaves every
// user exactly as it was.

#include <chrono>
#include <memory>
#include <vector>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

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

    // A store with the administrator (password "root"), bob (2, manages users), clerk (3, no
    // grant at all), a user named "3" who is user 4, carol (5, manages and authorizes users)
    // and tok (6, token login). Every password but the administrator's is "pw".
    void init() {
        m_store = std::make_unique<TemporaryStore>();
        QCOMPARE(run({u"set-user"_s, u"admin"_s, u"--password-stdin"_s}, "root").status, 0);
        for (const char* name : {"bob", "clerk", "3", "carol"}) {
            QCOMPARE(
                run({u"add-user"_s, QString::fromLatin1(name), u"--password-stdin"_s}, "pw").status,
                0);
        }
        QCOMPARE(run({u"add-user"_s, u"tok"_s, u"--login"_s, u"token"_s}).status, 0);
        QCOMPARE(run({u"grant"_s, u"bob"_s, u"--object"_s, u"1"_s, u"--mask"_s, u"144"_s}).status,
                 0);
        QCOMPARE(run({u"grant"_s, u"carol"_s, u"--object"_s, u"1"_s, u"--mask"_s, u"400"_s}).status,
                 0);
    }

    // The rows of the audit trail with this action.
    QJsonArray auditOf(const QString& action) {
        QJsonArray rows;
        const auto all = QJsonDocument::fromJson(run({u"audit"_s, u"--json"_s}).out.toUtf8());
        for (const QJsonValue row : all.array()) {
            if (row[u"FAction"_s].toString() == action) {
                rows.append(row);
            }
        }
        return rows;
    }

    // Every time the store holds for failures and locks moves back, as that much time passing
    // would.
    void timePasses(std::chrono::minutes minutes) {
        m_store->inspect()->execute(
            u"UPDATE login_failures SET FFirstFailure = FFirstFailure - %1,"
            u" FLastFailure = FLastFailure - %1,"
            u" FLockedUntil = CASE WHEN FLockedUntil = 0 THEN 0 ELSE FLockedUntil - %1 END"_s.arg(
                qint64(std::chrono::milliseconds(minutes).count())));
    }

    // Runs the program with its clock moved by `offset` ("+1y", "-10y", "+1h"), as on a
    // workstation whose clock is wrong.
    Run runWithClock(const QString& offset, const QStringList& arguments,
                     const QByteArray& input = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"ORB_SETTINGS_DIR"_s, m_settings.path());
        env.remove(u"ORB_LANG"_s);
        env.insert(u"FAKETIME_DONT_FAKE_MONOTONIC"_s, u"1"_s);
        // libfaketime comes first in the library list, ahead of the sanitizer's runtime.
        env.insert(u"ASAN_OPTIONS"_s,
                   env.value(u"ASAN_OPTIONS"_s) + u":verify_asan_link_order=0"_s);
        return orb::test::RunHost(u"faketime"_s,
                                  QStringList{u"-f"_s, offset, QStringLiteral(ORB_USERMGR_PATH),
                                              u"--store"_s, m_store->location()} +
                                      arguments,
                                  input, env);
    }

    qint64 storedLockEnd() {
        const auto ends = m_store->inspect()->prepare(u"SELECT FLockedUntil FROM login_failures");
        return ends->step() ? ends->integer(0) : -1;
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
            u"not an existing user"_s);
        row("operator 0", {u"--user"_s, u"0"_s, u"add-user"_s, u"x"_s, u"--empty-password"_s}, {},
            1, u"not an existing user"_s);
        row("negative operator", {u"--user"_s, u"-7"_s, u"users"_s}, {}, 1,
            u"not an existing user"_s);
        row("deleting the administrator", {u"delete-user"_s, u"admin"_s}, {}, 1,
            u"cannot be deleted"_s);
        row("disabling the administrator", {u"set-user"_s, u"--id"_s, u"1"_s, u"--disabled"_s}, {},
            1, u"cannot be disabled"_s);
        // A manager is no administrator: credentials only of users with no more rights.
        const QString onlyAdmin = u"Only the system administrator can change"_s;
        const QString everyRight = u"does not hold every permission over users"_s;
        row("manager resets the administrator's password",
            {u"--user"_s, u"2"_s, u"set-user"_s, u"admin"_s, u"--password-stdin"_s}, "owned", 1,
            onlyAdmin);
        row("manager moves the administrator to token login",
            {u"--user"_s, u"2"_s, u"set-user"_s, u"admin"_s, u"--login"_s, u"token"_s}, {}, 1,
            onlyAdmin);
        row("authorizer resets the administrator's password",
            {u"--user"_s, u"5"_s, u"set-user"_s, u"admin"_s, u"--password-stdin"_s}, "owned", 1,
            onlyAdmin);
        row("manager resets an authorizer's password",
            {u"--user"_s, u"2"_s, u"set-user"_s, u"carol"_s, u"--password-stdin"_s}, "owned", 1,
            everyRight);
        row("manager moves an authorizer to token login",
            {u"--user"_s, u"2"_s, u"set-user"_s, u"carol"_s, u"--login"_s, u"token"_s}, {}, 1,
            everyRight);
        row("manager resets an ordinary user's password",
            {u"--user"_s, u"2"_s, u"set-user"_s, u"clerk"_s, u"--password-stdin"_s}, "new", 0,
            u"updated user 3 'clerk'"_s, Effect::Changes);
        row("authorizer resets a manager's password",
            {u"--user"_s, u"5"_s, u"set-user"_s, u"bob"_s, u"--password-stdin"_s}, "new", 0,
            u"updated user 2 'bob'"_s, Effect::Changes);
        // A manager stays below the users he manages, whatever the change.
        row("manager changes the administrator's description",
            {u"--user"_s, u"2"_s, u"set-user"_s, u"admin"_s, u"--description"_s, u"x"_s}, {}, 1,
            onlyAdmin);
        row("manager unlocks the administrator",
            {u"--user"_s, u"2"_s, u"set-user"_s, u"admin"_s, u"--unlock"_s}, {}, 1, onlyAdmin);
        row("manager disables an authorizer",
            {u"--user"_s, u"2"_s, u"set-user"_s, u"carol"_s, u"--disabled"_s}, {}, 1, everyRight);
        row("manager deletes an authorizer", {u"--user"_s, u"2"_s, u"delete-user"_s, u"carol"_s},
            {}, 1, everyRight);
        row("manager describes an ordinary user",
            {u"--user"_s, u"2"_s, u"set-user"_s, u"clerk"_s, u"--description"_s, u"x"_s}, {}, 0,
            u"updated user 3 'clerk'"_s, Effect::Changes);
        row("operator given twice",
            {u"--user"_s, u"3"_s, u"--user"_s, u"1"_s, u"add-user"_s, u"x"_s,
             u"--empty-password"_s},
            {}, 2, u"--user is given more than once"_s);
        row("option given twice", {u"set-user"_s, u"bob"_s, u"--id"_s, u"2"_s, u"--id"_s, u"3"_s},
            {}, 2, u"--id is given more than once"_s);
        // Ledgers are 16 bits: nothing is stored as another ledger than the one named.
        for (const char* ledger : {"65536", "40000", "-32769"}) {
            row(qPrintable(u"ledger "_s + QString::fromLatin1(ledger)),
                {u"grant"_s, u"clerk"_s, u"--object"_s, u"1"_s, u"--ledger"_s,
                 QString::fromLatin1(ledger), u"--mask"_s, u"0"_s},
                {}, 2, u"from -32768 to 32767"_s);
        }
        // Times are read whole.
        for (const char* moment : {"2026-12-13T25:00", "2026-12-13 and more", "13/12/2026", ""}) {
            row(qPrintable(u"audit since '"_s + QString::fromLatin1(moment) + u"'"_s),
                {u"audit"_s, u"--since"_s, QString::fromLatin1(moment)}, {}, 2,
                u"--since needs a time"_s);
        }
        // Standard input is bounded.
        row("a megabyte as the password", {u"verify-password"_s, u"admin"_s},
            QByteArray(1 << 20, 'p'), 2, u"more than 65536 bytes"_s);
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

    // Guessing: five wrong passwords lock the user, whatever the password, with the answer a
    // wrong password gets; the lock ends by itself (its end is moved to now here, as time
    // passing would), and a success then resets the count; a later lock lasts longer;
    // --unlock and a new password set by a manager end a lock. All of it is in the trail.
    void guessingLocksTheUserOutForAWhile() {
        const QString wrong = u"the user name or the password is wrong"_s;
        const auto guess = [&](const QByteArray& password) {
            return run({u"verify-password"_s, u"clerk"_s}, password);
        };
        for (int i = 0; i < 5; ++i) {
            const Run refused = guess("guess");
            QCOMPARE(refused.status, 1);
            QCOMPARE(refused.err.trimmed(), u"orb-usermgr: "_s + wrong);
        }
        const Run locked = guess("pw");
        QCOMPARE(locked.status, 1);
        QCOMPARE(locked.err.trimmed(), u"orb-usermgr: "_s + wrong);
        // The check the lock refused is recorded once the lock is over.
        QCOMPARE(auditOf(u"login-failed"_s).size(), 5);
        const QJsonArray lockouts = auditOf(u"lockout"_s);
        QCOMPARE(lockouts.size(), 1);
        QCOMPARE(lockouts[0][u"FDetails"_s][u"seconds"_s].toInt(), 60);
        QVERIFY(!run({u"audit"_s, u"--json"_s}).out.contains(u"guess"_s));

        const auto lockEnds = [&] {
            m_store->inspect()->execute(u"UPDATE login_failures SET FLockedUntil = 0");
        };
        lockEnds();
        QCOMPARE(guess("guess").status, 1);  // the sixth failure: locked again, for longer
        QCOMPARE(auditOf(u"lockout"_s)[1][u"FDetails"_s][u"seconds"_s].toInt(), 120);
        const QJsonArray failures = auditOf(u"login-failed"_s);
        QCOMPARE(failures.size(), 7);
        QCOMPARE(failures[5][u"FDetails"_s][u"refused"_s].toInt(), 1);
        QCOMPARE(guess("pw").status, 1);
        lockEnds();
        QCOMPARE(guess("pw").status, 0);  // after the lock: in, and the count starts again
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(guess("guess").status, 1);
        }
        QCOMPARE(guess("pw").status, 0);

        for (int i = 0; i < 5; ++i) {
            guess("guess");
        }
        QCOMPARE(guess("pw").status, 1);
        QCOMPARE(run({u"--user"_s, u"2"_s, u"set-user"_s, u"clerk"_s, u"--unlock"_s}).status, 0);
        QCOMPARE(guess("pw").status, 0);
        for (int i = 0; i < 5; ++i) {
            guess("guess");
        }
        QCOMPARE(
            run({u"--user"_s, u"2"_s, u"set-user"_s, u"clerk"_s, u"--password-stdin"_s}, "fresh")
                .status,
            0);
        QCOMPARE(guess("fresh").status, 0);
        const QJsonArray unlocks = auditOf(u"unlock"_s);
        QCOMPARE(unlocks.size(), 2);
        QCOMPARE(unlocks[0][u"FDetails"_s][u"reason"_s].toString(), u"unlock"_s);
        QCOMPARE(unlocks[1][u"FDetails"_s][u"reason"_s].toString(), u"password changed"_s);

        // Nobody else is held up, and the administrator's own lock ends like anybody's.
        QCOMPARE(run({u"verify-password"_s, u"bob"_s}, "pw").status, 0);
        for (int i = 0; i < 5; ++i) {
            run({u"verify-password"_s, u"admin"_s}, "guess");
        }
        QCOMPARE(run({u"verify-password"_s, u"admin"_s}, "root").status, 1);
        lockEnds();
        QCOMPARE(run({u"verify-password"_s, u"admin"_s}, "root").status, 0);
    }

    // Guesses started together from many processes, as from many workstations, stop at the
    // threshold: each is counted before its password is checked, and the one that reaches the
    // threshold locks the user before its own check, so the others are refused unchecked.
    void guessesStartedTogetherStopAtTheThreshold() {
        for (int i = 1; i < 5; ++i) {
            QCOMPARE(run({u"verify-password"_s, u"admin"_s}, "guess").status, 1);
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"ORB_SETTINGS_DIR"_s, m_settings.path());
        env.remove(u"ORB_LANG"_s);
        std::vector<std::unique_ptr<QProcess>> guesses;
        for (int i = 0; i < 10; ++i) {
            auto guess = std::make_unique<QProcess>();  // each a workstation
            guess->setProcessEnvironment(env);
            guess->start(QStringLiteral(ORB_USERMGR_PATH),
                         {u"--store"_s, m_store->location(), u"verify-password"_s, u"admin"_s});
            guess->write("guess");
            guess->closeWriteChannel();
            guesses.push_back(std::move(guess));
        }
        for (const auto& guess : guesses) {
            QVERIFY(guess->waitForFinished(60000));
            QVERIFY2(guess->exitCode() == 1, guess->readAllStandardError().constData());
        }
        QCOMPARE(orb::test::RawColumn(*m_store->inspect(),
                                      u"SELECT FFailures AS value FROM login_failures"),
                 QList<orb::Variant>{int32_t(5)});
        QCOMPARE(auditOf(u"lockout"_s).size(), 1);
    }

    // Failures age: four guesses every quarter of an hour all day long never lock anybody.
    // A lock lasts twice the one before until a day passes without a failure, then the first
    // lock is the shortest again.
    void failuresAgeAndLocksShortenAfterAQuietDay() {
        const auto guess = [&](const QByteArray& password) {
            return run({u"verify-password"_s, u"admin"_s}, password).status;
        };
        for (int quarter = 0; quarter < 4; ++quarter) {
            for (int i = 0; i < 4; ++i) {
                QCOMPARE(guess("guess"), 1);
            }
            timePasses(std::chrono::minutes(16));
        }
        QCOMPARE(guess("root"), 0);
        QVERIFY(auditOf(u"lockout"_s).isEmpty());

        const auto lockOut = [&] {
            for (int i = 0; i < 5; ++i) {
                QCOMPARE(guess("guess"), 1);
            }
            QCOMPARE(guess("root"), 1);
            timePasses(std::chrono::minutes(16));
        };
        lockOut();
        lockOut();
        timePasses(std::chrono::hours(25));
        lockOut();
        QList<int> seconds;
        for (const QJsonValue lock : auditOf(u"lockout"_s)) {
            seconds.append(lock[u"FDetails"_s][u"seconds"_s].toInt());
        }
        QCOMPARE(seconds, (QList<int>{60, 120, 60}));
        QCOMPARE(guess("root"), 0);
    }

    // Checks a lock refuses add nothing to the trail one by one: the lock's one record counts
    // them when the lock is over.
    void aLocksRefusalsAreOneRecord() {
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(run({u"verify-password"_s, u"clerk"_s}, "guess").status, 1);
        }
        const qsizetype records =
            QJsonDocument::fromJson(run({u"audit"_s, u"--json"_s}).out.toUtf8()).array().size();
        constexpr int kRefused = 30;
        for (int i = 0; i < kRefused; ++i) {
            QCOMPARE(run({u"verify-password"_s, u"clerk"_s}, "pw").status, 1);
        }
        QCOMPARE(
            QJsonDocument::fromJson(run({u"audit"_s, u"--json"_s}).out.toUtf8()).array().size(),
            records);
        timePasses(std::chrono::minutes(16));
        QCOMPARE(run({u"verify-password"_s, u"clerk"_s}, "pw").status, 0);
        QJsonArray refusals;
        for (const QJsonValue failure : auditOf(u"login-failed"_s)) {
            if (failure[u"FDetails"_s][u"locked"_s].toBool()) {
                refusals.append(failure);
            }
        }
        QCOMPARE(refusals.size(), 1);
        QCOMPARE(refusals[0][u"FDetails"_s][u"refused"_s].toInt(), kRefused);
    }

    // A workstation's clock decides nothing it could abuse: a lock set from a clock a year
    // ahead ends within the longest lock from the store's now, a clock an hour ahead does not
    // skip a lock, and records made from a clock ten years back carry the store's time. On
    // SQLite the store's clock is the machine's own, so only the first holds there.
    void aWorkstationsClockDecidesNothing() {
        const bool serverClock = m_store->engine() == orb::store::Engine::Postgres;
        const QString thisYear = QString::number(QDate::currentDate().year());
        for (int i = 0; i < 5; ++i) {
            const Run refused = runWithClock(u"+1y"_s, {u"verify-password"_s, u"admin"_s}, "guess");
            QVERIFY2(refused.status == 1, qPrintable(refused.err));
        }
        QCOMPARE(run({u"verify-password"_s, u"admin"_s}, "root").status, 1);
        const qint64 longest = std::chrono::milliseconds(std::chrono::minutes(15)).count();
        const qint64 slack = 60 * 1000;
        QVERIFY2(storedLockEnd() <= QDateTime::currentMSecsSinceEpoch() + longest + slack,
                 qPrintable(QDateTime::fromMSecsSinceEpoch(storedLockEnd()).toString()));
        if (serverClock) {
            QVERIFY(storedLockEnd() <= QDateTime::currentMSecsSinceEpoch() + 60 * 1000 + slack);
            QVERIFY(auditOf(u"lockout"_s)[0][u"FTime"_s].toString().startsWith(thisYear));

            QCOMPARE(runWithClock(u"+1h"_s, {u"verify-password"_s, u"admin"_s}, "root").status, 1);

            QCOMPARE(
                runWithClock(u"-10y"_s, {u"set-user"_s, u"bob"_s, u"--description"_s, u"moved"_s})
                    .status,
                0);
            QVERIFY(auditOf(u"change-user"_s).last()[u"FTime"_s].toString().startsWith(thisYear));
        }
    }

    // A name given again after its user was deleted starts a history of its own: --target of
    // the name is the user who has it now, by id; --target-id picks either; every record
    // names its user's id.
    void aNameGivenAgainHasItsOwnHistory() {
        QCOMPARE(run({u"add-user"_s, u"temp"_s, u"--empty-password"_s}).status, 0);
        QCOMPARE(run({u"set-user"_s, u"temp"_s, u"--description"_s, u"first"_s}).status, 0);
        QCOMPARE(run({u"delete-user"_s, u"temp"_s}).status, 0);
        QCOMPARE(run({u"add-user"_s, u"TEMP"_s, u"--empty-password"_s}).status, 0);
        const auto idsIn = [&](const QStringList& filter) {
            QList<int> ids;
            const Run read = run(QStringList{u"audit"_s, u"--json"_s} + filter);
            for (const QJsonValue record : QJsonDocument::fromJson(read.out.toUtf8()).array()) {
                ids.append(record[u"FUserID"_s].toInt());
            }
            return ids;
        };
        QCOMPARE(idsIn({u"--target"_s, u"temp"_s}), QList<int>{8});
        QCOMPARE(idsIn({u"--target-id"_s, u"7"_s}), (QList<int>{7, 7, 7}));
        QCOMPARE(idsIn({u"--target-id"_s, u"8"_s}), QList<int>{8});
        QCOMPARE(run({u"delete-user"_s, u"TEMP"_s}).status, 0);
        // Nobody has the name now: the records that give it, as they spell it.
        QCOMPARE(idsIn({u"--target"_s, u"temp"_s}), (QList<int>{7, 7, 7}));
        QCOMPARE(idsIn({u"--target"_s, u"TEMP"_s}), (QList<int>{8, 8}));
        const Run both = run({u"audit"_s, u"--target"_s, u"temp"_s, u"--target-id"_s, u"7"_s});
        QCOMPARE(both.status, 2);
        QVERIFY2(both.err.contains(u"not both"_s), qPrintable(both.err));
    }

    // The rights over users are the grant for account set 0; another account set's grant
    // neither gives nor takes them.
    void rightsAreTheGrantForAccountSetZero() {
        QCOMPARE(run({u"grant"_s, u"bob"_s, u"--object"_s, u"1"_s, u"--ledger"_s, u"-1"_s,
                      u"--mask"_s, u"0"_s})
                     .status,
                 0);
        const Run added =
            run({u"--user"_s, u"2"_s, u"add-user"_s, u"dora"_s, u"--empty-password"_s});
        QVERIFY2(added.status == 0, qPrintable(added.err));
        QCOMPARE(run({u"grant"_s, u"clerk"_s, u"--object"_s, u"1"_s, u"--ledger"_s, u"-1"_s,
                      u"--mask"_s, u"144"_s})
                     .status,
                 0);
        const Run refused =
            run({u"--user"_s, u"3"_s, u"add-user"_s, u"eve"_s, u"--empty-password"_s});
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains(u"bit 128"_s), qPrintable(refused.err));
    }

    // The trail holds what changed: an empty password as empty, nothing for a save that
    // changes nothing, a backup.
    void theTrailHoldsWhatChanged() {
        QCOMPARE(run({u"add-user"_s, u"dora"_s, u"--empty-password"_s}).status, 0);
        QCOMPARE(auditOf(u"add-user"_s).last()[u"FDetails"_s][u"FPassword"_s].toString(),
                 u"empty"_s);
        QCOMPARE(auditOf(u"add-user"_s).first()[u"FDetails"_s][u"FPassword"_s].toString(),
                 u"set"_s);
        const qsizetype changes = auditOf(u"change-user"_s).size();
        QCOMPARE(run({u"set-user"_s, u"bob"_s, u"--description"_s, u"same"_s}).status, 0);
        QCOMPARE(run({u"set-user"_s, u"bob"_s, u"--description"_s, u"same"_s}).status, 0);
        QCOMPARE(run({u"set-user"_s, u"bob"_s, u"--enabled"_s}).status, 0);
        QCOMPARE(auditOf(u"change-user"_s).size(), changes + 1);
        QCOMPARE(auditOf(u"enable-user"_s).size(), 0);
        QCOMPARE(run({u"grant"_s, u"bob"_s, u"--object"_s, u"1"_s, u"--mask"_s, u"144"_s}).status,
                 0);
        QCOMPARE(auditOf(u"save-grant"_s).size(), 2);  // the two of init()

        if (orb::test::TestEngine() == orb::store::Engine::Sqlite) {
            const QString copy = m_settings.filePath(u"backup.sqlite"_s);
            QFile::remove(copy);
            QCOMPARE(run({u"backup"_s, copy}).status, 0);
            const QJsonArray backups = auditOf(u"backup"_s);
            QCOMPARE(backups.size(), 1);
            QCOMPARE(backups[0][u"FDetails"_s][u"to"_s].toString(), copy);
            QCOMPARE(QFile::permissions(copy) & 0x0077, QFileDevice::Permissions());
        }
    }

    // What renders the window checks the operator as the window does.
    void renderingChecksTheOperator() {
        const QString picture = m_settings.filePath(u"list.png"_s);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"ORB_SETTINGS_DIR"_s, m_settings.path());
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        const Run screenshot = orb::test::RunHost(
            QStringLiteral(ORB_USERMGR_PATH),
            {u"--store"_s, m_store->location(), u"--user"_s, u"99999"_s, u"--screenshot"_s, picture,
             u"--dialog"_s, u"warrant"_s, u"--select"_s, u"carol"_s},
            {}, env);
        QCOMPARE(screenshot.status, 1);
        QVERIFY2(screenshot.err.contains(u"not an existing user"_s), qPrintable(screenshot.err));
        QVERIFY(!QFile::exists(picture));
        // The run the benchmarks time to the first paint.
        env.insert(u"ORB_EXIT_AFTER_FIRST_PAINT"_s, u"1"_s);
        QCOMPARE(run({u"set-user"_s, u"clerk"_s, u"--disabled"_s}).status, 0);
        const Run disabled =
            orb::test::RunHost(QStringLiteral(ORB_USERMGR_PATH),
                               {u"--store"_s, m_store->location(), u"--user"_s, u"3"_s}, {}, env);
        QCOMPARE(disabled.status, 1);
        QVERIFY2(disabled.err.contains(u"disabled"_s), qPrintable(disabled.err));
    }

    // A password read from a device ends at the bound, not when memory runs out.
    void aPasswordFromADeviceIsRefused() {
        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"ORB_SETTINGS_DIR"_s, m_settings.path());
        host.setProcessEnvironment(env);
        host.setStandardInputFile(u"/dev/zero"_s);
        host.start(QStringLiteral(ORB_USERMGR_PATH),
                   {u"--store"_s, m_store->location(), u"verify-password"_s, u"admin"_s});
        QVERIFY(host.waitForFinished(60000));
        QCOMPARE(host.exitCode(), 2);
        const QString said = QString::fromUtf8(host.readAllStandardError());
        QCOMPARE(said.count(u'\n'), 1);
        QVERIFY2(said.contains(u"more than 65536 bytes"_s), qPrintable(said));
    }

    // Store files hold password hashes: made for their owner alone however they are named,
    // and a device is no store (nothing is made beside it).
    void storeFilesArePrivateOnEveryPath() {
        if (orb::test::TestEngine() != orb::store::Engine::Sqlite) {
            QSKIP("a PostgreSQL store is a schema, not a file");
        }
        QTemporaryDir folder;
        const auto privateFile = [](const QString& path) {
            return QFile::exists(path) &&
                   (QFile::permissions(path) & 0x0077) == QFileDevice::Permissions();
        };
        const auto users = [&](const QString& store) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(u"ORB_SETTINGS_DIR"_s, m_settings.path());
            return orb::test::RunHost(QStringLiteral(ORB_USERMGR_PATH),
                                      {u"--store"_s, store, u"users"_s}, {}, env);
        };
        const QString byUri = folder.filePath(u"by uri.sqlite"_s);
        QCOMPARE(
            users(u"file:"_s + QString::fromLatin1(QUrl::toPercentEncoding(byUri, "/"))).status, 0);
        QVERIFY(privateFile(byUri));

        const QString target = folder.filePath(u"target.sqlite"_s);
        const QString dangling = folder.filePath(u"dangling.sqlite"_s);
        QVERIFY(QFile::link(target, dangling));
        QCOMPARE(users(dangling).status, 0);
        QVERIFY(privateFile(target));

        const QString touched = folder.filePath(u"touched.sqlite"_s);
        const QString link = folder.filePath(u"link.sqlite"_s);
        QFile empty(touched);
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QFile::setPermissions(touched, QFileDevice::Permissions(0x0644));
        QVERIFY(QFile::link(touched, link));
        QCOMPARE(users(link).status, 0);
        QVERIFY(privateFile(touched));

        const QString copy = folder.filePath(u"copy.sqlite"_s);
        QCOMPARE(run({u"copy-store"_s, u"--to"_s, copy}).status, 0);
        QVERIFY(privateFile(copy));

        const Run device = users(u"/dev/null"_s);
        QCOMPARE(device.status, 1);
        QVERIFY2(device.err.contains(u"regular file"_s), qPrintable(device.err));
        for (const char* beside : {"/dev/null-journal", "/dev/null-wal", "/dev/null-shm"}) {
            QVERIFY2(!QFile::exists(QString::fromLatin1(beside)), beside);
        }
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
