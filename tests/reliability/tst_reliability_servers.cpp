// The shared store on PostgreSQL servers this test starts itself (scripts/postgres.sh): a
// primary with a streaming standby that takes over, and a server with no free connection.

#include <thread>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "../support/host_run.h"
#include "component/user_rights.h"
#include "store/pg_connection.h"
#include "store/store_codes.h"
#include "store_test_support.h"
#include "text/password_encoding.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// One throwaway cluster, stopped and removed with the object.
class Cluster {
public:
    // started with postgres.sh `start`, or `standby` of another cluster
    explicit Cluster(const QString& options, const Cluster* primary = nullptr)
        : m_folder(u"/tmp/orb-srv-XXXXXX"_s) {
        // The server options reach postgres.sh through ORB_POSTGRES_OPTIONS in the environment;
        // with a primary, the script's standby action is given the primary's folder and this
        // cluster's folder.
        QProcess script;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"ORB_POSTGRES_OPTIONS"_s, options);
        script.setProcessEnvironment(env);
        script.start(u"bash"_s, primary ? QStringList{kScript, u"standby"_s, primary->dir(), dir()}
                                        : QStringList{kScript, u"start"_s, dir()});
        // The script gets up to two minutes; on failure started() stays false for the test to
        // check, and the script's error output is printed as a warning.
        m_started = script.waitForFinished(120000) && script.exitCode() == 0;
        if (!m_started) {
            qWarning("%s", script.readAllStandardError().constData());
        }
    }
    // The body stops the server before m_folder is destroyed and removes the folder, because
    // members are destroyed after the destructor's body; the stop's result is not checked.
    ~Cluster() { call(u"stop"_s); }
    // Copies are deleted, since two copies would each stop the same cluster and remove the same
    // folder.
    Cluster(const Cluster&) = delete;
    Cluster& operator=(const Cluster&) = delete;

    bool started() const { return m_started; }
    QString dir() const { return m_folder.path(); }
    // The cluster's folder is given as host, so libpq connects through the Unix socket in that
    // folder, as role orb to database orbtest.
    QString url() const { return u"postgresql://orb@/orbtest?host="_s + dir(); }
    // Runs an action such as halt or promote on this folder; true only if the script exits with 0
    // within two minutes.
    bool call(const QString& action) const {
        QProcess script;
        script.start(u"bash"_s, {kScript, action, dir()});
        return script.waitForFinished(120000) && script.exitCode() == 0;
    }

private:
    static inline const QString kScript = QStringLiteral(ORB_SOURCE_DIR "/scripts/postgres.sh");
    QTemporaryDir m_folder;
    bool m_started = false;
};

// No --store is added here, so each caller passes its own store URL in the arguments.
orb::test::HostRun host(const QString& settings, const QStringList& arguments,
                        const QByteArray& input = {}) {
    return orb::test::RunHost(QStringLiteral(ORB_USERMGR_PATH), arguments, input,
                              orb::test::HostEnvironment(settings));
}

// The names come back in the service's row order, and the failover test compares the list exactly,
// so that order matters.
QStringList userNames(orb::UserService& users) {
    int32_t all = 0;
    QString none;
    QStringList names;
    for (const auto rows = users.GetUsers(all, none); !rows->isEOF(); rows->movenext()) {
        names << orb::CStr(rows->fields(u"FName"_s));
    }
    return names;
}

// The answer, or -1 with the error said.
int16_t addUser(orb::UserService& users, const QString& name) {
    // The name goes in single quotes, and the password "pw" is encoded before the fields are
    // built.
    orb::NamedValuesPtr values = orb::test::MakeNamedValues(
        orb::test::NewUserFields(u"'"_s + name + u"'"_s, orb::EncodePassword(u"pw"_s)));
    try {
        return orb::CInt(users.NewUser(values));
    } catch (const orb::AutomationError& error) {
        qWarning("%s", qPrintable(error.description()));
        // -1 makes the caller's comparison with 0 fail after the warning has shown the error.
        return -1;
    }
}

}  // namespace

class TestReliabilityServers : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_settings;

private slots:
    void initTestCase() {
        // With no PostgreSQL 15 initdb the test is skipped, or failed when an engine is required.
        if (!QFile::exists(u"/usr/lib/postgresql/15/bin/initdb"_s)) {
            if (orb::test::EngineRequired()) {
                QFAIL("no PostgreSQL server to start");
            }
            QSKIP("no PostgreSQL server to start");
        }
        QVERIFY(orb::test::RegisterHost(QStringLiteral(ORB_USERMGR_PATH), m_settings.path()));
    }

    // The primary stops; the standby, kept in step by synchronous replication, is promoted.
    // A service opened before (as by an open window) and the next command go on on the new
    // primary through the same URL, and nothing acknowledged before the stop is lost.
    void theStoreSurvivesAFailover() {
        // With synchronous_commit on and, just below, synchronous_standby_names set to '*' and the
        // configuration reloaded, a commit on the primary waits for the standby, so whatever was
        // acknowledged before the halt is on the standby.
        Cluster primary(u"-c synchronous_commit=on"_s);
        QVERIFY(primary.started());
        Cluster standby(QString(), &primary);
        QVERIFY(standby.started());
        orb::test::AdministerServer(primary.url(),
                                    u"ALTER SYSTEM SET synchronous_standby_names = '*'"_s);
        orb::test::AdministerServer(primary.url(), u"SELECT pg_reload_conf()"_s);
        // The URL lists both sockets, and target_session_attrs=read-write makes libpq take the one
        // that accepts writes, so after the promotion the same URL reaches the former standby.
        const QString url = u"postgresql://orb@/orbtest?host="_s + primary.dir() + u","_s +
                            standby.dir() + u"&target_session_attrs=read-write"_s;
        orb::store::StoreOptions options;
        options.location = url;
        options.hashLimits = orb::store::HashLimits::minimum();
        // This service is opened before the failover and kept open through it, as a window would
        // be, with the administrator as its operator.
        orb::store::cUser window(options);
        window.BindOperator(orb::kAdministratorId);
        // The list begins with admin, and names are added only after their add succeeded, in the
        // order userNames is expected to return them.
        QStringList acknowledged{u"admin"_s};
        for (int i = 0; i < 5; ++i) {
            const QString name = u"before_%1"_s.arg(i);
            QCOMPARE(addUser(window, name), int16_t(0));
            acknowledged << name;
        }
        const auto added = host(m_settings.path(), {u"--store"_s, url, u"add-user"_s,
                                                    u"cli_before"_s, u"--empty-password"_s});
        QVERIFY2(added.status == 0, qPrintable(added.err));
        acknowledged << u"cli_before"_s;

        // The standby takes writes only once it is promoted, so the halt comes first and the
        // promotion second.
        QVERIFY(primary.call(u"halt"_s));
        QVERIFY(standby.call(u"promote"_s));

        QCOMPARE(addUser(window, u"window_after"_s), int16_t(0));
        acknowledged << u"window_after"_s;
        const auto after = host(m_settings.path(), {u"--store"_s, url, u"add-user"_s,
                                                    u"cli_after"_s, u"--empty-password"_s});
        QVERIFY2(after.status == 0, qPrintable(after.err));
        acknowledged << u"cli_after"_s;
        // An exact comparison, so a lost or doubled user fails the test as well as one out of
        // order.
        QCOMPARE(userNames(window), acknowledged);
        const auto listed = host(m_settings.path(), {u"--store"_s, url, u"users"_s});
        QCOMPARE(listed.status, 0);
        for (const QString& name : acknowledged) {
            QVERIFY2(listed.out.contains(name), qPrintable(name));
        }
    }

    // Every connection of the server taken: a few seconds of trying, then a refusal that says
    // why and what helps; a connection freed meanwhile is taken.
    void aServerWithNoFreeConnectionIsToldAbout() {
        // Three connections and no reserved superuser slots, so the three held below fill the
        // server.
        Cluster server(u"-c max_connections=3 -c superuser_reserved_connections=0"_s);
        QVERIFY(server.started());
        std::vector<std::shared_ptr<orb::store::Connection>> held;
        for (int i = 0; i < 3; ++i) {
            // The connections are opened with shared set to false, and each is held until it is
            // popped from held.
            held.push_back(orb::store::OpenPostgresConnection(server.url(), {.shared = false}));
        }
        QElapsedTimer waited;
        waited.start();
        const auto refused = orb::test::ErrorOf(
            [&] { orb::store::OpenPostgresConnection(server.url(), {.shared = false}); });
        QVERIFY(refused);
        QCOMPARE(refused->number(), int(orb::store::StoreError::NoFreeConnection));
        // The refusal must follow at least three seconds of trying and come before ten.
        QVERIFY2(waited.elapsed() >= 3000 && waited.elapsed() < 10000,
                 qPrintable(QString::number(waited.elapsed())));
        QVERIFY2(refused->description().contains(u"PgBouncer"_s),
                 qPrintable(refused->description()));

        // The command line words the refusal differently: no free connection and a connection
        // pooler, where the error's description names PgBouncer.
        const auto command = host(m_settings.path(), {u"--store"_s, server.url(), u"users"_s});
        QCOMPARE(command.status, 1);
        QVERIFY2(command.err.contains(u"no free connection"_s) &&
                     command.err.contains(u"connection pooler"_s),
                 qPrintable(command.err));

        // One connection is freed after 800 ms, while the open below is still retrying, and that
        // open must then succeed.
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            held.pop_back();
        });
        const auto taken = orb::test::ErrorOf(
            [&] { orb::store::OpenPostgresConnection(server.url(), {.shared = false}); });
        // The thread is joined before the check so it has ended before held and the cluster are
        // destroyed.
        release.join();
        QVERIFY2(!taken, taken ? qPrintable(taken->description()) : "");
    }
};

QTEST_GUILESS_MAIN(TestReliabilityServers)
#include "tst_reliability_servers.moc"
