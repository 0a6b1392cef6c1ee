// The ORBUserMgr library as an in-process server: what it exports, its version record, its
// class factory and when it may be unloaded. This program does not link the component; it
// loads the built library as a host does.

#include <QFileInfo>
#include <QTest>

#include "automation/class_factory.h"
#include "automation/dispatch.h"
#include "automation/inproc_server.h"
#include "component/server_test_support.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The identities the component was given once; a change would lose every host.
const QUuid kClassId = QUuid::fromString(u"{9F4469A8-C492-4198-B001-429D83CF752F}"_s);
// CreateInstance must accept this id and report it as the created object's type info iid.
// DllGetClassObject, asked for it as a class, must refuse it with CLASS_E_CLASSNOTAVAILABLE.
const QUuid kInterfaceId = QUuid::fromString(u"{099CDCAA-C2B8-4A44-986A-56F0F40095B6}"_s);
// This id is neither the component's class nor one of its interfaces. It is used both as an
// unknown class and as an unknown interface, to check each refusal.
const QUuid kUnknownId = QUuid::fromString(u"{3C2F50E1-0B43-4E0B-A1E4-9A4C14F0D7E2}"_s);

// What an out parameter held before a call; a refusal must not leave it there.
class Stale : public orb::Object {};

}  // namespace

// Every test function shares the one server loaded in initTestCase. Each must therefore release
// every factory and object it obtains and balance any lock it takes, because
// unloadsOnlyWhenNoObjectIsAliveAndNoHostHoldsALock starts by expecting DllCanUnloadNow to return
// S_OK.
class TestUserMgrLibrary : public QObject {
    Q_OBJECT

private:
    // Filled once by initTestCase from the loaded library. It supplies the path and the two entry
    // points the tests call directly.
    orb::InprocServer m_server;

    // Returns nullptr if DllGetClassObject does not return S_OK or if the object is not a
    // ClassFactory, so callers QVERIFY the result. While the returned pointer is held,
    // DllCanUnloadNow answers S_FALSE.
    orb::ClassFactoryPtr classFactory() {
        orb::ObjectPtr object;
        if (m_server.DllGetClassObject(kClassId, orb::IID_IClassFactory, &object) != orb::S_OK) {
            return nullptr;
        }
        return std::dynamic_pointer_cast<orb::ClassFactory>(object);
    }

private slots:
    void initTestCase() {
        QString error;
        // The error text is only meaningful on failure, where it becomes the QVERIFY2 message.
        const auto server = orb::LoadInprocServer(orb::test::ComponentLibraryPath(), &error);
        QVERIFY2(server, qPrintable(error));
        m_server = *server;
        // Later tests call both pointers without checking them, so both must have resolved here.
        QVERIFY(m_server.DllGetClassObject && m_server.DllCanUnloadNow);
    }

    void exportsExactlyTheFourEntryPoints() {
        QStringList exported = orb::test::ExportedSymbols(orb::test::ComponentLibraryPath());
        // Sorting makes the result independent of symbol-table order. Any extra or missing export
        // still makes the list comparison fail.
        exported.sort();
        QCOMPARE(exported, (QStringList{u"DllCanUnloadNow"_s, u"DllGetClassObject"_s,
                                        u"DllRegisterServer"_s, u"DllUnregisterServer"_s}));
    }

    void versionRecordMarksASelfRegisteringLibraryOfVersion1001() {
        const auto notes =
            orb::test::NotesInSection(orb::test::ComponentLibraryPath(), ".note.orb.version");
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes[0].name, QByteArray("ORB"));
        QCOMPARE(notes[0].type, 1u);
        QByteArray description = notes[0].description;
        // Trailing NULs are stripped so split yields no empty last entries: "A\0B\0\0" becomes
        // "A\0B", which splits to {"A", "B"}.
        while (description.endsWith('\0')) {
            description.chop(1);
        }
        QCOMPARE(description.split('\0'),
                 (QList<QByteArray>{"FileVersion=1.00.0001", "ProductVersion=1.00.0001",
                                    "FileVersionNumber=1.0.0.1", "ProductVersionNumber=1.0.0.1",
                                    "OLESelfRegister"}));
        // A prefix match accepts a versioned file name such as libORBUserMgr.so.1.
        QVERIFY(QFileInfo(m_server.path).fileName().startsWith(u"libORBUserMgr.so"_s));
    }

    void classObjectIsGivenOnlyForTheClassAndAFactoryInterface_data() {
        QTest::addColumn<QUuid>("clsid");
        QTest::addColumn<QUuid>("iid");
        QTest::addColumn<orb::HRESULT>("status");
        QTest::newRow("class factory") << kClassId << orb::IID_IClassFactory << orb::S_OK;
        QTest::newRow("any interface") << kClassId << orb::IID_IUnknown << orb::S_OK;
        QTest::newRow("an unknown class")
            << kUnknownId << orb::IID_IClassFactory << orb::CLASS_E_CLASSNOTAVAILABLE;
        QTest::newRow("the interface id")
            << kInterfaceId << orb::IID_IClassFactory << orb::CLASS_E_CLASSNOTAVAILABLE;
        QTest::newRow("no factory interface")
            << kClassId << orb::IID_IDispatch << orb::E_NOINTERFACE;
    }

    void classObjectIsGivenOnlyForTheClassAndAFactoryInterface() {
        QFETCH(QUuid, clsid);
        QFETCH(QUuid, iid);
        QFETCH(orb::HRESULT, status);
        // Seeding the out parameter with a Stale object lets a refusal be told apart from one that
        // leaves the old value: after a failure the pointer must be null, not the Stale object.
        orb::ObjectPtr object = std::make_shared<Stale>();
        QCOMPARE(m_server.DllGetClassObject(clsid, iid, &object), status);
        // A success must yield a ClassFactory even when IID_IUnknown was asked for.
        QCOMPARE(bool(std::dynamic_pointer_cast<orb::ClassFactory>(object)), status == orb::S_OK);
        QCOMPARE(bool(object), status == orb::S_OK);
    }

    void factoryMakesObjectsCallableByName_data() {
        QTest::addColumn<QUuid>("iid");
        QTest::addColumn<bool>("aggregated");
        QTest::addColumn<orb::HRESULT>("status");
        QTest::newRow("any interface") << orb::IID_IUnknown << false << orb::S_OK;
        QTest::newRow("by name") << orb::IID_IDispatch << false << orb::S_OK;
        QTest::newRow("_cUserMgr") << kInterfaceId << false << orb::S_OK;
        QTest::newRow("a factory's interface")
            << orb::IID_IClassFactory << false << orb::E_NOINTERFACE;
        QTest::newRow("an unknown interface") << kUnknownId << false << orb::E_NOINTERFACE;
        QTest::newRow("inside an outer object")
            << orb::IID_IUnknown << true << orb::CLASS_E_NOAGGREGATION;
    }

    void factoryMakesObjectsCallableByName() {
        QFETCH(QUuid, iid);
        QFETCH(bool, aggregated);
        QFETCH(orb::HRESULT, status);
        const auto factory = classFactory();
        QVERIFY(factory);
        // Only the aggregated row passes a non-null outer object, and the factory must refuse it
        // with CLASS_E_NOAGGREGATION.
        const orb::ObjectPtr outer = aggregated ? std::make_shared<Stale>() : nullptr;
        orb::ObjectPtr object = std::make_shared<Stale>();
        QCOMPARE(factory->CreateInstance(outer, iid, &object), status);
        // Every successful row, including IID_IUnknown, must yield a Dispatch whose type info iid
        // is kInterfaceId.
        const auto dispatch = std::dynamic_pointer_cast<orb::Dispatch>(object);
        QCOMPARE(bool(object), status == orb::S_OK);
        if (status == orb::S_OK) {
            QVERIFY(dispatch);
            QCOMPARE(dispatch->GetTypeInfo().iid, kInterfaceId);
        }
    }

    void unloadsOnlyWhenNoObjectIsAliveAndNoHostHoldsALock() {
        // At the start no factory or object from earlier tests may be alive.
        QCOMPARE(m_server.DllCanUnloadNow(), orb::S_OK);
        auto factory = classFactory();
        QVERIFY(factory);
        QCOMPARE(m_server.DllCanUnloadNow(), orb::S_FALSE);

        orb::ObjectPtr object;
        QCOMPARE(factory->CreateInstance(nullptr, orb::IID_IDispatch, &object), orb::S_OK);
        QCOMPARE(factory->LockServer(true), orb::S_OK);
        // After this the lock alone keeps the server busy, together with the created object until
        // it is released below.
        factory.reset();
        QCOMPARE(m_server.DllCanUnloadNow(), orb::S_FALSE);
        object.reset();
        QCOMPARE(m_server.DllCanUnloadNow(), orb::S_FALSE);  // still locked

        factory = classFactory();
        QCOMPARE(factory->LockServer(false), orb::S_OK);
        // Unlocking once more than was locked returns E_UNEXPECTED rather than letting the count
        // go below zero.
        QCOMPARE(factory->LockServer(false), orb::E_UNEXPECTED);
        factory.reset();
        QCOMPARE(m_server.DllCanUnloadNow(), orb::S_OK);
    }

    void nullOutParametersAreRefused() {
        // Both entry points that return through an out pointer must refuse a null one with
        // E_POINTER.
        QCOMPARE(m_server.DllGetClassObject(kClassId, orb::IID_IClassFactory, nullptr),
                 orb::E_POINTER);
        const auto factory = classFactory();
        QVERIFY(factory);
        QCOMPARE(factory->CreateInstance(nullptr, orb::IID_IUnknown, nullptr), orb::E_POINTER);
    }
};

QTEST_GUILESS_MAIN(TestUserMgrLibrary)
#include "tst_usermgr_library.moc"
