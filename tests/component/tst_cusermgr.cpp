/*
 * Unit tests for cUserMgr linked straight into the test, with FakeServices standing in for the
 * user and object services behind creation by ProgID. Each test builds a FakeServices first, then
 * reads its call log, its canned answers and its creation counters. Together the tests fix which
 * arguments each member forwards and how service answers become the declared result type. They
 * also fix which error is raised when an answer does not fit that type. Finally, they show that
 * the logged-in user ID and the created services live in per-thread component state, and that a
 * failed service creation is retried on the next call.
 */
#include <thread>

#include <QTest>

#include "automation/object_factory.h"
#include "component/component_state.h"
#include "component/cusermgr.h"
#include "component/prog_ids.h"
#include "providers/ordered_named_values.h"
#include "support/error_number.h"
#include "support/fake_services.h"
#include "support/memory_recordset.h"

using namespace Qt::Literals::StringLiterals;
using orb::Variant;
using orb::test::FakeServices;

// Lets Variant be a QTest data column and come back out through QFETCH.
Q_DECLARE_METATYPE(orb::Variant)

namespace {}  // namespace

class TestCUserMgr : public QObject {
    Q_OBJECT

private slots:
    void forwardsWithTheContractsArguments();
    void returnsRecordsetsUnchanged();
    void convertsAnswers_data();
    void convertsAnswers();
    void serviceErrorsReachTheCaller();
    void validateUserPurviewIsAlwaysFalseAndCallsNothing();
    void userIdIsSharedByInstancesOnAThread();
    void eachThreadHasItsOwnState();
    void servicesAreCreatedOnceAndOnlyWhenNeeded();
    void failedCreationStoresNothing();
};

void TestCUserMgr::forwardsWithTheContractsArguments() {
    FakeServices fakes;
    orb::cUserMgr mgr;
    auto info = std::make_shared<orb::OrderedNamedValues>();

    mgr.GetUserPurview(5, 2, 99);
    mgr.GetUserPurview(5);
    mgr.GetUsers();
    mgr.GetUsers(3, u"tom"_s);
    mgr.DeleteUser(4);
    mgr.NewUser(info);
    mgr.UpdateUser(info);
    mgr.UpdateDB();

    const auto& calls = fakes.log->calls();
    QCOMPARE(fakes.log->members(),
             QStringList({u"GetUserPurview"_s, u"GetUserPurview"_s, u"GetUsers"_s, u"GetUsers"_s,
                          u"DeleteUser"_s, u"NewUser"_s, u"UpdateUser"_s, u"UpdateDB"_s}));
    // GetUserPurview(5, 2, 99) reaches the service as (5, 2): the third argument is not passed on.
    QCOMPARE(calls[0].arguments, QList<Variant>({int32_t(5), int32_t(2)}));
    // A left-out object ID goes out as 0.
    QCOMPARE(calls[1].arguments, QList<Variant>({int32_t(5), int32_t(0)}));
    // GetUsers() sends its defaults: 0 and an empty string.
    QCOMPARE(calls[2].arguments, QList<Variant>({int32_t(0), u""_s}));
    QCOMPARE(calls[3].arguments, QList<Variant>({int32_t(3), u"tom"_s}));
    QCOMPARE(calls[4].arguments, QList<Variant>({int32_t(4)}));
    // The recorded argument compares equal to a Variant wrapping the same info object given to
    // NewUser and UpdateUser.
    QCOMPARE(calls[5].arguments, QList<Variant>({Variant(info)}));
    QCOMPARE(calls[6].arguments, QList<Variant>({Variant(info)}));
    QVERIFY(calls[7].arguments.isEmpty());
}

void TestCUserMgr::returnsRecordsetsUnchanged() {
    FakeServices fakes;
    orb::cUserMgr mgr;
    const auto users = orb::test::MemoryRecordset::make({{{u"FUserID"_s, int32_t(1)}}});
    fakes.user->answer(u"GetUsers"_s, orb::test::answerWith(users));
    // Compared as RecordsetPtr, the caller's result must equal the one the fake handed back.
    QCOMPARE(mgr.GetUsers(), orb::RecordsetPtr(users));
    // An empty reference is passed on too; callers test for it.
    QCOMPARE(mgr.GetUserPurview(1, 1), orb::RecordsetPtr());
}

// Each row gives the fake's answer for one member, the result cUserMgr must return, and the error
// number it must raise (0 for none). Boolean results accept True, -1, 0, "False" and Empty.
// Integer results accept numbers and numeric text; 2.5 comes back as 2. They fail once the value
// leaves the 16-bit range: 32767 passes, while 32768 and -40000 do not.
void TestCUserMgr::convertsAnswers_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<Variant>("answer");
    QTest::addColumn<Variant>("expected");
    QTest::addColumn<int>("error");

    QTest::newRow("DeleteUser True") << u"DeleteUser"_s << Variant(true) << Variant(true) << 0;
    QTest::newRow("DeleteUser -1") << u"DeleteUser"_s << Variant(int16_t(-1)) << Variant(true) << 0;
    QTest::newRow("DeleteUser 0") << u"DeleteUser"_s << Variant(int32_t(0)) << Variant(false) << 0;
    QTest::newRow("DeleteUser \"False\"")
        << u"DeleteUser"_s << Variant(u"False"_s) << Variant(false) << 0;
    QTest::newRow("DeleteUser Empty") << u"DeleteUser"_s << Variant() << Variant(false) << 0;
    QTest::newRow("DeleteUser word") << u"DeleteUser"_s << Variant(u"done"_s) << Variant() << 13;
    QTest::newRow("UpdateDB True") << u"UpdateDB"_s << Variant(true) << Variant(true) << 0;
    QTest::newRow("UpdateDB Null") << u"UpdateDB"_s << Variant::null() << Variant() << 94;
    QTest::newRow("NewUser 0") << u"NewUser"_s << Variant(int16_t(0)) << Variant(int16_t(0)) << 0;
    QTest::newRow("NewUser 3 as Long")
        << u"NewUser"_s << Variant(int32_t(3)) << Variant(int16_t(3)) << 0;
    QTest::newRow("NewUser \"2\"") << u"NewUser"_s << Variant(u"2"_s) << Variant(int16_t(2)) << 0;
    QTest::newRow("NewUser 32767")
        << u"NewUser"_s << Variant(int32_t(32767)) << Variant(int16_t(32767)) << 0;
    QTest::newRow("NewUser 32768 overflows")
        << u"NewUser"_s << Variant(int32_t(32768)) << Variant() << 6;
    QTest::newRow("NewUser text") << u"NewUser"_s << Variant(u"ok"_s) << Variant() << 13;
    QTest::newRow("UpdateUser 2.5") << u"UpdateUser"_s << Variant(2.5) << Variant(int16_t(2)) << 0;
    QTest::newRow("UpdateUser -40000")
        << u"UpdateUser"_s << Variant(int32_t(-40000)) << Variant() << 6;
}

void TestCUserMgr::convertsAnswers() {
    QFETCH(QString, member);
    QFETCH(Variant, answer);
    QFETCH(Variant, expected);
    QFETCH(int, error);

    FakeServices fakes;
    // Answers are keyed by member name, so only the member under test gets this row's answer.
    fakes.user->answer(member, orb::test::answerWith(answer));
    orb::cUserMgr mgr;
    // On an error the assignment never happens, so result stays Empty, which is what every error
    // row expects.
    Variant result;
    // ErrorNumberOf runs the call and gives the number of the error it raised, or 0 when none was
    // raised.
    const int raised = orb::test::ErrorNumberOf([&] {
        if (member == u"DeleteUser"_s) {
            result = mgr.DeleteUser(9);
        } else if (member == u"UpdateDB"_s) {
            result = mgr.UpdateDB();
        } else if (member == u"NewUser"_s) {
            result = mgr.NewUser(std::make_shared<orb::OrderedNamedValues>());
        } else {
            result = mgr.UpdateUser(std::make_shared<orb::OrderedNamedValues>());
        }
    });
    QCOMPARE(raised, error);
    QCOMPARE(result, expected);
}

void TestCUserMgr::serviceErrorsReachTheCaller() {
    FakeServices fakes;
    // The fake raises error 1001 with this text. cUserMgr must pass both on unchanged as an
    // AutomationError.
    fakes.user->answer(u"GetUsers"_s, orb::test::raiseError(1001, u"the store is locked"_s));
    orb::cUserMgr mgr;
    try {
        mgr.GetUsers();
        QFAIL("the service's error was swallowed");
    } catch (const orb::AutomationError& error) {
        QCOMPARE(error.number(), 1001);
        QCOMPARE(error.description(), u"the store is locked"_s);
    }
}

// Every mix of user, object and mask gives false, including text, Empty and Null masks. No service
// call is logged and no user service is even created.
void TestCUserMgr::validateUserPurviewIsAlwaysFalseAndCallsNothing() {
    FakeServices fakes;
    orb::cUserMgr mgr;
    // A user ID is put first, and still no service is reached.
    mgr.UserID(1);
    const Variant masks[] = {int32_t(65535), int32_t(-1), int32_t(0),
                             u"128"_s,       Variant(),   Variant::null()};
    for (const int32_t user : {0, 1, 7}) {
        for (const int32_t object : {0, 1, 4}) {
            for (const auto& mask : masks) {
                QCOMPARE(mgr.validateUserPurview(user, object, mask), false);
            }
        }
    }
    QVERIFY(fakes.log->calls().isEmpty());
    QCOMPARE(fakes.userCreations, 0);
}

// The user ID belongs to the thread, not to an object: the second instance's put overwrites what
// the first set.
void TestCUserMgr::userIdIsSharedByInstancesOnAThread() {
    FakeServices fakes;
    QCOMPARE(orb::CurrentUserID(), 0);
    orb::cUserMgr first;
    orb::cUserMgr second;
    first.UserID(7);
    QCOMPARE(orb::CurrentUserID(), 7);
    second.UserID(3);
    QCOMPARE(orb::CurrentUserID(), 3);
}

// The other thread starts from 0 rather than 7 and gets a second user service, so userCreations
// reaches 2. The main thread's 7 is untouched afterwards.
void TestCUserMgr::eachThreadHasItsOwnState() {
    FakeServices fakes;
    orb::cUserMgr mgr;
    mgr.UserID(7);
    mgr.GetUsers();

    int32_t seenByOtherThread = -1;
    bool otherThreadGotOwnService = false;
    std::thread other([&] {
        seenByOtherThread = orb::CurrentUserID();
        orb::cUserMgr there;
        there.UserID(9);
        there.GetUsers();
        otherThreadGotOwnService = fakes.userCreations == 2;
        // Frees what the other thread's component state holds before that thread ends.
        orb::ReleaseComponentState();
    });
    other.join();

    QCOMPARE(seenByOtherThread, 0);
    QVERIFY(otherThreadGotOwnService);
    QCOMPARE(orb::CurrentUserID(), 7);
}

// A service is created on the first call that needs one. Later instances on the same thread then
// reuse it, even after the cUserMgr that created it is gone.
void TestCUserMgr::servicesAreCreatedOnceAndOnlyWhenNeeded() {
    FakeServices fakes;
    {
        orb::cUserMgr mgr;
        QCOMPARE(fakes.userCreations, 0);  // not at creation of the component
        mgr.GetUsers();
        mgr.DeleteUser(2);
    }
    orb::cUserMgr another;
    another.UpdateDB();
    another.GetUserPurview(1);
    QCOMPARE(fakes.userCreations, 1);
    QCOMPARE(fakes.objectCreations, 0);  // no cUserMgr member needs the object service

    // GetObjectService creates the object service on its first call and returns the same pointer
    // afterwards, so objectCreations goes from 0 to 1 and stays there.
    QCOMPARE(orb::GetObjectService(), orb::ObjectServicePtr(fakes.object));
    QCOMPARE(orb::GetObjectService(), orb::ObjectServicePtr(fakes.object));
    QCOMPARE(fakes.objectCreations, 1);
}

void TestCUserMgr::failedCreationStoresNothing() {
    FakeServices fakes;
    int attempts = 0;
    // The first factory call throws. The test expects GetUsers to raise 429 rather than the
    // factory's own error, to log no call, and to store no service.
    orb::ObjectFactoryRegistry::registerFactory(orb::progid::UserService, [&]() -> orb::ObjectPtr {
        if (++attempts == 1) {
            throw orb::AutomationError(70, u"Permission denied"_s);
        }
        return fakes.user;
    });
    orb::cUserMgr mgr;
    QCOMPARE(orb::test::ErrorNumberOf([&] { mgr.GetUsers(); }), 429);
    QVERIFY(fakes.log->calls().isEmpty());
    // Nothing was stored, so this call asks the factory again and succeeds. The third call reuses
    // the stored service and leaves attempts at 2.
    QCOMPARE(orb::test::ErrorNumberOf([&] { mgr.GetUsers(); }), 0);
    QCOMPARE(attempts, 2);
    mgr.GetUsers();
    QCOMPARE(attempts, 2);

    // A registered object without the service's interface is no service.
    orb::ReleaseComponentState();
    // ReleaseComponentState above dropped the stored service, so this factory is the one consulted
    // next.
    orb::ObjectFactoryRegistry::registerFactory(
        orb::progid::UserService, [] { return std::make_shared<orb::OrderedNamedValues>(); });
    QCOMPARE(orb::test::ErrorNumberOf([&] { mgr.GetUsers(); }), 13);
}

QTEST_GUILESS_MAIN(TestCUserMgr)
#include "tst_cusermgr.moc"
