// orb-usermgr backup: a copy of an SQLite store taken while other workstations keep adding
// users is one moment of the store (each workstation's users up to some point, no gaps), opens
// as a store, and every password in it still verifies. It never replaces a file, needs the
// right to change grants, and on PostgreSQL names the server's own tool instead.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "../support/host_run.h"
#include "reliability_support.h"
#include "store/open_connection.h"
#include "store_test_support.h"

using namespace Qt::Literals::StringLiterals;
using orb::test::TemporaryStore;

class TestReliabilityBackup : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_settings;
    QTemporaryDir m_folder;  // where the backups go
    std::unique_ptr<TemporaryStore> m_store;

    orb::test::HostRun run(const QStringList& arguments, const QByteArray& input = {},
                           const QString& store = {}) {
        const QProcessEnvironment env = orb::test::HostEnvironment(m_settings.path());
        return orb::test::RunHost(
            QStringLiteral(ORB_USERMGR_PATH),
            QStringList{u"--store"_s, store.isEmpty() ? m_store->location() : store} + arguments,
            input, env);
    }

    QStringList filesInFolder() const { return QDir(m_folder.path()).entryList(QDir::Files); }

private slots:
    void initTestCase() {
        ORB_REQUIRE_TEST_ENGINE();
        QVERIFY(orb::test::RegisterHost(QStringLiteral(ORB_USERMGR_PATH), m_settings.path()));
    }

    void init() {
        m_store = std::make_unique<TemporaryStore>();
        m_store->users();  // makes the store with its administrator
        QCOMPARE(run({u"add-user"_s, u"alice"_s, u"--password-stdin"_s}, "alice-pw").status, 0);
    }

    void cleanup() {
        m_store.reset();
        for (const QString& file : filesInFolder()) {
            QFile::remove(m_folder.filePath(file));
        }
    }

    void aBackupIsOneMomentOfAStoreBeingWritten() {
        if (m_store->engine() != orb::store::Engine::Sqlite) {
            QSKIP("a PostgreSQL store is backed up with pg_dump");
        }
        constexpr int kWorkers = 2;
        constexpr int kUsersEach = 150;
        QDeadlineTimer deadline(std::chrono::minutes(3));
        std::vector<std::unique_ptr<orb::test::DriverProcess>> workers;
        for (int k = 0; k < kWorkers; ++k) {
            workers.push_back(std::make_unique<orb::test::DriverProcess>(QStringList{
                u"add"_s, m_store->location(), u"w%1-"_s.arg(k), QString::number(kUsersEach)}));
        }
        // Backed up once every workstation has added some users and while they go on.
        for (const auto& worker : workers) {
            QVERIFY2(worker->waitForLines(5, deadline), qPrintable(worker->errors()));
        }
        const QString copy = m_folder.filePath(u"users-backup.sqlite"_s);
        const auto backup = run({u"backup"_s, copy});
        QVERIFY2(backup.status == 0, qPrintable(backup.err));
        QVERIFY(backup.out.contains(copy));
        for (const auto& worker : workers) {
            QVERIFY2(worker->waitForEnd(deadline), "a workstation did not finish in time");
            QVERIFY2(worker->endedNormally(), qPrintable(worker->errors()));
        }
        // No part, no log files left beside it.
        QCOMPARE(filesInFolder(), QStringList{u"users-backup.sqlite"_s});

        // Each workstation's users, in the copy, are its first n: a moment, not a mixture.
        const auto inspect = orb::store::OpenConnection(copy, {.create = false});
        QCOMPARE(orb::test::ConsistencyProblems(*inspect), QStringList());
        const auto names = inspect->prepare(u"SELECT FName FROM users ORDER BY FUserID");
        QHash<QString, QList<int>> numbers;
        static const QRegularExpression added(u"^(w\\d-)(\\d+)$"_s);
        while (names->step()) {
            const auto match = added.match(names->text(0));
            if (match.hasMatch()) {
                numbers[match.captured(1)].append(match.captured(2).toInt());
            }
        }
        int copied = 0;
        for (const auto& [prefix, list] : numbers.asKeyValueRange()) {
            for (qsizetype i = 0; i < list.size(); ++i) {
                QCOMPARE(list.at(i), int(i));
            }
            copied += int(list.size());
        }
        QVERIFY2(copied >= kWorkers * 5 && copied <= kWorkers * kUsersEach,
                 qPrintable(QString::number(copied)));

        // The copy is a store: listed, and its passwords verify, hashes and all.
        QCOMPARE(run({u"verify-password"_s, u"alice"_s}, "alice-pw", copy).status, 0);
        QCOMPARE(run({u"verify-password"_s, u"alice"_s}, "wrong", copy).status, 1);
        const auto listed = run({u"users"_s}, {}, copy);
        QCOMPARE(listed.status, 0);
        QCOMPARE(listed.out.count(u'\n'), copied + 3);  // header, admin, alice
    }

    void aBackupNeverReplacesAFile() {
        if (m_store->engine() != orb::store::Engine::Sqlite) {
            QSKIP("a PostgreSQL store is backed up with pg_dump");
        }
        const QString existing = m_folder.filePath(u"keep.sqlite"_s);
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a store, and kept");
        file.close();
        const auto refused = run({u"backup"_s, existing});
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains(u"exists"_s), qPrintable(refused.err));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("not a store, and kept"));
        QCOMPARE(filesInFolder(), QStringList{u"keep.sqlite"_s});

        // A folder that is not there: refused, nothing made.
        const auto nowhere = run({u"backup"_s, m_folder.filePath(u"missing/copy.sqlite"_s)});
        QCOMPARE(nowhere.status, 1);
        QVERIFY2(nowhere.err.startsWith(u"orb-usermgr: "_s), qPrintable(nowhere.err));
    }

    void aBackupNeedsTheRightToChangeGrants() {
        if (m_store->engine() != orb::store::Engine::Sqlite) {
            QSKIP("a PostgreSQL store is backed up with pg_dump");
        }
        QCOMPARE(run({u"add-user"_s, u"clerk"_s, u"--empty-password"_s}).status, 0);
        const QString clerkId =
            run({u"users"_s}).out.split(u'\n').filter(u" clerk "_s).value(0).section(u' ', 0, 0);
        QVERIFY(!clerkId.isEmpty());
        const QString copy = m_folder.filePath(u"copy.sqlite"_s);
        const auto refused = run({u"--user"_s, clerkId, u"backup"_s, copy});
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains(u"256"_s) || refused.err.contains(u"right"_s),
                 qPrintable(refused.err));
        QVERIFY(filesInFolder().isEmpty());
    }

    void aPostgresStoreNamesItsOwnTool() {
        if (m_store->engine() != orb::store::Engine::Postgres) {
            QSKIP("an SQLite store is copied by the command itself");
        }
        const auto refused = run({u"backup"_s, m_folder.filePath(u"copy.sqlite"_s)});
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains(u"pg_dump"_s), qPrintable(refused.err));
        QVERIFY(filesInFolder().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestReliabilityBackup)
#include "tst_reliability_backup.moc"
