/*
 * Checks that several user services over one temporary store never let two users share a name key,
 * whether the services take turns on one thread or race on several threads, and that the store's
 * own unique constraint refuses a duplicate key written past the services. It also checks that an
 * open recordset keeps the rows it started with while other writes go on. Each test builds a fresh
 * TemporaryStore and goes through the helpers newUser and userNames, which wrap NewUser and
 * GetUsers.
 */
#include <algorithm>
#include <array>
#include <latch>
#include <mutex>
#include <thread>

#include <QTest>

#include "store/store_codes.h"
#include "store/store_sql.h"
#include "store/user_name.h"
#include "store_test_support.h"
#include "text/password_encoding.h"

using namespace Qt::Literals::StringLiterals;
using orb::Variant;
using orb::store::SaveResult;
using orb::test::MakeNamedValues;
using orb::test::NewUserFields;
using orb::test::ReadColumn;
using orb::test::TemporaryStore;

namespace {

// The name is passed with its SQL quotes already around it; the result is NewUser's answer as
// int16_t, where 0 is what the tests expect for a stored user.
int16_t newUser(orb::UserService& users, const QString& quotedName) {
    orb::NamedValuesPtr values =
        MakeNamedValues(NewUserFields(quotedName, orb::EncodePassword(u"pw"_s)));
    return orb::CInt(users.NewUser(values));
}

QList<Variant> userNames(orb::UserService& users) {
    // A zero id together with an empty name asks GetUsers for every user, the administrator
    // included, and only the FName column is kept.
    int32_t all = 0;
    QString noName;
    return ReadColumn(users.GetUsers(all, noName), u"FName"_s);
}

}  // namespace

class TestStoreConcurrency : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ORB_REQUIRE_TEST_ENGINE(); }
    void aSecondServiceCannotAddANameInUse_data();
    void aSecondServiceCannotAddANameInUse();
    void servicesRacingOnThreadsAddANameOnce();
    void theStoreItselfRefusesASecondUserWithTheSameKey();
    void aListStillBeingReadDoesNotStandInTheWayOfWrites();
};

void TestStoreConcurrency::aSecondServiceCannotAddANameInUse_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    QTest::newRow("same name") << u"'bob'"_s << u"'bob'"_s;
    QTest::newRow("other case") << u"'Alice'"_s << u"'alice'"_s;
    QTest::newRow("other case and spaces") << u"'Alice'"_s << u"' alice '"_s;
    QTest::newRow("Chinese with spaces") << u"'张三'"_s << u"'  张三'"_s;
    // The doubled quote is one apostrophe in SQL, so after trimming and case folding both
    // spellings give the same key.
    QTest::newRow("quote inside") << u"'O''Brien'"_s << u"'o''brien '"_s;
}

void TestStoreConcurrency::aSecondServiceCannotAddANameInUse() {
    QFETCH(QString, first);
    QFETCH(QString, second);

    TemporaryStore store;
    const auto workstation1 = store.users();
    const auto workstation2 = store.users();
    QCOMPARE(newUser(*workstation1, first), int16_t(0));
    QCOMPARE(newUser(*workstation2, second), int16_t(SaveResult::NameInUse));
    // Two rows: the administrator and the first user, so the refused second name left nothing
    // behind.
    QCOMPARE(userNames(*workstation2).size(), 2);
}

void TestStoreConcurrency::servicesRacingOnThreadsAddANameOnce() {
    TemporaryStore store;
    // One service is opened and dropped before any thread starts, so the threads contend only over
    // NewUser and not over opening the store.
    store.users();
    // Spellings of one name: case and surrounding spaces differ, the key does not.
    const QList<std::array<QString, 3>> spellings{{u""_s, u"Race"_s, u""_s},
                                                  {u""_s, u"race"_s, u""_s},
                                                  {u" "_s, u"RACE"_s, u""_s},
                                                  {u""_s, u"race"_s, u"  "_s}};
    // Each round adds its number to the name, so every round has a new name and exactly one new
    // user; after five rounds there are six names, the administrator included.
    constexpr int kRounds = 5;

    for (int round = 0; round < kRounds; ++round) {
        // Each thread opens its service and builds its name, then waits here, so the four NewUser
        // calls start as close together as possible.
        std::latch ready(spellings.size());
        // A -1 left in a slot marks a thread that threw; each thread writes only its own index, so
        // no lock is needed.
        std::vector<int16_t> answers(spellings.size(), -1);
        QStringList errors;
        std::mutex errorsMutex;
        std::vector<std::thread> threads;
        for (qsizetype i = 0; i < spellings.size(); ++i) {
            // i is captured by value; the rest is captured by reference, which holds because every
            // thread is joined before the round's locals go out of scope.
            threads.emplace_back([&, i] {
                try {
                    const auto users = store.users();
                    const auto& [before, word, after] = spellings.at(i);
                    const QString name =
                        u"'"_s + before + word + QString::number(round) + after + u"'"_s;
                    ready.arrive_and_wait();
                    answers[i] = newUser(*users, name);
                } catch (const orb::AutomationError& error) {
                    std::scoped_lock lock(errorsMutex);
                    errors.append(error.description());
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        QCOMPARE(errors, QStringList());
        QCOMPARE(std::ranges::count(answers, int16_t(0)), 1);
        QCOMPARE(std::ranges::count(answers, int16_t(SaveResult::NameInUse)), spellings.size() - 1);
    }
    QCOMPARE(userNames(*store.users()).size(), 1 + kRounds);
}

void TestStoreConcurrency::theStoreItselfRefusesASecondUserWithTheSameKey() {
    TemporaryStore store;
    store.users();
    const auto connection = store.inspect();
    try {
        // Writes straight through the inspect connection, bypassing the service's own name check;
        // the key of 'Admin' equals the administrator's key, so only the table's unique constraint
        // can refuse the row.
        connection->execute(
            u"INSERT INTO users (FName, FNameKey, FType, FDescription, FPassword, FForbidden,"
            u" FSafeMode, FAcctAuth, FCreator, FcreateTime, FLastUpdatedUser, FLastUpdatedTime)"
            u" VALUES ('Admin', $1, 'u', '', '', 0, 0, 0, 0, '', 0, '')",
            {orb::store::NameKey(u"Admin"_s)});
        QFAIL("a second user with the administrator's key was stored");
    } catch (const orb::store::EngineError& error) {
        QCOMPARE(error.kind(), orb::store::StoreError::Constraint);
        QCOMPARE(error.constraint(), orb::store::ConstraintKind::Unique);
    }
}

void TestStoreConcurrency::aListStillBeingReadDoesNotStandInTheWayOfWrites() {
    TemporaryStore store;
    const auto reader = store.users();
    const auto other = store.users();
    QCOMPARE(newUser(*reader, u"'ida'"_s), int16_t(0));

    int32_t all = 0;
    QString noName;
    const orb::RecordsetPtr list = reader->GetUsers(all, noName);
    // The open list starts on its first row, the administrator.
    QCOMPARE(list->fields(u"FName"_s), Variant(u"admin"_s));

    // Another workstation writes, then this one, while its list is still open.
    QCOMPARE(newUser(*other, u"'jan'"_s), int16_t(0));
    QCOMPARE(newUser(*reader, u"'kai'"_s), int16_t(0));
    // Id 2 is ida's: the last comparison shows that ida is the user removed.
    int32_t ida = 2;
    QCOMPARE(reader->DeleteUser(ida), Variant(true));

    // The open list goes on with the rows it started with.
    QList<Variant> rest;
    for (list->movenext(); !list->isEOF(); list->movenext()) {
        rest.append(list->fields(u"FName"_s));
    }
    // After the administrator the list still yields only ida: it neither sees jan and kai nor
    // loses the deleted ida.
    QCOMPARE(rest, QList<Variant>{u"ida"_s});
    QCOMPARE(userNames(*reader), (QList<Variant>{u"admin"_s, u"jan"_s, u"kai"_s}));
}

QTEST_GUILESS_MAIN(TestStoreConcurrency)
#include "tst_store_concurrency.moc"
