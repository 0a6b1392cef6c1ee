// orb-usermgr copy-store from an SQLite store into an empty store of each engine: users with
// their password hashes (every password still verifies), the catalogue, the grants and the
// audit trail, ids kept; ids made afterwards continue after them; a target that holds
// anything is refused and left as it was.

#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "../support/host_run.h"
#include "store_test_support.h"

using namespace Qt::Literals::StringLiterals;
using orb::test::TemporaryStore;

class TestReliabilityCopyStore : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_settings;
    QTemporaryDir m_folder;

    orb::test::HostRun run(const QString& store, const QStringList& arguments,
                           const QByteArray& input = {}) {
        const QProcessEnvironment env = orb::test::HostEnvironment(m_settings.path());
        return orb::test::RunHost(QStringLiteral(ORB_USERMGR_PATH),
                                  QStringList{u"--store"_s, store} + arguments, input, env);
    }

    // The program on a clock that runs fifty times as fast as the machine's.
    orb::test::HostRun runFast(const QString& store, const QStringList& arguments) {
        QProcessEnvironment env = orb::test::HostEnvironment(m_settings.path());
        // libfaketime comes first in the library list, ahead of the sanitizer's runtime.
        env.insert(u"ASAN_OPTIONS"_s,
                   env.value(u"ASAN_OPTIONS"_s) + u":verify_asan_link_order=0"_s);
        return orb::test::RunHost(
            u"faketime"_s,
            QStringList{u"-f"_s, u"+0 x50"_s, QStringLiteral(ORB_USERMGR_PATH), u"--store"_s,
                        store} +
                arguments,
            {}, env);
    }

    // An SQLite store with users, passwords, grants and their history.
    QString filledSource() {
        const QString source = m_folder.filePath(u"source.sqlite"_s);
        QFile::remove(source);
        for (int i = 0; i < 6; ++i) {
            const QString name = u"clerk%1"_s.arg(i);
            const auto added = run(
                source,
                {u"add-user"_s, name, u"--description"_s, u"会计 "_s + name, u"--password-stdin"_s},
                (u"pw-"_s + name).toUtf8());
            if (added.status != 0) {
                qWarning("%s", qPrintable(added.err));
            }
        }
        // Text that a bulk copy must carry as it is: its separators, escapes and NULL's spelling.
        run(source, {u"set-user"_s, u"clerk5"_s, u"--description"_s,
                     u"tab\there, back\\slash, \\N, line\nbreak\r, 引号\"'"_s});
        run(source, {u"delete-user"_s, u"clerk2"_s});  // a gap in the ids, a deleted user's history
        run(source, {u"grant"_s, u"clerk1"_s, u"--object"_s, u"1"_s, u"--allow"_s, u"用户维护"_s});
        run(source, {u"copy-grants"_s, u"clerk1"_s, u"clerk3"_s});
        run(source, {u"set-user"_s, u"clerk4"_s, u"--disabled"_s});
        return source;
    }

private slots:
    void initTestCase() {
        ORB_REQUIRE_TEST_ENGINE();
        QVERIFY(orb::test::RegisterHost(QStringLiteral(ORB_USERMGR_PATH), m_settings.path()));
    }

    void everythingArrivesAndPasswordsStillVerify() {
        const QString source = filledSource();
        TemporaryStore target;  // nothing in it yet
        QElapsedTimer copying;
        copying.start();
        const auto copied = run(source, {u"copy-store"_s, u"--to"_s, target.location()});
        QVERIFY2(copied.status == 0, qPrintable(copied.err));
        if (copying.elapsed() < 900) {
            QCOMPARE(copied.err, QString());  // done within a second: nothing said on the way
        }
        QVERIFY(copied.out.contains(u"checksum match"_s));

        for (const QStringList& listing :
             {QStringList{u"users"_s, u"--json"_s}, QStringList{u"audit"_s, u"--json"_s},
              QStringList{u"grants"_s, u"clerk3"_s, u"--json"_s}}) {
            QJsonArray before = QJsonDocument::fromJson(run(source, listing).out.toUtf8()).array();
            const auto after = run(target.location(), listing);
            QCOMPARE(after.status, 0);
            QJsonArray copy = QJsonDocument::fromJson(after.out.toUtf8()).array();
            if (listing.first() == u"audit"_s) {
                // Both trails end with the copy, each in its own moment.
                for (QJsonArray* trail : {&before, &copy}) {
                    QCOMPARE(trail->last()[u"FAction"_s].toString(), u"copy-store"_s);
                    QCOMPARE(trail->last()[u"FDetails"_s][u"to"_s].toString(), target.location());
                    trail->removeLast();
                }
            }
            QCOMPARE(copy, before);
        }
        for (int i : {0, 1, 3, 5}) {
            const QString name = u"clerk%1"_s.arg(i);
            QCOMPARE(
                run(target.location(), {u"verify-password"_s, name}, (u"pw-"_s + name).toUtf8())
                    .status,
                0);
            QCOMPARE(run(target.location(), {u"verify-password"_s, name}, "wrong").status, 1);
        }
        QCOMPARE(run(target.location(), {u"verify-password"_s, u"clerk4"_s}, "pw-clerk4").status,
                 1);  // still disabled

        // New ids continue after the copied ones, for users and for records.
        const auto added =
            run(target.location(), {u"add-user"_s, u"newcomer"_s, u"--empty-password"_s});
        QVERIFY2(added.out.contains(u"added user 8 "_s), qPrintable(added.out + added.err));
        const auto trail =
            QJsonDocument::fromJson(run(target.location(), {u"audit"_s, u"--json"_s}).out.toUtf8())
                .array();
        QCOMPARE(trail.last()[u"FAuditID"_s].toInt(),
                 trail.at(trail.size() - 2)[u"FAuditID"_s].toInt() + 1);
        QCOMPARE(trail.last()[u"FUserName"_s].toString(), u"newcomer"_s);
    }

    // A user deleted before the move keeps the id to itself: a user added to the copy gets a
    // new one, and the trail of the new user holds nothing of the old. Both directions, so
    // each engine's id counter is read and set.
    void aDeletedUsersIdIsNeverGivenAgain_data() {
        QTest::addColumn<bool>("intoTestEngine");
        QTest::newRow("from SQLite into the engine") << true;
        QTest::newRow("from the engine into SQLite") << false;
    }

    void aDeletedUsersIdIsNeverGivenAgain() {
        QFETCH(bool, intoTestEngine);
        TemporaryStore engine;
        const QString file = m_folder.filePath(u"ids.sqlite"_s);
        QFile::remove(file);
        const QString source = intoTestEngine ? file : engine.location();
        const QString target = intoTestEngine ? engine.location() : file;
        for (const QString& name : {u"kept"_s, u"gone"_s}) {
            QCOMPARE(run(source, {u"add-user"_s, name, u"--empty-password"_s}).status, 0);
        }
        const auto gone = run(source, {u"delete-user"_s, u"gone"_s});
        QVERIFY2(gone.out.contains(u"deleted user 3 "_s), qPrintable(gone.out + gone.err));
        const auto copied = run(source, {u"copy-store"_s, u"--to"_s, target});
        QVERIFY2(copied.status == 0, qPrintable(copied.err));

        const auto added = run(target, {u"add-user"_s, u"newcomer"_s, u"--empty-password"_s});
        QVERIFY2(added.out.contains(u"added user 4 "_s), qPrintable(added.out + added.err));
        const QJsonArray trail =
            QJsonDocument::fromJson(
                run(target, {u"audit"_s, u"--target"_s, u"newcomer"_s, u"--json"_s}).out.toUtf8())
                .array();
        QCOMPARE(trail.size(), 1);
        QCOMPARE(trail.first()[u"FAction"_s].toString(), u"add-user"_s);
    }

    void aTargetThatHoldsAnythingIsRefusedUntouched() {
        const QString source = filledSource();
        TemporaryStore target;
        target.users();  // a store already
        const QByteArray before = orb::test::StoreContents(target);
        const auto refused = run(source, {u"copy-store"_s, u"--to"_s, target.location()});
        QCOMPARE(refused.status, 1);
        // A file is refused as a file that is there already, a database schema as not empty.
        const QString said =
            target.engine() == orb::store::Engine::Sqlite ? u"already exists"_s : u"not empty"_s;
        QVERIFY2(refused.err.contains(said), qPrintable(refused.err));
        QCOMPARE(orb::test::StoreContents(target), before);
        QCOMPARE(run(source, {u"copy-store"_s}).status, 2);  // --to is needed
    }

    // A store larger than what is read at once arrives whole: every row of every part, none
    // twice, in either direction.
    void aStoreOfManyPartsArrivesWhole() {
        const QString source = m_folder.filePath(u"many.sqlite"_s);
        QFile::remove(source);
        QCOMPARE(run(source, {u"add-user"_s, u"seed"_s, u"--empty-password"_s}).status, 0);
        QProcess sqlite;
        sqlite.start(u"sqlite3"_s, {source});
        sqlite.write(
            "WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 45000)"
            " INSERT INTO users (FName, FType, FDescription, FPassword, FForbidden, FSafeMode,"
            " FAcctAuth, FCreator, FcreateTime, FLastUpdatedUser, FLastUpdatedTime, FNameKey,"
            " FNameSkeleton) SELECT 'bulk' || i, FType, 'part ' || (i / 20000), FPassword, 0,"
            " FSafeMode, FAcctAuth, 1, FcreateTime, 1, FLastUpdatedTime, 'bulk' || i, 'bulk' || i"
            " FROM n, users WHERE FName = 'seed';\n");
        sqlite.closeWriteChannel();
        QVERIFY(sqlite.waitForFinished(60000) && sqlite.exitCode() == 0);
        const QString expected = run(source, {u"users"_s, u"--json"_s}).out;
        QCOMPARE(QJsonDocument::fromJson(expected.toUtf8()).array().size(), 45002);

        // On a clock fifty times as fast, the copy takes long: it says how far it is, each
        // table copied and then checked, in lines for a log (standard error is no terminal).
        TemporaryStore target;
        const auto there = runFast(source, {u"copy-store"_s, u"--to"_s, target.location()});
        QVERIFY2(there.status == 0, qPrintable(there.err));
        QVERIFY2(there.out.contains(u"users   : 45002 rows"_s), qPrintable(there.out));
        static const QRegularExpression line(
            u"^(copying|checking) ([a-z]+): (\\d+) of (\\d+) rows \\((\\d+)%\\)$"_s);
        QHash<QString, qint64> lastDone;
        QSet<QString> stages;
        for (const QString& said : there.err.split(u'\n', Qt::SkipEmptyParts)) {
            const auto match = line.match(said);
            QVERIFY2(match.hasMatch(), qPrintable(said));
            const QString key = match.captured(1) + match.captured(2);
            const qint64 done = match.captured(3).toLongLong();
            QVERIFY(done >= lastDone.value(key) && done <= match.captured(4).toLongLong());
            lastDone[key] = done;
            stages << match.captured(1);
        }
        QCOMPARE(stages, (QSet<QString>{u"copying"_s, u"checking"_s}));
        QCOMPARE(run(target.location(), {u"users"_s, u"--json"_s}).out, expected);

        const QString back = m_folder.filePath(u"back.sqlite"_s);
        QFile::remove(back);
        const auto returned = run(target.location(), {u"copy-store"_s, u"--to"_s, back});
        QVERIFY2(returned.status == 0, qPrintable(returned.err));
        QCOMPARE(run(back, {u"users"_s, u"--json"_s}).out, expected);
    }

    // A target file somebody else could read, now or later, is refused before a byte of the
    // copy is written: another user's empty file, one open to others, a dangling link, a
    // -wal file laid beside it. A new file, or an empty private one of the user's own, is
    // taken.
    void aTargetFileOthersCouldReadIsRefused_data() {
        QTest::addColumn<QString>("laid");
        QTest::addColumn<bool>("taken");
        QTest::newRow("nothing there") << QString() << true;
        QTest::newRow("own empty private file") << u"own 0600"_s << true;
        QTest::newRow("own empty file open to others") << u"own 0666"_s << false;
        QTest::newRow("another user's empty file") << u"other 0600"_s << false;
        QTest::newRow("dangling link") << u"link"_s << false;
        QTest::newRow("another user's -wal beside it") << u"wal"_s << false;
    }

    void aTargetFileOthersCouldReadIsRefused() {
        if (orb::test::TestEngine() != orb::store::Engine::Sqlite) {
            QSKIP("the target is a file whatever the engine under test");
        }
        QFETCH(QString, laid);
        QFETCH(bool, taken);
        const QString source = filledSource();
        QTemporaryDir shared;
        const QString target = shared.filePath(u"copy.sqlite"_s);
        const QString elsewhere = shared.filePath(u"elsewhere.sqlite"_s);
        const auto emptyFile = [](const QString& path, QFileDevice::Permissions permissions) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.setPermissions(permissions);
        };
        const auto givenAway = [](const QString& path) {
            return ::geteuid() != 0 ||
                   ::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
        };
        if (laid == u"own 0600"_s) {
            QVERIFY(emptyFile(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        } else if (laid == u"own 0666"_s) {
            QVERIFY(emptyFile(target, QFileDevice::Permissions(0x6666)));
        } else if (laid == u"other 0600"_s) {
            if (::geteuid() != 0) {
                QSKIP("only root can lay a file of another user's here");
            }
            QVERIFY(emptyFile(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            QVERIFY(givenAway(target));
        } else if (laid == u"link"_s) {
            QVERIFY(QFile::link(elsewhere, target));
        } else if (laid == u"wal"_s) {
            QVERIFY(emptyFile(target + u"-wal"_s, QFileDevice::Permissions(0x6666)));
        }
        const auto copied = run(source, {u"copy-store"_s, u"--to"_s, target});
        if (taken) {
            QVERIFY2(copied.status == 0, qPrintable(copied.err));
            QCOMPARE(QFile::permissions(target) & 0x0077, QFileDevice::Permissions());
            return;
        }
        QCOMPARE(copied.status, 1);
        QVERIFY2(copied.err.contains(u"not an empty file of this user's"_s),
                 qPrintable(copied.err));
        QVERIFY(!QFile::exists(elsewhere));
        const QFileInfo left(target);
        QVERIFY(!left.exists() || left.isSymLink() || left.size() == 0);
        QVERIFY(!QFile::exists(target + u"-journal"_s));
    }

    // The target's password, however libpq lets it be written, is in no message and no record.
    void theTargetsPasswordIsNeitherShownNorRecorded() {
        const QString source = filledSource();
        const QString secret = u"S3cretWord"_s;
        const auto unreachable =
            run(source, {u"copy-store"_s, u"--to"_s,
                         u"postgresql://orb@/nodb?host=/nonexistent/orb&pass%77ord="_s + secret});
        QVERIFY(unreachable.status != 0);
        QVERIFY2(!unreachable.err.isEmpty() && !unreachable.err.contains(secret),
                 qPrintable(unreachable.err));
        if (orb::test::TestEngine() != orb::store::Engine::Postgres) {
            return;
        }
        TemporaryStore target;
        const QString withSecrets =
            target.location() + u"&pass%77ord="_s + secret + u"&sslpassword="_s + secret;
        const auto copied = run(source, {u"copy-store"_s, u"--to"_s, withSecrets});
        QVERIFY2(copied.status == 0, qPrintable(copied.err));
        QVERIFY2(!copied.out.contains(secret), qPrintable(copied.out));
        for (const QString& store : {source, target.location()}) {
            const auto trail = run(store, {u"audit"_s, u"--json"_s});
            QCOMPARE(trail.status, 0);
            QVERIFY(trail.out.contains(u"copy-store"_s));
            QVERIFY2(!trail.out.contains(secret), qPrintable(trail.out));
        }
    }

    void copyingNeedsTheRightToAuthorize() {
        const QString source = filledSource();
        TemporaryStore target;
        const auto refused =
            run(source, {u"--user"_s, u"2"_s, u"copy-store"_s, u"--to"_s, target.location()});
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains(u"bit 256"_s), qPrintable(refused.err));
    }
};

QTEST_GUILESS_MAIN(TestReliabilityCopyStore)
#include "tst_reliability_copy_store.moc"
