/*
 * Checks each way a store can fail to open or to serve, and what it does then: unreachable or
 * unusable locations, a damaged file, a read-only connection, a held write lock, a store newer or
 * older than the program's schema, an upgrade that fails part way, an SQLite file made by another
 * program, and the permissions of a new store's files. Almost every test checks both the
 * StoreError number and that the error's description names the store's location or path, and most
 * also check that the store's contents, schema version and side files stay unchanged. Tests that
 * depend on store files skip on PostgreSQL, and the data rows differ by engine.
 */
#include <array>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QUrl>

#include "store/schema.h"
#include "store/store_codes.h"
#include "store_test_support.h"
#include "text/password_encoding.h"

using namespace Qt::Literals::StringLiterals;
using orb::Variant;
using orb::store::StoreError;
using orb::test::ErrorOf;
using orb::test::MakeNamedValues;
using orb::test::NewUserFields;
using orb::test::RawColumn;
using orb::test::TemporaryStore;

namespace {

// Says what the data row sets up in the temporary folder before the open: nothing, a plain file
// where a folder is expected, or a file of junk bytes.
enum class Preparation { Nothing, PlainFile, Garbage };

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as an empty array, so a missing file and an empty one
    // compare the same.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // On failure QVERIFY and QCOMPARE return from this helper only; the failure is still recorded
    // and the calling test goes on.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

int16_t newUser(orb::UserService& users, const QString& quotedName) {
    orb::NamedValuesPtr values =
        MakeNamedValues(NewUserFields(quotedName, orb::EncodePassword(u"pw"_s)));
    return orb::CInt(users.NewUser(values));
}

QList<Variant> userNames(orb::UserService& users) {
    int32_t all = 0;
    QString noName;
    return orb::test::ReadColumn(users.GetUsers(all, noName), u"FName"_s);
}

int schemaVersionOf(const TemporaryStore& store) { return store.inspect()->schemaVersion(); }

// A later layout than the program's: one more table and one more column.
constexpr std::array<QStringView, 2> kVersion2{
    QStringView(u"CREATE TABLE later_notes (FNote TEXT NOT NULL)"),
    QStringView(u"ALTER TABLE users ADD COLUMN FNote TEXT NOT NULL DEFAULT ''")};
// A later layout whose second statement fails.
constexpr std::array<QStringView, 2> kBrokenVersion2{
    QStringView(u"CREATE TABLE later_notes (FNote TEXT NOT NULL)"),
    QStringView(u"CREATE TABLE users (FUserID INTEGER)")};

// Copies the product's steps and appends one more step numbered one past the latest, so with a
// latest version of 3 the added step is 4; the step keeps a span over a static constexpr array,
// which lives as long as the program.
std::vector<orb::store::SchemaStep> productSchemaAnd(std::span<const QStringView> step) {
    const auto product = orb::store::ProductSchema(orb::test::TestEngine());
    std::vector<orb::store::SchemaStep> steps(product.begin(), product.end());
    steps.push_back({orb::store::LatestVersion(product) + 1, step});
    return steps;
}

// The test database's URL with one part changed.
QString postgresUrlWith(const std::function<void(QUrl&)>& change) {
    QUrl url(qEnvironmentVariable("ORB_TEST_POSTGRES_URL"));
    // The change is applied to a parsed copy, so each row alters one part of the test server's URL
    // and keeps the rest.
    change(url);
    return url.toString();
}

}  // namespace

// Needed so QTest::addColumn and QFETCH can carry the Preparation enum.
Q_DECLARE_METATYPE(Preparation)

class TestStoreFailures : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ORB_REQUIRE_TEST_ENGINE(); }
    void storesThatCannotBeOpenedRaiseAnErrorNamingThem_data();
    void storesThatCannotBeOpenedRaiseAnErrorNamingThem();
    void aDamagedStoreRaisesCorruptAtTheFirstRead();
    void aReadOnlyStoreIsReadButRefusesEveryChange();
    void aLockedStoreRaisesBusyAfterTheWaitAndLosesNothing_data();
    void aLockedStoreRaisesBusyAfterTheWaitAndLosesNothing();
    void aNewerStoreIsRefusedAndLeftUntouched();
    void anOlderStoreServesNothingUntilUpdateDB();
    void updateDBOnACurrentStoreChangesNothing();
    void aFailedUpgradeLeavesTheStoreAsItWas();
    void anotherProgramsFileIsRefusedWithoutWritingAByte_data();
    void anotherProgramsFileIsRefusedWithoutWritingAByte();
    void aNewStoreIsOpenToItsOwnerOnly();
};

void TestStoreFailures::storesThatCannotBeOpenedRaiseAnErrorNamingThem_data() {
    QTest::addColumn<QString>("location");  // %1 stands for a fresh temporary folder
    QTest::addColumn<Preparation>("preparation");
    QTest::addColumn<int>("number");

    const int cannotOpen = int(StoreError::CannotOpen);
    // PostgreSQL rows are server and URL failures; the early return keeps the SQLite file rows
    // out.
    if (orb::test::TestEngine() == orb::store::Engine::Postgres) {
        QTest::newRow("server down")
            << orb::test::UnreachableLocation(orb::store::Engine::Postgres, u"%1"_s)
            << Preparation::Nothing << cannotOpen;
        QTest::newRow("unknown database")
            << postgresUrlWith([](QUrl& url) { url.setPath(u"/orb_no_such_database"_s); })
            << Preparation::Nothing << cannotOpen;
        QTest::newRow("unknown user")
            << postgresUrlWith([](QUrl& url) { url.setUserName(u"orb_no_such_user"_s); })
            << Preparation::Nothing << cannotOpen;
        // The bracket starts a host that is never closed, so the location cannot be parsed as a
        // URI at all.
        QTest::newRow("not a URI")
            << u"postgresql://[orb/orbtest"_s << Preparation::Nothing << cannotOpen;
        return;
    }
    QTest::newRow("folder missing")
        << u"%1/missing/users.sqlite"_s << Preparation::Nothing << cannotOpen;
    QTest::newRow("folder is a file")
        << u"%1/plain/users.sqlite"_s << Preparation::PlainFile << cannotOpen;
    // The location is the temporary folder itself, which exists but is not a file.
    QTest::newRow("location is a folder") << u"%1"_s << Preparation::Nothing << cannotOpen;
    // Permissions do not stop root, which the tests may run as; /proc takes no new files
    // from anybody.
    QTest::newRow("folder nobody may write")
        << u"/proc/orb-usermgr-users.sqlite"_s << Preparation::Nothing << cannotOpen;
    // The mode=ro query string opens the file read-only, and a read-only open cannot create a
    // missing file.
    QTest::newRow("read-only and missing")
        << u"file:%1/users.sqlite?mode=ro"_s << Preparation::Nothing << cannotOpen;
    // A file that exists but holds no database raises Corrupt rather than CannotOpen.
    QTest::newRow("garbage") << u"%1/garbage.sqlite"_s << Preparation::Garbage
                             << int(StoreError::Corrupt);
}

void TestStoreFailures::storesThatCannotBeOpenedRaiseAnErrorNamingThem() {
    QFETCH(QString, location);
    QFETCH(Preparation, preparation);
    QFETCH(int, number);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    location.replace(u"%1"_s, folder.path());
    if (preparation == Preparation::PlainFile) {
        writeFile(folder.filePath(u"plain"_s), "not a folder");
    } else if (preparation == Preparation::Garbage) {
        // 8 bytes repeated 1024 times gives 8192 bytes with no valid database header.
        writeFile(folder.filePath(u"garbage.sqlite"_s), QByteArray("garbage!").repeated(1024));
    }

    orb::store::StoreOptions options;
    options.location = location;
    options.hashLimits = orb::store::HashLimits::minimum();
    // Both service kinds must raise the same error for the same options; the error may come from
    // the constructor or from BindOperator, and ErrorOf catches it from either.
    for (const bool userService : {true, false}) {
        const auto error = ErrorOf([&] {
            if (userService) {
                orb::store::cUser users(options);
                users.BindOperator(orb::kAdministratorId);
            } else {
                orb::store::cObject objects(options);
            }
        });
        QVERIFY(error);
        QCOMPARE(error->number(), number);
        QVERIFY2(error->description().contains(location), qPrintable(error->description()));
    }
    // Nothing was left behind where nothing could be made.
    QVERIFY(!QFile::exists(folder.filePath(u"missing"_s)));
}

void TestStoreFailures::aDamagedStoreRaisesCorruptAtTheFirstRead() {
    TemporaryStore store;
    if (store.engine() != orb::store::Engine::Sqlite) {
        QSKIP("the store's files are the server's own on PostgreSQL, out of this program's reach");
    }
    QCOMPARE(newUser(*store.users(), u"'anna'"_s), int16_t(0));
    // Every connection is closed: the write-ahead log is in the file now.
    QByteArray bytes = contentsOf(store.path());
    // The SQLite header stores the page size as a big-endian 16-bit number at offset 16.
    const int pageSize = (uchar(bytes.at(16)) << 8) | uchar(bytes.at(17));
    // More than two pages are needed so that the overwritten range below lies wholly inside page
    // 2.
    QVERIFY(bytes.size() > 2 * pageSize);
    // Page 2 is the root of the first table made, the users.
    bytes.replace(pageSize, 200, QByteArray(200, '\xff'));
    writeFile(store.path(), bytes);

    // Opening the damaged store still succeeds; the damage shows up only when rows are read.
    const auto users = store.users();
    const auto error = ErrorOf([&] { userNames(*users); });
    QVERIFY(error);
    QCOMPARE(error->number(), int(StoreError::Corrupt));
    QVERIFY2(error->description().contains(store.location()), qPrintable(error->description()));
}

void TestStoreFailures::aReadOnlyStoreIsReadButRefusesEveryChange() {
    if (orb::test::Pooled()) {
        QSKIP("the read-only session is a session option, which a pooler does not pass on");
    }
    TemporaryStore store;
    QCOMPARE(newUser(*store.users(), u"'bert'"_s), int16_t(0));
    const auto before = userNames(*store.users());

    // Running as root, file permissions would not stop a write; the store is opened
    // read-only instead (a read-only medium is tried in tests/reliability).
    orb::store::StoreOptions options = store.options();
    options.location = store.readOnlyLocation();
    orb::store::cUser users(options);
    users.BindOperator(orb::kAdministratorId);
    QCOMPARE(userNames(users), before);
    QString bert = u"bert"_s;
    QString form = orb::EncodePassword(u"pw"_s);

    int32_t bertId = 0;
    // A zero id with a name looks the user up by name; bert's id is taken from the first row
    // found.
    bertId = orb::CLng(users.GetUsers(bertId, bert)->fields(u"FUserID"_s));
    // A password check is counted before it is made: one the store cannot count is not made,
    // or a read-only connection would give unlimited guesses.
    const std::initializer_list<std::pair<const char*, std::function<void()>>> changes{
        {"VerifyPassword", [&] { users.VerifyPassword(bert, form); }},
        {"NewUser", [&] { newUser(users, u"'carl'"_s); }},
        {"UpdateUser",
         [&] {
             orb::NamedValuesPtr values =
                 MakeNamedValues({{u"FUserID"_s, bertId}, {u"FDescription"_s, u"'x'"_s}});
             users.UpdateUser(values);
         }},
        {"DeleteUser", [&] { users.DeleteUser(bertId); }},
        {"SaveUserPurview", [&] {
             orb::NamedValuesPtr values = MakeNamedValues({{u"FUserID"_s, bertId},
                                                           {u"FObjectID"_s, u"1"_s},
                                                           {u"FAccessMask"_s, int32_t(1)}});
             users.SaveUserPurview(values);
         }}};
    for (const auto& [member, change] : changes) {
        const auto error = ErrorOf(change);
        QVERIFY2(error, member);
        QCOMPARE(error->number(), int(StoreError::ReadOnly));
        QVERIFY2(error->description().contains(options.location), qPrintable(error->description()));
    }
    // A writable service still sees exactly the names seen before the refused calls.
    QCOMPARE(userNames(*store.users()), before);
}

void TestStoreFailures::aLockedStoreRaisesBusyAfterTheWaitAndLosesNothing_data() {
    QTest::addColumn<QString>("member");

    QTest::newRow("NewUser") << u"NewUser"_s;
    QTest::newRow("UpdateUser") << u"UpdateUser"_s;
    QTest::newRow("DeleteUser") << u"DeleteUser"_s;
    QTest::newRow("SaveUserPurview") << u"SaveUserPurview"_s;
}

void TestStoreFailures::aLockedStoreRaisesBusyAfterTheWaitAndLosesNothing() {
    QFETCH(QString, member);

    TemporaryStore store;
    orb::store::StoreOptions options = store.options();
    // A short busy wait keeps the test fast while the lock below is held.
    options.busyTimeout = std::chrono::milliseconds(100);
    orb::store::cUser users(options);
    users.BindOperator(orb::kAdministratorId);
    QCOMPARE(newUser(users, u"'dora'"_s), int16_t(0));
    QString dora = u"dora"_s;
    int32_t doraId = 0;
    doraId = orb::CLng(users.GetUsers(doraId, dora)->fields(u"FUserID"_s));

    // Returns true when the call succeeded; it runs once under the lock, where Busy is expected,
    // and once after, where success is expected.
    const auto change = [&] {
        if (member == u"NewUser"_s) {
            return newUser(users, u"'emil'"_s) == 0;
        }
        orb::NamedValuesPtr values;
        if (member == u"UpdateUser"_s) {
            values = MakeNamedValues({{u"FUserID"_s, doraId}, {u"FDescription"_s, u"'x'"_s}});
            return orb::CInt(users.UpdateUser(values)) == 0;
        }
        if (member == u"DeleteUser"_s) {
            return orb::CBool(users.DeleteUser(doraId));
        }
        values = MakeNamedValues(
            {{u"FUserID"_s, doraId}, {u"FObjectID"_s, u"1"_s}, {u"FAccessMask"_s, int32_t(1)}});
        return orb::CBool(users.SaveUserPurview(values));
    };

    const auto holder = store.inspect();
    const auto before = userNames(users);
    {
        // The holder connection keeps a write transaction open, and so the write lock, until this
        // block ends.
        orb::store::Transaction lock(*holder, orb::store::TransactionKind::Write);
        const auto error = ErrorOf([&] { change(); });
        QVERIFY(error);
        QCOMPARE(error->number(), int(StoreError::Busy));
        QVERIFY2(error->description().contains(store.location()), qPrintable(error->description()));
        // Readers are not held up by a writer.
        QCOMPARE(userNames(users), before);
    }
    // No grant row exists after the refused calls, so the one refused under the lock left nothing
    // behind.
    QCOMPARE(RawColumn(*holder, u"SELECT count(*) AS value FROM grants"),
             QList<Variant>{int32_t(0)});
    QCOMPARE(userNames(users), before);
    // Once the lock is gone the same call goes through.
    QVERIFY(change());
}

void TestStoreFailures::aNewerStoreIsRefusedAndLeftUntouched() {
    TemporaryStore store;
    QCOMPARE(newUser(*store.users(), u"'hugo'"_s), int16_t(0));
    // One past the latest version the product schema knows, written into the store so that the
    // program meets a newer store.
    const int newer = orb::store::LatestVersion(orb::store::ProductSchema(store.engine())) + 1;
    store.inspect()->setSchemaVersion(newer);
    // A snapshot of the whole store, compared after the refused opens to show that nothing
    // changed.
    const QByteArray before = orb::test::StoreContents(store);
    QVERIFY(!before.isEmpty());

    const auto userError = ErrorOf([&] { store.users(); });
    const auto objectError = ErrorOf([&] { store.objects(); });
    for (const auto& error : {userError, objectError}) {
        QVERIFY(error);
        QCOMPARE(error->number(), int(StoreError::NewerSchema));
        QVERIFY2(error->description().contains(store.location()), qPrintable(error->description()));
        QVERIFY(error->description().contains(QString::number(newer)));
    }
    QCOMPARE(orb::test::StoreContents(store), before);
    // For SQLite the refused opens must leave no write-ahead log with content beside the file.
    QVERIFY(!QFile::exists(store.path() + u"-wal"_s) ||
            QFileInfo(store.path() + u"-wal"_s).size() == 0);
    QCOMPARE(schemaVersionOf(store), newer);
}

void TestStoreFailures::anOlderStoreServesNothingUntilUpdateDB() {
    TemporaryStore store;
    {
        const auto users = store.users();
        QCOMPARE(newUser(*users, u"'finn'"_s), int16_t(0));
    }
    const int current = schemaVersionOf(store);
    const auto laterSchema = productSchemaAnd(kVersion2);
    orb::store::StoreOptions later = store.options();
    // The later schema has one step more than the store has, so the store is older than these
    // services expect.
    later.schema = laterSchema;

    // The store opens, so that UpdateDB can be called.
    orb::store::cUser users(later);
    users.BindOperator(orb::kAdministratorId);
    orb::store::cObject objects(later);
    orb::store::cUser otherUsers(later);
    otherUsers.BindOperator(orb::kAdministratorId);
    const std::initializer_list<std::function<void()>> reads{[&] { userNames(users); },
                                                             [&] { objects.GetObjects(); },
                                                             [&] {
                                                                 QString name = u"x"_s;
                                                                 users.chkUserName(name);
                                                             }};
    for (const auto& read : reads) {
        const auto error = ErrorOf(read);
        QVERIFY(error);
        QCOMPARE(error->number(), int(StoreError::OutdatedSchema));
        QVERIFY2(error->description().contains(store.location()), qPrintable(error->description()));
        QVERIFY(error->description().contains(u"UpdateDB"_s));
    }
    // The refused reads did not upgrade the store on their own.
    QCOMPARE(schemaVersionOf(store), current);

    QCOMPARE(users.UpdateDB(), Variant(true));

    QCOMPARE(schemaVersionOf(store), current + 1);
    // The added column has its default, an empty string, in the row that existed before the
    // upgrade.
    QCOMPARE(RawColumn(*store.inspect(), u"SELECT FNote AS value FROM users WHERE FName = 'finn'"),
             QList<Variant>{u""_s});
    QCOMPARE(userNames(users), (QList<Variant>{u"admin"_s, u"finn"_s}));
    // Services opened before the upgrade see it too.
    QCOMPARE(userNames(otherUsers), userNames(users));
    QVERIFY(!objects.GetObjects()->isEOF());
    // The program that knows only the earlier layout now meets a newer store.
    const auto error = ErrorOf([&] { store.users(); });
    QVERIFY(error);
    QCOMPARE(error->number(), int(StoreError::NewerSchema));
}

void TestStoreFailures::updateDBOnACurrentStoreChangesNothing() {
    TemporaryStore store;
    const auto users = store.users();
    QCOMPARE(newUser(*users, u"'gina'"_s), int16_t(0));
    const int version = schemaVersionOf(store);
    const auto names = userNames(*users);

    QCOMPARE(users->UpdateDB(), Variant(true));
    // A second call checks that UpdateDB can be repeated on a store that is already current.
    QCOMPARE(users->UpdateDB(), Variant(true));

    QCOMPARE(schemaVersionOf(store), version);
    QCOMPARE(userNames(*users), names);
}

void TestStoreFailures::aFailedUpgradeLeavesTheStoreAsItWas() {
    TemporaryStore store;
    store.users();
    const int current = schemaVersionOf(store);
    const auto brokenSchema = productSchemaAnd(kBrokenVersion2);
    orb::store::StoreOptions later = store.options();
    later.schema = brokenSchema;
    orb::store::cUser users(later);
    users.BindOperator(orb::kAdministratorId);

    // The added step's second statement creates a table that already exists, so the upgrade fails
    // after its first statement has run.
    const auto error = ErrorOf([&] { users.UpdateDB(); });
    QVERIFY(error);
    QVERIFY2(error->description().contains(store.location()), qPrintable(error->description()));
    QCOMPARE(schemaVersionOf(store), current);
    // The step's first statement went back with the rest.
    QVERIFY(!orb::test::HasTable(*store.inspect(), u"later_notes"_s));
    // Only the administrator: this test adds no user, and the failed upgrade removed none.
    QCOMPARE(userNames(*store.users()), QList<Variant>{u"admin"_s});
}

// Defines main, which runs every private slot of the class in declaration order.
QTEST_GUILESS_MAIN(TestStoreFailures)
// An SQLite file of another program given as the store is never taken over: no tables are
// added, no administrator, no change of journal mode. A new or empty file becomes a store.
void TestStoreFailures::anotherProgramsFileIsRefusedWithoutWritingAByte_data() {
    QTest::addColumn<QString>("sql");
    // True only where the file may become a store: the empty file.
    QTest::addColumn<bool>("taken");
    QTest::newRow("another program's table")
        << u"CREATE TABLE invoices (id INTEGER PRIMARY KEY, amount REAL)"_s << false;
    QTest::newRow("a users table of its own")
        << u"CREATE TABLE users (id INTEGER PRIMARY KEY, login TEXT)"_s << false;
    QTest::newRow("another program's id")
        << u"PRAGMA application_id = 1234; CREATE TABLE t (x)"_s << false;
    // A layout version alone marks the file as used by some program, so it is refused like the
    // rows with tables.
    QTest::newRow("only a layout version") << u"PRAGMA user_version = 7"_s << false;
    QTest::newRow("empty file") << QString() << true;
}

void TestStoreFailures::anotherProgramsFileIsRefusedWithoutWritingAByte() {
    if (orb::test::TestEngine() != orb::store::Engine::Sqlite) {
        QSKIP("a PostgreSQL store is a schema, not a file");
    }
    QFETCH(QString, sql);
    QFETCH(bool, taken);
    TemporaryStore store;
    {
        // Creates an empty file at the store's path before anything else opens it.
        QFile file(store.path());
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    if (!sql.isEmpty()) {
        const auto other = store.scratch();
        // The row's text is split on "; ", so the application_id row runs as two statements.
        for (const QString& statement : sql.split(u"; "_s)) {
            other->execute(statement);
        }
    }
    const auto fileBytes = [&] {
        QFile file(store.path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = fileBytes();
    const auto error = ErrorOf([&] { store.users(); });
    if (taken) {
        // The message is the error's description when there is an error, and empty otherwise.
        QVERIFY2(!error, error ? qPrintable(error->description()) : "");
        QCOMPARE(userNames(*store.users()), QList<Variant>{u"admin"_s});
        return;
    }
    QVERIFY(error);
    QCOMPARE(error->number(), int(StoreError::ForeignFile));
    QVERIFY2(error->description().contains(store.path()), qPrintable(error->description()));
    QCOMPARE(fileBytes(), before);
    // No write-ahead log beside the file, so its journal mode was left as the other program set
    // it.
    QVERIFY(!QFile::exists(store.path() + u"-wal"_s));
}

// A store holds password hashes: its file, and the -wal and -shm files beside it, are the
// owner's alone.
void TestStoreFailures::aNewStoreIsOpenToItsOwnerOnly() {
    if (orb::test::TestEngine() != orb::store::Engine::Sqlite) {
        QSKIP("a PostgreSQL store's files are the server's");
    }
    TemporaryStore store;
    const auto users = store.users();
    QCOMPARE(newUser(*users, u"'olga'"_s), int16_t(0));
    // All three files exist while the service is open after a write.
    for (const QString& suffix : {u""_s, u"-wal"_s, u"-shm"_s}) {
        const QString path = store.path() + suffix;
        QVERIFY2(QFile::exists(path), qPrintable(path));
        // The user bits are masked out, leaving the owner, group and other bits, which must be
        // exactly owner read and write: nothing for group or others and no execute bit.
        QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner);
    }
}

#include "tst_store_failures.moc"
