#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include "automation/object_factory.h"
#include "component/component_state.h"
#include "component/cusermgr.h"
#include "component/prog_ids.h"
#include "providers/ordered_named_values.h"
#include "store/register_store.h"
#include "store/store_codes.h"
#include "store_test_support.h"
#include "text/password_encoding.h"

using namespace Qt::Literals::StringLiterals;
using orb::Variant;
using orb::test::ErrorOf;
using orb::test::ReadColumn;
using orb::test::TemporaryStore;

namespace {

// Takes the services' ProgIDs back and drops the thread's shared services.
struct RegistrationGuard {
    ~RegistrationGuard() {
        orb::ReleaseComponentState();
        orb::ObjectFactoryRegistry::unregisterFactory(orb::progid::UserService);
        orb::ObjectFactoryRegistry::unregisterFactory(orb::progid::ObjectService);
    }
};

}  // namespace

class TestStoreRegistration : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        ORB_REQUIRE_TEST_ENGINE();
        QStandardPaths::setTestModeEnabled(true);
    }
    void bothServicesAreCreatedByProgIdEachWithItsOwnConnection();
    void aStoreThatCannotBeOpenedFailsTheCreationWith429();
    void theComponentRunsOnTheRealStore();
    void theDefaultStoreIsMadeInTheUsersDataFolder();
};

void TestStoreRegistration::bothServicesAreCreatedByProgIdEachWithItsOwnConnection() {
    TemporaryStore store;
    RegistrationGuard guard;
    orb::store::RegisterStoreServices(store.options());

    const auto users = orb::CreateObjectAs<orb::UserService>(orb::progid::UserService);
    const auto otherUsers = orb::CreateObjectAs<orb::UserService>(orb::progid::UserService);
    const auto objects = orb::CreateObjectAs<orb::ObjectService>(orb::progid::ObjectService);
    QVERIFY(users != otherUsers);
    QVERIFY(orb::test::HasTable(*store.inspect(), u"users"_s));

    int32_t all = 0;
    QString noName;
    QCOMPARE(ReadColumn(users->GetUsers(all, noName), u"FName"_s), QList<Variant>{u"admin"_s});
    QCOMPARE(ReadColumn(objects->GetObjects(), u"FObjectID"_s).first(), Variant(int32_t(1)));
}

void TestStoreRegistration::aStoreThatCannotBeOpenedFailsTheCreationWith429() {
    QTemporaryDir folder;
    const QString location = orb::test::UnreachableLocation(orb::test::TestEngine(), folder.path());
    RegistrationGuard guard;
    orb::store::RegisterStoreServices(location);

    for (const QString& progId : {orb::progid::UserService, orb::progid::ObjectService}) {
        const auto error = ErrorOf([&] { orb::CreateObject(progId); });
        QVERIFY(error);
        QCOMPARE(error->number(), int(orb::ErrorNumber::CannotCreateObject));
        QVERIFY2(error->description().contains(progId), qPrintable(error->description()));
        QVERIFY2(error->description().contains(location), qPrintable(error->description()));
    }
    // A failed creation is not remembered: the next use tries again.
    QVERIFY(ErrorOf([] { orb::GetUserService(); }));
    if (orb::test::TestEngine() == orb::store::Engine::Sqlite) {
        QVERIFY(QDir().mkpath(folder.filePath(u"missing"_s)));
        QVERIFY(orb::GetUserService());
    }
}

void TestStoreRegistration::theComponentRunsOnTheRealStore() {
    TemporaryStore store;
    RegistrationGuard guard;
    orb::store::RegisterStoreServices(store.options());

    orb::cUserMgr manager;
    manager.UserID(1);
    auto info = std::make_shared<orb::OrderedNamedValues>();
    info->Add(u"FName"_s, u"'lena'"_s);
    info->Add(u"FType"_s, u"'u'"_s);
    info->Add(u"FSafeMode"_s, int32_t(0));
    info->Add(u"FPassword"_s, orb::EncodePassword(u"pw"_s));
    info->Add(u"FDescription"_s, u"'财务'"_s);
    info->Add(u"FForbidden"_s, int16_t(0));
    info->Add(u"FAcctAuth"_s, int16_t(0));
    info->Add(u"FCreator"_s, int32_t(1));
    info->Add(u"FcreateTime"_s, u"'2026/12/12 17:47:53'"_s);
    QCOMPARE(manager.NewUser(info), int16_t(0));
    QCOMPARE(manager.NewUser(info), int16_t(orb::store::SaveResult::NameInUse));

    const auto users = manager.GetUsers();
    QCOMPARE(ReadColumn(users, u"FName"_s), (QList<Variant>{u"admin"_s, u"lena"_s}));
    const int32_t lena = orb::CLng(manager.GetUsers(0, u"lena"_s)->fields(u"FUserID"_s));

    auto update = std::make_shared<orb::OrderedNamedValues>();
    update->Add(u"FUserID"_s, lena);
    update->Add(u"FDescription"_s, u"'出纳'"_s);
    QCOMPARE(manager.UpdateUser(update), int16_t(0));
    QCOMPARE(manager.GetUsers(lena)->fields(u"FDescription"_s), Variant(u"出纳"_s));

    QVERIFY(manager.GetUserPurview(lena, 1)->isEOF());
    QVERIFY(manager.UpdateDB());
    // The service refuses, and says why; the component passes the error on.
    const auto refused = orb::test::ErrorOf([&] { manager.DeleteUser(1); });
    QVERIFY(refused);
    QCOMPARE(refused->number(), int(orb::store::StoreError::NotPermitted));
    QVERIFY(manager.DeleteUser(lena));
    QVERIFY(manager.GetUsers(lena)->isEOF());
}

void TestStoreRegistration::theDefaultStoreIsMadeInTheUsersDataFolder() {
    if (orb::test::TestEngine() != orb::store::Engine::Sqlite) {
        QSKIP("the default store is an SQLite file whatever engine the other tests use");
    }
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir(dataFolder).removeRecursively();
    const QString location = orb::store::DefaultStoreLocation();
    QCOMPARE(QFileInfo(location).absolutePath(), QDir(dataFolder).absolutePath());

    RegistrationGuard guard;
    orb::store::StoreOptions options;
    options.hashLimits = orb::store::HashLimits::minimum();
    orb::store::RegisterStoreServices(options);
    const auto users = orb::CreateObjectAs<orb::UserService>(orb::progid::UserService);
    QVERIFY(QFile::exists(location));
    QString admin = u"admin"_s;
    QCOMPARE(users->chkUserName(admin), Variant(false));
    QVERIFY(QDir(dataFolder).removeRecursively());
}

QTEST_GUILESS_MAIN(TestStoreRegistration)
#include "tst_store_registration.moc"
