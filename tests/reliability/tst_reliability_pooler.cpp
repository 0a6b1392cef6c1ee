// orb-usermgr through PgBouncer in transaction pooling mode (ORB_TEST_PGBOUNCER_URL, made by
// scripts/pgbouncer.sh), where the server connections are passed from client to client after
// every transaction: the program's commands work, and leave nothing on a server connection
// that the next client of the pool would find.

#include <memory>
#include <vector>

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "../support/host_run.h"
#include "store_test_support.h"

using namespace Qt::Literals::StringLiterals;

class TestReliabilityPooler : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_settings;
    std::unique_ptr<orb::test::TemporaryStore> m_store;

    orb::test::HostRun run(const QStringList& arguments, const QByteArray& input = {}) {
        return orb::test::RunHost(QStringLiteral(ORB_USERMGR_PATH),
                                  QStringList{u"--store"_s, m_store->location()} + arguments, input,
                                  orb::test::HostEnvironment(m_settings.path()));
    }

private slots:
    void initTestCase() {
        const QString pooler = qEnvironmentVariable("ORB_TEST_PGBOUNCER_URL");
        if (pooler.isEmpty()) {
            if (orb::test::EngineRequired()) {
                QFAIL("ORB_TEST_PGBOUNCER_URL is not set (scripts/pgbouncer.sh start makes one)");
            }
            QSKIP("no PgBouncer: ORB_TEST_PGBOUNCER_URL is not set");
        }
        // Every store of this test is a database of its own, reached through the pooler.
        qputenv("ORB_TEST_STORE_ENGINE", "postgresql");
        qputenv("ORB_TEST_POSTGRES_URL", pooler.toUtf8());
        qputenv("ORB_TEST_POSTGRES_POOLED", "1");
        QVERIFY(orb::test::RegisterHost(QStringLiteral(ORB_USERMGR_PATH), m_settings.path()));
        m_store = std::make_unique<orb::test::TemporaryStore>();
    }

    void cleanupTestCase() { m_store.reset(); }

    // Other clients of the pool leave a server connection with a schema of their own first in
    // search_path, or with a temporary table of the store's name: the store reads its own
    // tables all the same, so a clerk's password never opens the administrator's account.
    void aPoolClientsSchemaIsNotTheStores_data() {
        QTest::addColumn<QStringList>("setUp");
        QTest::addColumn<QString>("left");
        const QString clerksHashAsTheAdministrators =
            u"UPDATE %1users SET FPassword = (SELECT FPassword FROM %1users WHERE FName ="
            u" 'clerk') WHERE FUserID = 1"_s;
        QTest::newRow("search_path")
            << QStringList{u"CREATE SCHEMA shadow"_s,
                           u"CREATE TABLE shadow.users AS SELECT * FROM users"_s,
                           clerksHashAsTheAdministrators.arg(u"shadow."_s)}
            << u"SET search_path = shadow, public"_s;
        QTest::newRow("temporary table") << QStringList()
                                         << u"CREATE TEMP TABLE users AS SELECT * FROM users; "_s +
                                                clerksHashAsTheAdministrators.arg(u"pg_temp."_s);
    }

    void aPoolClientsSchemaIsNotTheStores() {
        QFETCH(QStringList, setUp);
        QFETCH(QString, left);
        orb::test::TemporaryStore store;
        const auto on = [&](const QStringList& arguments, const QByteArray& input) {
            return orb::test::RunHost(QStringLiteral(ORB_USERMGR_PATH),
                                      QStringList{u"--store"_s, store.location()} + arguments,
                                      input, orb::test::HostEnvironment(m_settings.path()));
        };
        QCOMPARE(on({u"set-user"_s, u"admin"_s, u"--password-stdin"_s}, "root").status, 0);
        QCOMPARE(on({u"add-user"_s, u"clerk"_s, u"--password-stdin"_s}, "pw").status, 0);
        for (const QString& statement : setUp) {
            store.inspect()->execute(statement);
        }
        // As many clients at once as the pool has server connections, each in a transaction
        // long enough to hold one, so every server connection is left as they leave it.
        const int poolSize = qEnvironmentVariableIntValue("ORB_PGBOUNCER_POOL_SIZE") > 0
                                 ? qEnvironmentVariableIntValue("ORB_PGBOUNCER_POOL_SIZE")
                                 : 20;
        std::vector<std::unique_ptr<QProcess>> clients;
        for (int i = 0; i < poolSize; ++i) {
            auto client = std::make_unique<QProcess>();
            client->start(u"psql"_s,
                          {store.location(), u"-X"_s, u"-q"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s,
                           u"-c"_s, u"BEGIN; "_s + left + u"; SELECT pg_sleep(2); COMMIT"_s});
            clients.push_back(std::move(client));
        }
        for (const auto& client : clients) {
            QVERIFY(client->waitForFinished(60000));
            QVERIFY2(client->exitCode() == 0, client->readAllStandardError().constData());
        }
        QCOMPARE(on({u"verify-password"_s, u"admin"_s}, "pw").status, 1);
        QCOMPARE(on({u"verify-password"_s, u"admin"_s}, "root").status, 0);
        QCOMPARE(on({u"verify-password"_s, u"clerk"_s}, "pw").status, 0);
    }

    // Every kind of command, as a workstation runs them; then another program of the same
    // pool: the settings it finds are the server's own, and it writes as it always did.
    void anotherClientOfThePoolIsUnaffected() {
        const QList<std::pair<QStringList, QByteArray>> commands{
            {{u"set-user"_s, u"admin"_s, u"--password-stdin"_s}, "root"},
            {{u"add-user"_s, u"clerk"_s, u"--password-stdin"_s}, "pw"},
            {{u"users"_s}, {}},
            {{u"users"_s, u"--json"_s}, {}},
            {{u"set-user"_s, u"clerk"_s, u"--description"_s, u"会计"_s}, {}},
            {{u"grant"_s, u"clerk"_s, u"--object"_s, u"1"_s, u"--allow"_s, u"用户维护"_s}, {}},
            {{u"grants"_s, u"clerk"_s}, {}},
            {{u"verify-password"_s, u"clerk"_s}, "pw"},
            {{u"verify-password"_s, u"clerk"_s}, "wrong"},
            {{u"audit"_s}, {}},
            {{u"--user"_s, u"2"_s, u"add-user"_s, u"clerk2"_s, u"--empty-password"_s}, {}},
            {{u"delete-user"_s, u"clerk2"_s}, {}},
        };
        for (const auto& [arguments, input] : commands) {
            const auto result = run(arguments, input);
            const bool refusalExpected = input == "wrong";
            QVERIFY2(result.status == (refusalExpected ? 1 : 0),
                     qPrintable(arguments.join(u' ') + u": "_s + result.err));
        }
        const QString url = m_store->location();
        for (int i = 0; i < 10; ++i) {
            QProcess other;
            other.start(u"psql"_s,
                        {url, u"-X"_s, u"-At"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, u"-c"_s,
                         u"SHOW default_transaction_read_only"_s, u"-c"_s, u"SHOW lock_timeout"_s,
                         u"-c"_s, u"CREATE TABLE IF NOT EXISTS other_program (n int)"_s, u"-c"_s,
                         u"INSERT INTO other_program VALUES (1)"_s});
            QVERIFY(other.waitForFinished(60000));
            const QString said =
                QString::fromUtf8(other.readAllStandardOutput() + other.readAllStandardError());
            QVERIFY2(other.exitCode() == 0, qPrintable(said));
            QVERIFY2(said.startsWith(u"off\n0\n"_s), qPrintable(said));
        }
    }
};

QTEST_GUILESS_MAIN(TestReliabilityPooler)
#include "tst_reliability_pooler.moc"
