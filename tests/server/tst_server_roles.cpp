// The PostgreSQL layout of packaging/postgresql/server-role.sql, made on the test server: the
// server's role serves every call, and can change neither the layout nor the audit trail.

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "../support/host_run.h"
#include "store_test_support.h"

using namespace Qt::Literals::StringLiterals;
using orb::test::HostRun;

namespace {

const QString kProgram = QStringLiteral(ORB_USERMGR_PATH);

}  // namespace

class TestServerRoles : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    QString m_suffix;

    // The random suffix keeps these roles and this schema apart from those of any other run on the
    // same server.
    QString name(const QString& base) const { return base + m_suffix; }

    // The test server's URL, for another role.
    QString urlAs(const QString& role) const {
        // Only the user name changes; the rest of ORB_TEST_POSTGRES_URL is kept.
        QUrl url(qEnvironmentVariable("ORB_TEST_POSTGRES_URL"));
        url.setUserName(role);
        return url.toString(QUrl::FullyEncoded);
    }

    HostRun run(const QStringList& arguments, const QByteArray& input = {}) {
        // Settings go to a subfolder of the temporary folder, and XDG_RUNTIME_DIR points at that
        // folder so runtime files of each run land there too.
        QProcessEnvironment env = orb::test::HostEnvironment(m_folder.filePath(u"settings"_s));
        env.insert(u"XDG_RUNTIME_DIR"_s, m_folder.path());
        return orb::test::RunHost(kProgram, arguments, input, env);
    }

private slots:
    void initTestCase() {
        if (orb::test::TestEngine() != orb::store::Engine::Postgres) {
            QSKIP("the roles are PostgreSQL's: run with ORB_TEST_STORE_ENGINE=postgresql");
        }
        ORB_REQUIRE_TEST_ENGINE();
        QVERIFY(orb::test::RegisterHost(kProgram, m_folder.filePath(u"settings"_s)));
        // The suffix is a random 32-bit number written in base 36.
        m_suffix = u"_"_s + QString::number(QRandomGenerator::global()->generate(), 36);
        // The owner role owns the schema, and both roles get it as their search_path, so
        // unqualified table names in the store and in the script resolve there.
        orb::test::AdministerTestServer(
            u"CREATE ROLE %1 LOGIN; CREATE ROLE %2 LOGIN; CREATE SCHEMA %3 AUTHORIZATION %1;"
            u" ALTER ROLE %1 SET search_path = %3; ALTER ROLE %2 SET search_path = %3;"_s.arg(
                name(u"orb_owner"_s), name(u"orb_server"_s), name(u"orb"_s)));
        // As the owner: the store, then the file as an administrator runs it.
        const HostRun made = run({u"--store"_s, urlAs(name(u"orb_owner"_s)), u"update-db"_s});
        QVERIFY2(made.status == 0, qPrintable(made.err));
        QFile script(QStringLiteral(ORB_SOURCE_DIR) + u"/packaging/postgresql/server-role.sql"_s);
        QVERIFY(script.open(QIODevice::ReadOnly));
        QString sql = QString::fromUtf8(script.readAll());
        // Each whole word orb_owner, orb_server or orb gets the suffix; the word boundaries leave
        // longer names such as orb_something or xorb untouched.
        sql.replace(QRegularExpression(u"\\b(orb_owner|orb_server|orb)\\b"_s), u"\\1"_s + m_suffix);
        // The script runs as the owner, as an administrator would run it after update-db.
        orb::test::AdministerServer(urlAs(name(u"orb_owner"_s)), sql);
        // admin's password is set through the server's role; theServerWorksAsThatRole signs in
        // with this "secret".
        QCOMPARE(run({u"--store"_s, urlAs(name(u"orb_server"_s)), u"set-user"_s, u"admin"_s,
                      u"--password-stdin"_s},
                     "secret\n")
                     .status,
                 0);
    }

    void cleanupTestCase() {
        // An empty suffix means initTestCase stopped before anything was created, so there is
        // nothing to drop.
        if (m_suffix.isEmpty()) {
            return;
        }
        // DROP OWNED BY removes what was granted to the server's role, which must go before that
        // role can be dropped; the schema goes first with everything in it.
        orb::test::AdministerTestServer(
            u"DROP SCHEMA %3 CASCADE; DROP OWNED BY %2; DROP ROLE %2; DROP ROLE %1"_s.arg(
                name(u"orb_owner"_s), name(u"orb_server"_s), name(u"orb"_s)));
    }

    // What an intruder on the server's machine, with the server's credentials, would try.
    void theServersRoleCannotChangeTheLayoutOrTheTrail_data() {
        QTest::addColumn<QString>("sql");
        QTest::newRow("a column added") << u"ALTER TABLE users ADD COLUMN x INTEGER"_s;
        QTest::newRow("a table made") << u"CREATE TABLE extra (x INTEGER)"_s;
        QTest::newRow("a user's table dropped") << u"DROP TABLE grants"_s;
        QTest::newRow("a record changed") << u"UPDATE audit SET FAction = 'nothing'"_s;
        QTest::newRow("records deleted") << u"DELETE FROM audit"_s;
        QTest::newRow("the trail emptied") << u"TRUNCATE audit"_s;
        QTest::newRow("its triggers disabled") << u"ALTER TABLE audit DISABLE TRIGGER ALL"_s;
        QTest::newRow("a trigger dropped") << u"DROP TRIGGER audit_no_change ON audit"_s;
        QTest::newRow("the layout's version") << u"UPDATE store_layout SET version = 99"_s;
        QTest::newRow("the catalogue of objects") << u"DELETE FROM purviews"_s;
    }
    void theServersRoleCannotChangeTheLayoutOrTheTrail() {
        QFETCH(QString, sql);
        // The role reaches the tables: what fails below fails for want of the right alone.
        orb::test::AdministerServer(urlAs(name(u"orb_server"_s)),
                                    u"SELECT count(*) FROM audit, users, purviews"_s);
        // Each row's statement must fail with an AutomationError.
        QVERIFY_THROWS_EXCEPTION(orb::AutomationError,
                                 orb::test::AdministerServer(urlAs(name(u"orb_server"_s)), sql));
    }

    // The server, running as that role, serves sign-in, changes and their records.
    void theServerWorksAsThatRole() {
        QProcess server;
        QProcessEnvironment env = orb::test::HostEnvironment(m_folder.filePath(u"settings"_s));
        env.insert(u"XDG_RUNTIME_DIR"_s, m_folder.path());
        server.setProcessEnvironment(env);
        const QString socket = u"unix:"_s + m_folder.filePath(u"s.sock"_s);
        // The server listens on a Unix socket inside the temporary folder, with the same
        // environment as the commands below.
        server.start(kProgram, {u"serve"_s, u"--store"_s, urlAs(name(u"orb_server"_s)),
                                u"--listen"_s, socket});
        // Any output within ten seconds is taken as a sign that the server is ready.
        QVERIFY(server.waitForReadyRead(10000));
        QVERIFY(run({u"--server"_s, socket, u"sign-in"_s, u"admin"_s}, "secret\n").status == 0);
        const HostRun added =
            run({u"--server"_s, socket, u"add-user"_s, u"dora"_s, u"--empty-password"_s});
        QVERIFY2(added.status == 0, qPrintable(added.err));
        // The trail is read as the owner, and it must hold both the sign-in and the add made
        // through the server.
        const HostRun trail = run({u"--store"_s, urlAs(name(u"orb_owner"_s)), u"audit"_s});
        QVERIFY2(trail.out.contains(u"add-user"_s) && trail.out.contains(u"sign-in"_s),
                 qPrintable(trail.out + trail.err));
        // terminate asks the server to stop, and an exit code of 0 is expected from that shutdown.
        server.terminate();
        QVERIFY(server.waitForFinished(10000));
        QCOMPARE(server.exitCode(), 0);
    }
};

QTEST_MAIN(TestServerRoles)
#include "tst_server_roles.moc"
