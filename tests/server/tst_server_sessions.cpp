// orb-usermgr serve as an organisation runs it, with workstations that sign in: each run is a
// real process, the server on a unix socket or on loopback with TLS and certificates made here.

#include <csignal>
#include <grpcpp/grpcpp.h>
#include <memory>
#include <sys/stat.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "../support/host_run.h"
#include "orb_usermgr.grpc.pb.h"
#include "store_test_support.h"

using namespace Qt::Literals::StringLiterals;
using orb::test::HostRun;
using orb::test::TemporaryStore;

namespace {

const QString kProgram = QStringLiteral(ORB_USERMGR_PATH);

// A CA and a server certificate for 127.0.0.1 it signed, and another CA that signed nothing.
bool makeCertificates(const QString& folder) {
    const auto openssl = [&](const QStringList& arguments) {
        QProcess process;
        process.setWorkingDirectory(folder);
        process.start(u"openssl"_s, arguments);
        return process.waitForFinished(30000) && process.exitCode() == 0;
    };
    QFile extensions(folder + u"/ext.cnf"_s);
    if (!extensions.open(QIODevice::WriteOnly) ||
        extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n") < 0) {
        return false;
    }
    extensions.close();
    const QStringList key{u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:prime256v1"_s,
                          u"-nodes"_s};
    return openssl(QStringList{u"req"_s, u"-x509"_s} + key +
                   QStringList{u"-keyout"_s, u"ca.key"_s, u"-out"_s, u"ca.pem"_s, u"-days"_s,
                               u"2"_s, u"-subj"_s, u"/CN=orb test CA"_s}) &&
           openssl(QStringList{u"req"_s, u"-x509"_s} + key +
                   QStringList{u"-keyout"_s, u"rogue.key"_s, u"-out"_s, u"rogue.pem"_s, u"-days"_s,
                               u"2"_s, u"-subj"_s, u"/CN=orb rogue CA"_s}) &&
           openssl(QStringList{u"req"_s} + key +
                   QStringList{u"-keyout"_s, u"server.key"_s, u"-out"_s, u"server.csr"_s,
                               u"-subj"_s, u"/CN=localhost"_s}) &&
           openssl({u"x509"_s, u"-req"_s, u"-in"_s, u"server.csr"_s, u"-CA"_s, u"ca.pem"_s,
                    u"-CAkey"_s, u"ca.key"_s, u"-CAcreateserial"_s, u"-out"_s, u"server.pem"_s,
                    u"-days"_s, u"2"_s, u"-extfile"_s, u"ext.cnf"_s});
}

// orb-usermgr serve, started and stopped as an administrator's service manager does.
class Server {
public:
    Server(const QString& store, const QStringList& listen, const QProcessEnvironment& env) {
        m_process.setProcessEnvironment(env);
        m_process.start(kProgram, QStringList{u"serve"_s, u"--store"_s, store} + listen);
        // "orb-usermgr serve: serving LOCATION on ADDRESS"
        static const QRegularExpression serving(u" on (\\S+)\\n"_s);
        for (int waited = 0; waited < 100 && m_address.isEmpty(); ++waited) {
            m_process.waitForReadyRead(100);
            m_output += QString::fromUtf8(m_process.readAllStandardOutput());
            if (const auto found = serving.match(m_output); found.hasMatch()) {
                m_address = found.captured(1);
            }
        }
    }
    ~Server() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // HOST:PORT, or unix:PATH; empty when it did not start.
    const QString& address() const { return m_address; }
    QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }

    // The machine it runs on fails: no shutdown, connections simply gone.
    void kill() {
        m_process.kill();
        m_process.waitForFinished();
    }
    // It stops answering, as a server that hangs does, and goes on again.
    void pause() { ::kill(pid_t(m_process.processId()), SIGSTOP); }
    void resume() { ::kill(pid_t(m_process.processId()), SIGCONT); }

    // SIGTERM: it stops serving and exits 0.
    bool stop() {
        m_process.terminate();
        return m_process.waitForFinished(10000) && m_process.exitStatus() == QProcess::NormalExit &&
               m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
    QString m_output;
    QString m_address;
};

}  // namespace

class TestServerSessions : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    std::unique_ptr<TemporaryStore> m_store;
    std::unique_ptr<Server> m_server;
    QString m_runtime;  // the workstation's runtime folder, where sessions are kept

    QProcessEnvironment environment() const {
        QProcessEnvironment env = orb::test::HostEnvironment(m_folder.filePath(u"settings"_s));
        env.insert(u"XDG_RUNTIME_DIR"_s, m_runtime);
        return env;
    }

    // orb-usermgr on the store itself, as the server's administrator.
    HostRun local(const QStringList& arguments, const QByteArray& input = {}) {
        return orb::test::RunHost(kProgram,
                                  QStringList{u"--store"_s, m_store->location()} + arguments, input,
                                  environment());
    }

    // orb-usermgr on a workstation, through the server.
    HostRun remote(const QStringList& arguments, const QByteArray& input = {},
                   const QStringList& connection = {}) {
        const QStringList reach =
            connection.isEmpty() ? QStringList{u"--server"_s, m_server->address()} : connection;
        return orb::test::RunHost(kProgram, reach + arguments, input, environment());
    }

    QJsonArray auditRecords(const QString& action) {
        const HostRun audit = local({u"audit"_s, u"--json"_s});
        QJsonArray matching;
        for (const QJsonValue record : QJsonDocument::fromJson(audit.out.toUtf8()).array()) {
            if (record[u"FAction"_s].toString() == action) {
                matching.append(record);
            }
        }
        return matching;
    }

    void startServer(const QStringList& extra = {}) {
        m_server = std::make_unique<Server>(
            m_store->location(),
            QStringList{u"--listen"_s, u"unix:"_s + m_folder.filePath(u"s.sock"_s)} + extra,
            environment());
        QVERIFY2(!m_server->address().isEmpty(), qPrintable(m_server->errors()));
    }

    // On loopback, with TLS and the certificate the test's CA signed; on a port of its own
    // unless given one.
    std::unique_ptr<Server> tlsServer(const QString& address = u"127.0.0.1:0"_s) {
        return std::make_unique<Server>(
            m_store->location(),
            QStringList{u"--listen"_s, address, u"--tls-cert"_s, m_folder.filePath(u"server.pem"_s),
                        u"--tls-key"_s, m_folder.filePath(u"server.key"_s)},
            environment());
    }
    void startTlsServer() {
        m_server = tlsServer();
        QVERIFY2(!m_server->address().isEmpty(), qPrintable(m_server->errors()));
    }

    QString keptToken() {
        const QString folder = m_runtime + u"/orb-usermgr"_s;
        QFile file(folder + u"/"_s + QDir(folder).entryList(QDir::Files).value(0));
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QJsonDocument::fromJson(file.readAll())[u"token"_s].toString();
    }

private slots:
    void initTestCase() {
        ORB_REQUIRE_TEST_ENGINE();
        QVERIFY(orb::test::RegisterHost(kProgram, m_folder.filePath(u"settings"_s)));
        QVERIFY(makeCertificates(m_folder.path()));
    }

    void init() {
        m_store = std::make_unique<TemporaryStore>();
        m_runtime =
            m_folder.filePath(u"run-"_s + QString::number(QRandomGenerator::global()->generate()));
        QVERIFY(QDir().mkpath(m_runtime));
        QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(local({u"set-user"_s, u"admin"_s, u"--password-stdin"_s}, "secret\n").status, 0);
        QCOMPARE(local({u"add-user"_s, u"manager"_s, u"--password-stdin"_s}, "m-pass\n").status, 0);
        QCOMPARE(
            local({u"grant"_s, u"manager"_s, u"--object"_s, u"1"_s, u"--mask"_s, u"128"_s}).status,
            0);
        QCOMPARE(local({u"add-user"_s, u"clerk"_s, u"--password-stdin"_s}, "c-pass\n").status, 0);
        startServer();
    }

    void cleanup() {
        m_server.reset();
        m_store.reset();
    }

    // Signed in, the workstation's commands act for the session's user, who is what the audit
    // trail names along with the workstation's address as the server saw it; the session is
    // kept in a file only its owner can read.
    void commandsActForTheSignedInUser() {
        const HostRun signIn = remote({u"sign-in"_s, u"manager"_s}, "m-pass\n");
        QCOMPARE(signIn.status, 0);
        QVERIFY2(signIn.out.contains(u"as manager"_s), qPrintable(signIn.out));
        const QStringList kept = QDir(m_runtime + u"/orb-usermgr"_s).entryList(QDir::Files);
        QCOMPARE(kept.size(), 1);
        struct stat file {};
        QCOMPARE(::stat(qPrintable(m_runtime + u"/orb-usermgr/"_s + kept.first()), &file), 0);
        QCOMPARE(file.st_mode & 0777, 0600u);

        QCOMPARE(remote({u"users"_s}).out, local({u"users"_s}).out);
        QCOMPARE(remote({u"add-user"_s, u"dora"_s, u"--empty-password"_s}).status, 0);
        const QJsonArray added = auditRecords(u"add-user"_s);
        const QJsonObject record = added.last().toObject();
        QCOMPARE(record[u"FUserName"_s].toString(), u"dora"_s);
        QCOMPARE(record[u"FOperatorName"_s].toString(), u"manager"_s);
        QCOMPARE(record[u"FHost"_s].toString(), u"unix:"_s);
        QCOMPARE(auditRecords(u"sign-in"_s).size(), 1);

        // The session's user decides, not the workstation: the administrator stays above him.
        const HostRun refused = remote({u"set-user"_s, u"admin"_s, u"--description"_s, u"x"_s});
        QVERIFY(refused.status != 0);
        QVERIFY2(refused.err.contains(u"Only the system administrator"_s), qPrintable(refused.err));
    }

    // What a workstation is refused, each with a line that says why, and the store unchanged.
    void refusals_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("says");
        QTest::newRow("no session") << QStringList{u"users"_s} << QByteArray()
                                    << u"Not logged in to the user management server"_s;
        QTest::newRow("a wrong password")
            << QStringList{u"sign-in"_s, u"manager"_s} << QByteArray("guess\n")
            << u"The user name or the password is wrong; not logged in"_s;
        QTest::newRow("a name nobody has")
            << QStringList{u"sign-in"_s, u"nobody"_s} << QByteArray("m-pass\n")
            << u"The user name or the password is wrong; not logged in"_s;
        QTest::newRow("a user without a right over users")
            << QStringList{u"sign-in"_s, u"clerk"_s} << QByteArray("c-pass\n")
            << u"The operator lacks the Maintain Users permission"_s;
        QTest::newRow("the operator named by the workstation")
            << QStringList{u"--user"_s, u"1"_s, u"users"_s} << QByteArray()
            << u"against a server the operator is the user signed in"_s;
        QTest::newRow("a copy of the store, not served")
            << QStringList{u"copy-store"_s, u"--to"_s, u"copy.sqlite"_s} << QByteArray()
            << u"not through a server"_s;
    }
    void refusals() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(QString, says);
        const QString before = local({u"users"_s, u"--json"_s}).out;
        const HostRun refused = remote(arguments, input);
        QVERIFY(refused.status != 0);
        QVERIFY2(refused.err.contains(says), qPrintable(refused.err));
        QCOMPARE(local({u"users"_s, u"--json"_s}).out, before);
        QVERIFY(QDir(m_runtime + u"/orb-usermgr"_s).entryList(QDir::Files).isEmpty());
    }

    // The trail is read through the server for the session's operator, with the same
    // filters, records and refusals as on the store itself.
    void theAuditTrailIsReadThroughTheServer() {
        QCOMPARE(remote({u"sign-in"_s, u"manager"_s}, "m-pass\n").status, 0);
        const HostRun refused = remote({u"audit"_s});
        QVERIFY(refused.status != 0);
        QVERIFY2(refused.err.contains(u"The operator lacks the Authorize Users permission"_s),
                 qPrintable(refused.err));

        QCOMPARE(remote({u"sign-in"_s, u"admin"_s}, "secret\n").status, 0);
        for (const QStringList& filter :
             {QStringList{}, QStringList{u"--target"_s, u"manager"_s},
              QStringList{u"--operator"_s, u"admin"_s, u"--since"_s, u"2026-01-01"_s}}) {
            const HostRun served = remote(QStringList{u"audit"_s, u"--json"_s} + filter);
            QVERIFY2(served.status == 0, qPrintable(served.err));
            const HostRun direct = local(QStringList{u"audit"_s, u"--json"_s} + filter);
            QVERIFY(!QJsonDocument::fromJson(served.out.toUtf8()).array().isEmpty());
            QCOMPARE(served.out, direct.out);
        }
    }

    // A backup asked for through the server is made on the server's machine, in the folder its
    // administrator gave it, under a plain name, for an operator who may authorize users.
    void backupsAreMadeInTheServersFolder() {
        QCOMPARE(remote({u"sign-in"_s, u"admin"_s}, "secret\n").status, 0);
        HostRun refused = remote({u"backup"_s, u"nightly.sqlite"_s});
        QVERIFY(refused.status != 0);
        QVERIFY2(refused.err.contains(u"makes no backups"_s), qPrintable(refused.err));

        const QString folder = m_folder.filePath(u"backups-"_s + QFileInfo(m_runtime).fileName());
        QVERIFY(QDir().mkpath(folder));
        startServer({u"--backup-dir"_s, folder});
        QCOMPARE(remote({u"sign-in"_s, u"admin"_s}, "secret\n").status, 0);
        const HostRun made = remote({u"backup"_s, u"nightly.sqlite"_s});
        if (m_store->engine() == orb::store::Engine::Postgres) {
            QVERIFY(made.status != 0);
            QVERIFY2(made.err.contains(u"PostgreSQL database"_s), qPrintable(made.err));
            return;
        }
        QVERIFY2(made.status == 0, qPrintable(made.err));
        const QString copy = folder + u"/nightly.sqlite"_s;
        QVERIFY2(made.out.contains(copy), qPrintable(made.out));
        QCOMPARE(
            orb::test::RunHost(kProgram, {u"--store"_s, copy, u"users"_s}, {}, environment()).out,
            local({u"users"_s}).out);
        QCOMPARE(auditRecords(u"backup"_s).last()[u"FHost"_s].toString(), u"unix:"_s);

        for (const QString& name : {u"nightly.sqlite"_s, u"../escape.sqlite"_s, u".hidden"_s,
                                    u"sub/dir.sqlite"_s, QString()}) {
            refused = remote({u"backup"_s, name});
            QVERIFY2(refused.status != 0, qPrintable(name));
        }
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"nightly.sqlite"_s});
        QVERIFY(!QFile::exists(m_folder.filePath(u"escape.sqlite"_s)));

        QCOMPARE(remote({u"sign-in"_s, u"manager"_s}, "m-pass\n").status, 0);
        refused = remote({u"backup"_s, u"other.sqlite"_s});
        QVERIFY(refused.status != 0);
        QVERIFY2(refused.err.contains(u"Authorize Users"_s), qPrintable(refused.err));
    }

    // A refused sign-in is on record with the workstation's address; guessing is counted by
    // the lockout as at any other door.
    void refusedSignInsAreRecordedAndCounted() {
        for (int attempt = 0; attempt < 5; ++attempt) {
            QVERIFY(remote({u"sign-in"_s, u"manager"_s}, "guess\n").status != 0);
        }
        const QJsonArray refused = auditRecords(u"sign-in-refused"_s);
        QCOMPARE(refused.size(), 5);
        QCOMPARE(refused.first()[u"FHost"_s].toString(), u"unix:"_s);
        // Locked now: the right password is refused too, in the same words.
        const HostRun locked = remote({u"sign-in"_s, u"manager"_s}, "m-pass\n");
        QVERIFY(locked.status != 0);
        QVERIFY2(locked.err.contains(u"The user name or the password is wrong"_s),
                 qPrintable(locked.err));
    }

    // A session ends at once when its user is disabled, and when he signs out; a token the
    // server does not know (forged, or of a session that ended) gets nothing.
    void sessionsEnd() {
        QCOMPARE(remote({u"sign-in"_s, u"manager"_s}, "m-pass\n").status, 0);
        const QString kept = m_runtime + u"/orb-usermgr/"_s +
                             QDir(m_runtime + u"/orb-usermgr"_s).entryList(QDir::Files).first();
        QFile file(kept);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray session = file.readAll();
        file.close();

        QCOMPARE(remote({u"sign-out"_s}).status, 0);
        QVERIFY(!QFile::exists(kept));
        QCOMPARE(auditRecords(u"sign-out"_s).size(), 1);
        QVERIFY(file.open(QIODevice::WriteOnly));  // the ended session's token, kept back
        file.write(session);
        file.close();
        QVERIFY(remote({u"users"_s}).err.contains(u"Not logged in"_s));

        QJsonObject forged = QJsonDocument::fromJson(session).object();
        forged[u"token"_s] = u"forged-token"_s;
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(forged).toJson());
        file.close();
        QVERIFY(remote({u"users"_s}).err.contains(u"Not logged in"_s));

        QCOMPARE(remote({u"sign-in"_s, u"manager"_s}, "m-pass\n").status, 0);
        QCOMPARE(remote({u"users"_s}).status, 0);
        QCOMPARE(local({u"set-user"_s, u"manager"_s, u"--disabled"_s}).status, 0);
        const HostRun ended = remote({u"users"_s});
        QVERIFY(ended.status != 0);
        QVERIFY2(ended.err.contains(u"Not logged in"_s), qPrintable(ended.err));
        QCOMPARE(local({u"set-user"_s, u"manager"_s, u"--enabled"_s}).status, 0);
        QVERIFY(remote({u"users"_s}).status != 0);  // ended for good: sign in again
    }

    void anIdleSessionEnds() {
        startServer({u"--idle-timeout"_s, u"1"_s});
        QCOMPARE(remote({u"sign-in"_s, u"manager"_s}, "m-pass\n").status, 0);
        QThread::sleep(2);
        QVERIFY(remote({u"users"_s}).err.contains(u"Not logged in"_s));
    }

    // Over the network the server speaks TLS only; a workstation trusts the CA it is given,
    // and the audit trail names the workstation by its address.
    void tls_data() {
        QTest::addColumn<QString>("ca");  // empty: the system's CAs
        QTest::addColumn<bool>("reached");
        QTest::newRow("the CA that signed it") << u"ca.pem"_s << true;
        QTest::newRow("another CA") << u"rogue.pem"_s << false;
        QTest::newRow("the system's CAs") << QString() << false;
    }
    void tls() {
        QFETCH(QString, ca);
        QFETCH(bool, reached);
        startTlsServer();
        QVERIFY(!m_server->address().isEmpty());
        QStringList connection{u"--server"_s, m_server->address()};
        if (!ca.isEmpty()) {
            connection << u"--server-ca"_s << m_folder.filePath(ca);
        }
        const HostRun signIn = remote({u"sign-in"_s, u"manager"_s}, "m-pass\n", connection);
        QCOMPARE(signIn.status == 0, reached);
        if (!reached) {
            QVERIFY2(signIn.err.contains(u"cannot be reached"_s), qPrintable(signIn.err));
            return;
        }
        QCOMPARE(remote({u"add-user"_s, u"erin"_s, u"--empty-password"_s}, {}, connection).status,
                 0);
        QCOMPARE(auditRecords(u"add-user"_s).last()[u"FHost"_s].toString(), u"ipv4:127.0.0.1"_s);
    }

    // A client that speaks plain text to the TLS port gets nothing; the server goes on.
    void aPlainTextClientIsNotServedOverTheNetwork() {
        startTlsServer();
        QVERIFY(!m_server->address().isEmpty());
        const auto plain = grpc::CreateChannel(m_server->address().toStdString(),
                                               grpc::InsecureChannelCredentials());
        grpc::ClientContext context;
        context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(5));
        orb::usermgr::v1::SignInRequest request;
        request.set_name("manager");
        request.set_password("m-pass");
        orb::usermgr::v1::SignInReply reply;
        const grpc::Status status =
            orb::usermgr::v1::Session::NewStub(plain)->SignIn(&context, request, &reply);
        QVERIFY(!status.ok());
        QVERIFY(reply.token().empty());
        QCOMPARE(remote({u"sign-in"_s, u"manager"_s}, "m-pass\n",
                        {u"--server"_s, m_server->address(), u"--server-ca"_s,
                         m_folder.filePath(u"ca.pem"_s)})
                     .status,
                 0);
    }

    void aPlainNetworkAddressIsRefused() {
        const HostRun refused = orb::test::RunHost(
            kProgram,
            {u"serve"_s, u"--store"_s, m_store->location(), u"--listen"_s, u"127.0.0.1:0"_s}, {},
            environment());
        QCOMPARE(refused.status, 2);
        QVERIFY2(refused.err.contains(u"TLS only"_s), qPrintable(refused.err));
    }

    // Servers keep nothing of their own: a workstation given two servers of one store (by name
    // and by number) signs in once and goes on through whichever still runs, the session begun
    // at either. The store holds the session by its token's hash only, so reading the table
    // gives nobody a session.
    void anyServerOfTheStoreServesTheSession() {
        std::unique_ptr<Server> first = tlsServer();
        const std::unique_ptr<Server> second = tlsServer();
        QVERIFY(!first->address().isEmpty() && !second->address().isEmpty());
        const QString byName = QString(first->address()).replace(u"127.0.0.1"_s, u"localhost"_s);
        const QStringList both{u"--server"_s, byName + u","_s + second->address(), u"--server-ca"_s,
                               m_folder.filePath(u"ca.pem"_s)};
        const HostRun signIn = remote({u"sign-in"_s, u"manager"_s}, "m-pass\n", both);
        QVERIFY2(signIn.status == 0, qPrintable(signIn.err));
        const QString expected = local({u"users"_s}).out;

        const QString firstAddress = first->address();
        first->kill();
        HostRun listed = remote({u"users"_s}, {}, both);
        QVERIFY2(listed.status == 0, qPrintable(listed.err));
        QCOMPARE(listed.out, expected);

        first = tlsServer(firstAddress);
        QVERIFY2(!first->address().isEmpty(), qPrintable(first->errors()));
        second->kill();
        listed = remote({u"users"_s}, {}, both);
        QVERIFY2(listed.status == 0, qPrintable(listed.err));
        QCOMPARE(listed.out, expected);

        const QString token = keptToken();
        QVERIFY(!token.isEmpty());
        const auto stored = m_store->inspect()->prepare(u"SELECT FTokenHash FROM sessions"_s);
        QVERIFY(stored->step());
        QCOMPARE(stored->text(0),
                 QString::fromLatin1(
                     QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex()));
        QVERIFY(!stored->step());
    }

    // A change whose answer does not come in time may still be made after the workstation gave
    // up (here the server waits for the store's write lock, which another program holds): it
    // is never reported as done, nor as refused. A server that hangs before the change is sent
    // is only unreachable.
    void aChangeWithoutAnAnswerIsOfUnknownOutcome() {
        const QStringList connection{u"--server"_s, m_server->address(), u"--server-timeout"_s,
                                     u"2"_s};
        QCOMPARE(remote({u"sign-in"_s, u"manager"_s}, "m-pass\n", connection).status, 0);
        {
            const auto holder = m_store->inspect();
            orb::store::Transaction locked(*holder, orb::store::TransactionKind::Write);
            const HostRun change =
                remote({u"add-user"_s, u"late"_s, u"--empty-password"_s}, {}, connection);
            QVERIFY(change.status != 0);
            QVERIFY2(change.err.contains(u"cannot be known whether the change was saved"_s),
                     qPrintable(change.err));
        }
        m_server->pause();
        const HostRun hung =
            remote({u"add-user"_s, u"later"_s, u"--empty-password"_s}, {}, connection);
        m_server->resume();
        QVERIFY(hung.status != 0);
        QVERIFY2(hung.err.contains(u"cannot be reached or did not answer"_s), qPrintable(hung.err));
        QCOMPARE(remote({u"users"_s}, {}, connection).status, 0);
    }

    void sigtermStopsTheServerCleanly() {
        QCOMPARE(remote({u"sign-in"_s, u"manager"_s}, "m-pass\n").status, 0);
        QVERIFY(m_server->stop());
        QVERIFY(remote({u"users"_s}).err.contains(u"cannot be reached"_s));
    }
};

QTEST_MAIN(TestServerSessions)
#include "tst_server_sessions.moc"
