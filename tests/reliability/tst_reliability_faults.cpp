// Faults from outside the program: a workstation killed while it writes, a store on a medium
// that takes no writes or has no room left, a server that drops its connections or goes away.
// Each must give a clear error naming the store, and leave the store sound when opened again.

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>
#include <QUrlQuery>

#include "reliability_support.h"
#include "store/open_connection.h"
#include "store/store_codes.h"
#include "store_test_support.h"
#include "text/password_encoding.h"

using namespace Qt::Literals::StringLiterals;
using orb::Variant;
using orb::store::StoreError;
using orb::test::DriverProcess;
using orb::test::ErrorOf;
using orb::test::TemporaryStore;

namespace {

int16_t newUser(orb::UserService& users, const QString& name, const QString& description = {}) {
    orb::NamedValuesPtr values = orb::test::MakeNamedValues(orb::test::With(
        orb::test::NewUserFields(u"'"_s + name + u"'"_s, orb::EncodePassword(u"pw"_s)),
        u"FDescription"_s, u"'"_s + description + u"'"_s));
    return orb::CInt(users.NewUser(values));
}

QList<Variant> userNames(orb::UserService& users) {
    int32_t all = 0;
    QString noName;
    return orb::test::ReadColumn(users.GetUsers(all, noName), u"FName"_s);
}

int64_t countOf(orb::store::Connection& connection, QStringView sql) {
    const auto statement = connection.prepare(sql);
    return statement->step() ? statement->integer(0) : -1;
}

// A small file system of its own in a folder, gone with the object. Mounting needs root (and a
// system that lets it); without, the reason is kept for the test to skip with.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const QString& size) {
        if (!m_folder.isValid()) {
            m_refusal = u"no temporary folder"_s;
        } else if (::geteuid() != 0) {
            m_refusal = u"mounting a small file system needs root"_s;
        } else if (::mount("tmpfs", QFile::encodeName(m_folder.path()).constData(), "tmpfs",
                           MS_NOSUID | MS_NODEV,
                           (u"size="_s + size + u",mode=0777"_s).toLatin1().constData()) != 0) {
            m_refusal = u"the system refused to mount a tmpfs: %1"_s.arg(
                QString::fromLocal8Bit(std::strerror(errno)));
        } else {
            m_mounted = true;
        }
    }
    ~SmallFileSystem() {
        if (m_mounted) {
            ::umount2(QFile::encodeName(m_folder.path()).constData(), MNT_DETACH);
        }
    }

    const std::optional<QString>& refusal() const { return m_refusal; }
    QString path() const { return m_folder.path(); }
    bool makeReadOnly() {
        return ::mount(nullptr, QFile::encodeName(m_folder.path()).constData(), nullptr,
                       MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
    std::optional<QString> m_refusal;
};

orb::store::StoreOptions optionsAt(const QString& location) {
    orb::store::StoreOptions options;
    options.location = location;
    options.hashLimits = orb::store::HashLimits::minimum();
    return options;
}

// The test server's socket path, when it is reached through a unix socket.
std::optional<QString> serverSocket() {
    const QUrl url(qEnvironmentVariable("ORB_TEST_POSTGRES_URL"));
    const QUrlQuery query(url);
    const QString host =
        query.hasQueryItem(u"host"_s) ? query.queryItemValue(u"host"_s) : url.host();
    if (!host.startsWith(u'/')) {
        return std::nullopt;
    }
    const QString port = query.hasQueryItem(u"port"_s) ? query.queryItemValue(u"port"_s)
                                                       : QString::number(url.port(5432));
    return host + u"/.s.PGSQL."_s + port;
}

// A PostgreSQL tablespace in a folder, made for the server's own user (the owner of its socket)
// and dropped with the object, once the tables in it are gone.
class Tablespace {
public:
    Tablespace(const QString& folder, const QString& serverSocket)
        : m_name(u"orb_test_space_%1"_s.arg(::getpid())) {
        struct stat owner {};
        if (!QDir().mkpath(folder) ||
            ::stat(QFile::encodeName(serverSocket).constData(), &owner) != 0 ||
            ::chown(QFile::encodeName(folder).constData(), owner.st_uid, owner.st_gid) != 0) {
            m_error = u"cannot give %1 to the server's user"_s.arg(folder);
            return;
        }
        if (const auto failure = ErrorOf([&] {
                orb::test::AdministerTestServer(
                    u"CREATE TABLESPACE %1 LOCATION '%2'"_s.arg(m_name, folder));
            })) {
            m_error = failure->description();
            return;
        }
        m_created = true;
    }
    ~Tablespace() {
        if (m_created) {
            ErrorOf([&] { orb::test::AdministerTestServer(u"DROP TABLESPACE "_s + m_name); });
        }
    }

    const QString& name() const { return m_name; }
    const QString& error() const { return m_error; }

private:
    QString m_name;
    QString m_error;
    bool m_created = false;
};

}  // namespace

class TestReliabilityFaults : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ORB_REQUIRE_TEST_ENGINE(); }
    void aWriterKilledInsideItsTransactionLeavesNoTrace();
    void aWorkstationKilledBetweenCallsKeepsEveryAnsweredChange();
    void aReadOnlyMediumIsReadButRefusesEveryChange();
    void aReadOnlyMediumShowsChangesStillInAnotherHostsLog();
    void aFullDiskRefusesTheChangeAndKeepsTheStoreSound();
    void aConnectionTheServerDroppedIsMadeAgainAtTheNextCall();
    void aServerThatGoesAwayIsReportedUntilItIsBack();
    void aProcessHoldsOneConnection();
    void aConnectionLostInCommitIsNoSuccess();
};

void TestReliabilityFaults::aWriterKilledInsideItsTransactionLeavesNoTrace() {
    TemporaryStore store;
    QCOMPARE(newUser(*store.users(), u"kept"_s), int16_t(0));
    const auto before = userNames(*store.users());

    DriverProcess writer({u"hold"_s, store.location(), u"3000"_s});
    QVERIFY2(writer.waitForLine(u"holding"_s, QDeadlineTimer(std::chrono::minutes(2))),
             qPrintable(writer.errors()));
    if (store.engine() == orb::store::Engine::Sqlite) {
        // The transaction is larger than SQLite's page cache: it already reached the log file.
        QVERIFY(QFileInfo(store.path() + u"-wal"_s).size() > 1'000'000);
    }
    writer.kill();
    QVERIFY(!writer.endedNormally());

    // Opened again: nothing of the transaction, nothing broken, and the write lock is free.
    orb::store::StoreOptions options = store.options();
    options.busyTimeout = std::chrono::milliseconds(1000);
    orb::store::cUser users(options);
    users.BindOperator(orb::kAdministratorId);
    QCOMPARE(userNames(users), before);
    const auto inspect = store.inspect();
    QCOMPARE(orb::test::ConsistencyProblems(*inspect), QStringList());
    QCOMPARE(countOf(*inspect, u"SELECT count(*) FROM grants"), 0);
    QCOMPARE(newUser(users, u"after"_s), int16_t(0));
    QCOMPARE(userNames(users).size(), before.size() + 1);
}

void TestReliabilityFaults::aWorkstationKilledBetweenCallsKeepsEveryAnsweredChange() {
    TemporaryStore store;
    store.users();
    DriverProcess adder({u"add"_s, store.location(), u"k-"_s, u"100000"_s});
    QVERIFY2(adder.waitForLines(40, QDeadlineTimer(std::chrono::minutes(2))),
             qPrintable(adder.errors()));
    adder.kill();

    QSet<QString> answered;
    for (const QString& line : adder.lines()) {
        const QStringList parts = line.split(u'\t');
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts.at(1), u"0"_s);
        answered.insert(parts.at(0));
    }
    QSet<QString> stored;
    for (const Variant& name : userNames(*store.users())) {
        if (orb::CStr(name).startsWith(u"k-"_s)) {
            stored.insert(orb::CStr(name));
        }
    }
    // Every change it was told of is there; at most the one under way when it died is too.
    QVERIFY(stored.contains(answered));
    const QSet<QString> extra = stored - answered;
    QVERIFY2(extra.isEmpty() || extra == QSet<QString>{u"k-%1"_s.arg(answered.size())},
             qPrintable(QStringList(extra.begin(), extra.end()).join(u", "_s)));
    QCOMPARE(orb::test::ConsistencyProblems(*store.inspect()), QStringList());
}

void TestReliabilityFaults::aReadOnlyMediumIsReadButRefusesEveryChange() {
    if (orb::test::TestEngine() != orb::store::Engine::Sqlite) {
        QSKIP(
            "a PostgreSQL store's medium is the server's; its read-only sessions are tested "
            "in tst_store_failures");
    }
    SmallFileSystem medium(u"4m"_s);
    if (medium.refusal()) {
        QSKIP(qPrintable(*medium.refusal()));
    }
    const QString location = medium.path() + u"/users.sqlite"_s;
    {
        orb::store::cUser users(optionsAt(location));
        users.BindOperator(orb::kAdministratorId);
        QCOMPARE(newUser(users, u"bert"_s), int16_t(0));
    }
    QVERIFY(medium.makeReadOnly());

    orb::store::cUser users(optionsAt(location));
    users.BindOperator(orb::kAdministratorId);
    QCOMPARE(userNames(users), (QList<Variant>{u"admin"_s, u"bert"_s}));
    QString bert = u"bert"_s;
    int32_t none = 0;
    int32_t bertId = orb::CLng(users.GetUsers(none, bert)->fields(u"FUserID"_s));
    const std::initializer_list<std::pair<const char*, std::function<void()>>> changes{
        {"NewUser", [&] { newUser(users, u"carl"_s); }},
        {"UpdateUser",
         [&] {
             orb::NamedValuesPtr values = orb::test::MakeNamedValues(
                 {{u"FUserID"_s, bertId}, {u"FDescription"_s, u"'x'"_s}});
             users.UpdateUser(values);
         }},
        {"DeleteUser", [&] { users.DeleteUser(bertId); }},
        {"SaveUserPurview", [&] {
             orb::NamedValuesPtr values =
                 orb::test::MakeNamedValues({{u"FUserID"_s, bertId},
                                             {u"FObjectID"_s, u"1"_s},
                                             {u"FAccessMask"_s, int32_t(1)}});
             users.SaveUserPurview(values);
         }}};
    for (const auto& [member, change] : changes) {
        const auto error = ErrorOf(change);
        QVERIFY2(error, member);
        QCOMPARE(error->number(), int(StoreError::ReadOnly));
        QVERIFY2(error->description().contains(location), qPrintable(error->description()));
    }
    QCOMPARE(userNames(users), (QList<Variant>{u"admin"_s, u"bert"_s}));
    const auto inspect = orb::store::OpenConnection(location, {.create = false, .shared = false});
    QCOMPARE(orb::test::ConsistencyProblems(*inspect), QStringList());
}

// Another workstation committed changes that are still in its -wal file when the store is
// read from a read-only mount: the reader sees them (a revoked password no longer opens, a
// disabled user shows disabled), as it would with write access.
void TestReliabilityFaults::aReadOnlyMediumShowsChangesStillInAnotherHostsLog() {
    if (orb::test::TestEngine() != orb::store::Engine::Sqlite) {
        QSKIP("a PostgreSQL store has no files of its own here");
    }
    SmallFileSystem medium(u"4m"_s);
    if (medium.refusal()) {
        QSKIP(qPrintable(*medium.refusal()));
    }
    QTemporaryDir elsewhere;
    const QString source = elsewhere.filePath(u"users.sqlite"_s);
    const QString location = medium.path() + u"/users.sqlite"_s;
    {
        orb::store::cUser writer(optionsAt(source));
        writer.BindOperator(orb::kAdministratorId);
        QCOMPARE(newUser(writer, u"bert"_s), int16_t(0));
        orb::NamedValuesPtr disable =
            orb::test::MakeNamedValues({{u"FUserID"_s, int32_t(2)}, {u"FForbidden"_s, int16_t(1)}});
        QCOMPARE(orb::CInt(writer.UpdateUser(disable)), int16_t(0));
        // The writer is still open: its committed changes are in its log, not in the file.
        QVERIFY(QFileInfo(source + u"-wal"_s).size() > 0);
        for (const QString& suffix : {u""_s, u"-wal"_s, u"-shm"_s}) {
            QVERIFY(QFile::copy(source + suffix, location + suffix));
        }
    }
    QVERIFY(medium.makeReadOnly());

    orb::store::cUser reader(optionsAt(location));
    reader.BindOperator(orb::kAdministratorId);
    QCOMPARE(userNames(reader), (QList<Variant>{u"admin"_s, u"bert"_s}));
    int32_t bert = 2;
    QCOMPARE(reader.GetUsers(bert)->fields(u"FForbidden"_s), Variant(int32_t(1)));
    QString name = u"bert"_s;
    QString form = orb::EncodePassword(u"pw"_s);
    QCOMPARE(reader.CheckPassword(name, form), Variant(int16_t(orb::PasswordCheck::Disabled)));
    const auto error = ErrorOf([&] { newUser(reader, u"carl"_s); });
    QVERIFY(error);
    QCOMPARE(error->number(), int(StoreError::ReadOnly));
}

void TestReliabilityFaults::aFullDiskRefusesTheChangeAndKeepsTheStoreSound() {
    // Room for a new store and a few dozen users with long descriptions, no more.
    SmallFileSystem disk(u"640k"_s);
    if (disk.refusal()) {
        QSKIP(qPrintable(*disk.refusal()));
    }
    // PostgreSQL: the store's tables go to a tablespace on the small file system, which the
    // server must be able to reach (a server on this machine) and own.
    const auto server = serverSocket();
    if (orb::test::TestEngine() == orb::store::Engine::Postgres && !server) {
        QSKIP(
            "the test server is reached over TCP, maybe on another machine; its disk cannot "
            "be made small from here");
    }
    std::optional<Tablespace> tablespace;
    std::optional<TemporaryStore> store;
    QString location = disk.path() + u"/users.sqlite"_s;
    if (orb::test::TestEngine() == orb::store::Engine::Postgres) {
        tablespace.emplace(disk.path() + u"/tablespace"_s, *server);
        QVERIFY2(tablespace->error().isEmpty(), qPrintable(tablespace->error()));
        store.emplace();
        location = store->locationWith(u"-cdefault_tablespace="_s + tablespace->name());
    }

    // Letters at random: nothing an engine could compress away.
    const auto description = [] {
        QString text(8000, Qt::Uninitialized);
        for (QChar& c : text) {
            c = QChar(u'a' + QRandomGenerator::global()->bounded(26));
        }
        return text;
    };
    QStringList added;
    std::optional<orb::AutomationError> error;
    {
        orb::store::cUser users(optionsAt(location));
        users.BindOperator(orb::kAdministratorId);
        for (int i = 0; i < 500 && !error; ++i) {
            const QString name = u"full-%1"_s.arg(i);
            error = ErrorOf([&] {
                if (newUser(users, name, description()) == 0) {
                    added.append(name);
                }
            });
        }
        QVERIFY2(error, "the disk never filled up");
        QCOMPARE(error->number(), int(StoreError::Full));
        QVERIFY2(error->description().contains(location), qPrintable(error->description()));
        QVERIFY(!added.isEmpty());
    }
    // Opened again: every user it said was added, and nothing of the one it refused.
    orb::store::cUser users(optionsAt(location));
    users.BindOperator(orb::kAdministratorId);
    QStringList stored;
    for (const Variant& name : userNames(users)) {
        stored.append(orb::CStr(name));
    }
    QCOMPARE(stored, QStringList{u"admin"_s} + added);
    const auto inspect = orb::store::OpenConnection(location, {.create = false, .shared = false});
    QCOMPARE(orb::test::ConsistencyProblems(*inspect), QStringList());
}

void TestReliabilityFaults::aConnectionTheServerDroppedIsMadeAgainAtTheNextCall() {
    if (orb::test::TestEngine() != orb::store::Engine::Postgres) {
        QSKIP("an SQLite file has no server to drop the connection");
    }
    TemporaryStore store;
    const auto users = store.users();
    QCOMPARE(newUser(*users, u"before"_s), int16_t(0));

    // As a server restart or an administrator does: the server ends the session, the one
    // connection the process holds for changes and lists alike.
    const auto administrator = store.inspect();
    QCOMPARE(countOf(*administrator,
                     u"SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity"
                     u" WHERE application_name = current_setting('application_name')"
                     u" AND pid <> pg_backend_pid()"),
             1);

    QCOMPARE(userNames(*users), (QList<Variant>{u"admin"_s, u"before"_s}));
    // Made again for the list.
    QCOMPARE(countOf(*administrator,
                     u"SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity"
                     u" WHERE application_name = current_setting('application_name')"
                     u" AND pid <> pg_backend_pid()"),
             1);
    QCOMPARE(newUser(*users, u"after"_s), int16_t(0));
    QCOMPARE(userNames(*users), (QList<Variant>{u"admin"_s, u"before"_s, u"after"_s}));
    QCOMPARE(orb::test::ConsistencyProblems(*administrator), QStringList());
}

// Both services, a list open while a change is made and the host's own reads, as a window and
// its dialogs use them: one server connection for all of it.
void TestReliabilityFaults::aProcessHoldsOneConnection() {
    if (orb::test::TestEngine() != orb::store::Engine::Postgres) {
        QSKIP("an SQLite file has no server connections");
    }
    TemporaryStore store;
    const auto users = store.users();
    const auto objects = store.objects();
    QCOMPARE(newUser(*users, u"first"_s), int16_t(0));
    const auto reader = orb::store::OpenConnection(store.location(), {.streamRows = true});
    int32_t all = 0;
    QString none;
    const auto list = users->GetUsers(all, none);  // left open across the change
    QCOMPARE(newUser(*users, u"second"_s), int16_t(0));
    const auto catalogue = objects->GetObjects();
    QVERIFY(!catalogue->isEOF());
    QCOMPARE(countOf(*reader, u"SELECT count(*) FROM audit"), 2);
    QStringList listed;
    for (; !list->isEOF(); list->movenext()) {
        listed << orb::CStr(list->fields(u"FName"_s));
    }
    QCOMPARE(listed, (QStringList{u"admin"_s, u"first"_s}));
    const auto administrator = store.inspect();
    QCOMPARE(countOf(*administrator,
                     u"SELECT count(*) FROM pg_stat_activity"
                     u" WHERE application_name = current_setting('application_name')"
                     u" AND pid <> pg_backend_pid()"),
             1);
}

// The server goes away while COMMIT is on its way: whether the change was kept cannot be
// known, and the caller is told exactly that, never that it was saved.
void TestReliabilityFaults::aConnectionLostInCommitIsNoSuccess() {
    if (orb::test::TestEngine() != orb::store::Engine::Postgres) {
        QSKIP("an SQLite file has no connection to lose");
    }
    TemporaryStore store;
    store.users();
    const auto workstation = store.inspect();
    const auto administrator = store.inspect();
    const int64_t pid = countOf(*workstation, u"SELECT pg_backend_pid()");
    orb::store::Transaction change(*workstation, orb::store::TransactionKind::Write);
    workstation->execute(u"UPDATE users SET FDescription = 'changed' WHERE FUserID = 1");
    QCOMPARE(countOf(*administrator, u"SELECT count(pg_terminate_backend(%1))"_s.arg(pid)), 1);
    const auto error = orb::test::ErrorOf([&] { change.commit(); });
    QVERIFY(error);
    QCOMPARE(error->number(), int(StoreError::OutcomeUnknown));
    QVERIFY2(error->description().contains(u"无法确定更改是否已保存"_s),
             qPrintable(error->description()));
    // The next call on the same connection is made on a new one.
    QCOMPARE(countOf(*workstation, u"SELECT count(*) FROM users"), 1);
}

void TestReliabilityFaults::aServerThatGoesAwayIsReportedUntilItIsBack() {
    if (orb::test::TestEngine() != orb::store::Engine::Postgres) {
        QSKIP("an SQLite file has no server to go away");
    }
    const auto server = serverSocket();
    if (!server) {
        QSKIP("the test server is reached over TCP; this test stands in front of a unix socket");
    }
    TemporaryStore store;
    store.users();
    QTemporaryDir proxyFolder;
    QVERIFY(proxyFolder.isValid());
    orb::test::SocketProxy proxy(proxyFolder.path() + u'/' + QFileInfo(*server).fileName(),
                                 *server);
    QVERIFY(proxy.start());
    const QString host =
        QUrlQuery(QUrl(qEnvironmentVariable("ORB_TEST_POSTGRES_URL"))).queryItemValue(u"host"_s);
    QString location = store.location();
    location.replace(u"host="_s + host, u"host="_s + proxyFolder.path());
    orb::store::StoreOptions options = store.options();
    options.location = location;
    orb::store::cUser users(options);
    users.BindOperator(orb::kAdministratorId);
    QCOMPARE(newUser(users, u"before"_s), int16_t(0));

    proxy.stop();
    for (const auto& call : std::initializer_list<std::function<void()>>{
             [&] { newUser(users, u"lost"_s); }, [&] { userNames(users); }}) {
        const auto error = ErrorOf(call);
        QVERIFY(error);
        QCOMPARE(error->number(), int(StoreError::ConnectionLost));
        QVERIFY2(error->description().contains(location), qPrintable(error->description()));
    }

    QVERIFY(proxy.start());
    QCOMPARE(newUser(users, u"after"_s), int16_t(0));
    QCOMPARE(userNames(users), (QList<Variant>{u"admin"_s, u"before"_s, u"after"_s}));
    QCOMPARE(orb::test::ConsistencyProblems(*store.inspect()), QStringList());
}

QTEST_GUILESS_MAIN(TestReliabilityFaults)
#include "tst_reliability_faults.moc"
