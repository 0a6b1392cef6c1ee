// Registering the ORBUserMgr library as an installer does, into a registry of the test's
// own, and creating cUserMgr by ProgID from that registration. This program does not link
// the component.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "automation/dispatch.h"
#include "automation/inproc_server.h"
#include "automation/object_factory.h"
#include "component/registration/register_component.h"
#include "component/server_test_support.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The ProgID names both a registry key and the value CreateObject looks up.
const QString kProgId = u"ORBUserMgr.cUserMgr"_s;
// The identities the component was given once, as the registry spells them.
const QString kClassKey = u"HKEY_CLASSES_ROOT\\CLSID\\{9F4469A8-C492-4198-B001-429D83CF752F}"_s;
// Registration must name this interface _cUserMgr and point it at kLibraryId.
const QString kInterfaceKey =
    u"HKEY_CLASSES_ROOT\\Interface\\{099CDCAA-C2B8-4A44-986A-56F0F40095B6}"_s;
const QString kLibraryId = u"{78974BF6-F006-4A37-9E4A-2C8F487EC7EE}"_s;
// The type library's version 37.0, which the registry spells in hexadecimal.
const QString kLibraryKey = u"HKEY_CLASSES_ROOT\\TypeLib\\"_s + kLibraryId + u"\\25.0"_s;

// Stand-ins for what the value names: the library's file and its folder.
const QString kTheLibrary = u"<library>"_s;
// When a row expects kTheLibrary or this value, the test compares paths rather than text.
const QString kTheLibraryFolder = u"<library folder>"_s;

// An object that can only come from the in-process factory, so identity shows which path
// CreateObject took.
class Placeholder : public orb::Object {};

// Registers the built library, or unregisters it when unregister is true. On failure it logs the
// error text and still returns the status for the caller to compare.
orb::HRESULT registerLibrary(bool unregister) {
    QString error;
    const orb::HRESULT status =
        orb::RegisterInprocServer(orb::test::ComponentLibraryPath(), unregister, &error);
    if (orb::Failed(status)) {
        qWarning("%s", qPrintable(error));
    }
    return status;
}

// Returns the AutomationError number, or 0 if creation succeeds. Any other exception propagates
// and fails the test.
int errorNumberCreating(const QString& progId) {
    try {
        orb::CreateObject(progId);
    } catch (const orb::AutomationError& error) {
        return error.number();
    }
    return 0;
}

}  // namespace

// Each test builds its own TemporaryRegistry, so registrations do not carry from one test to the
// next.
class TestUserMgrRegistration : public QObject {
    Q_OBJECT

private slots:
    void registersProgIdClassInterfaceAndTypeLibrary_data() {
        QTest::addColumn<QString>("keyPath");
        QTest::addColumn<QString>("valueName");
        QTest::addColumn<QString>("expected");
        const QString progIdKey = u"HKEY_CLASSES_ROOT\\"_s + kProgId;
        QTest::newRow("ProgID") << progIdKey << u"Default"_s << kProgId;
        QTest::newRow("ProgID to class id") << progIdKey + u"\\CLSID"_s << u"Default"_s
                                            << u"{9F4469A8-C492-4198-B001-429D83CF752F}"_s;
        QTest::newRow("class") << kClassKey << u"Default"_s << kProgId;
        QTest::newRow("class to library")
            << kClassKey + u"\\InprocServer32"_s << u"Default"_s << kTheLibrary;
        QTest::newRow("threading model")
            << kClassKey + u"\\InprocServer32"_s << u"ThreadingModel"_s << u"Apartment"_s;
        QTest::newRow("class to ProgID") << kClassKey + u"\\ProgID"_s << u"Default"_s << kProgId;
        QTest::newRow("class to type library")
            << kClassKey + u"\\TypeLib"_s << u"Default"_s << kLibraryId;
        QTest::newRow("interface") << kInterfaceKey << u"Default"_s << u"_cUserMgr"_s;
        QTest::newRow("interface to type library")
            << kInterfaceKey + u"\\TypeLib"_s << u"Default"_s << kLibraryId;
        QTest::newRow("interface's type library version")
            << kInterfaceKey + u"\\TypeLib"_s << u"Version"_s << u"25.0"_s;
        QTest::newRow("type library") << kLibraryKey << u"Default"_s << u"ORBUserMgr"_s;
        QTest::newRow("type library flags") << kLibraryKey + u"\\FLAGS"_s << u"Default"_s << u"0"_s;
        QTest::newRow("type library help folder")
            << kLibraryKey + u"\\HELPDIR"_s << u"Default"_s << kTheLibraryFolder;
        QTest::newRow("type library file, locale 0x0409")
            << kLibraryKey + u"\\409\\linux"_s << u"Default"_s << kTheLibrary;
    }

    // Every row registers afresh into an empty registry and checks one key/value pair.
    void registersProgIdClassInterfaceAndTypeLibrary() {
        QFETCH(QString, keyPath);
        QFETCH(QString, valueName);
        QFETCH(QString, expected);
        orb::test::TemporaryRegistry registry;
        QCOMPARE(registerLibrary(false), orb::S_OK);
        const auto value = registry.value(keyPath, valueName);
        QVERIFY2(value, qPrintable(keyPath + u" has no "_s + valueName));
        const QString library = orb::test::ComponentLibraryPath();
        // The path must name the built library by file identity and must be absolute. Textual
        // equality with ComponentLibraryPath is not required.
        if (expected == kTheLibrary) {
            QVERIFY2(orb::test::SameFile(*value, library), qPrintable(*value));
            QVERIFY(QFileInfo(*value).isAbsolute());
        } else if (expected == kTheLibraryFolder) {
            // The help folder is compared as the canonical folder of the library, so symlinks and
            // relative segments do not matter.
            QCOMPARE(QFileInfo(*value).canonicalFilePath(), QFileInfo(library).canonicalPath());
        } else {
            QCOMPARE(*value, expected);
        }
    }

    void unregisteringLeavesTheRestOfTheFileAsItWas() {
        orb::test::TemporaryRegistry registry;
        // What else a machine's registry file holds, as its administrator wrote it, with a
        // value of their own under the component's class key.
        const QByteArray written =
            "; Norvane products on this machine\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\NORVANE\\NVPRODUCT]\n"
            "Path=/opt/norvane/Q7STANDARD\n"
            "\n"
            "[HKEY_CLASSES_ROOT\\CLSID\\{9F4469A8-C492-4198-B001-429D83CF752F}\\InprocServer32]\n"
            "Note=checked by the administrator\n"
            "\n"
            "[HKEY_CLASSES_ROOT\\CLSID\\{3C2F50E1-0B43-4E0B-A1E4-9A4C14F0D7E2}\\InprocServer32]\n"
            "Default=/usr/lib/libother.so.2\n";
        // The file is written before registering, so registration must merge into existing content
        // rather than replace it.
        QFile file(registry.file());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(written);
        file.close();

        QCOMPARE(registerLibrary(false), orb::S_OK);
        QCOMPARE(registry.value(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\NORVANE\\NVPRODUCT"_s, u"Path"_s),
                 u"/opt/norvane/Q7STANDARD"_s);
        QCOMPARE(registry.value(kClassKey + u"\\InprocServer32"_s, u"ThreadingModel"_s),
                 u"Apartment"_s);
        // Unregistering must remove only what registration added, including under a class key that
        // also holds the administrator's Note. The file must come back byte for byte, comment and
        // blank lines included.
        QCOMPARE(registerLibrary(true), orb::S_OK);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), written);
    }

    void registeringAgainReplacesTheEntriesWhateverTheirSpelling() {
        // Lower-casing only the keys makes the comparison ignore how a key path is spelled. The
        // values are still compared exactly.
        const auto folded = [](const QHash<QString, QString>& values) {
            QHash<QString, QString> result;
            for (auto it = values.cbegin(); it != values.cend(); ++it) {
                result.insert(it.key().toLower(), it.value());
            }
            return result;
        };
        orb::test::TemporaryRegistry registry;
        QCOMPARE(registerLibrary(false), orb::S_OK);
        // This is the snapshot of a clean registration that the later state must match.
        const QHash<QString, QString> once = registry.values();
        // A hand-edited file spells keys as it likes; the registry matches them regardless.
        registry.setValue(u"hkey_classes_root\\orbusermgr.cusermgr\\clsid"_s, u"default"_s,
                          u"{00000000-0000-0000-0000-000000000000}"_s);

        QCOMPARE(registerLibrary(false), orb::S_OK);
        QCOMPARE(registry.values().size(), once.size());
        // An equal count plus equal folded contents means the lower-case entry was overwritten in
        // place and no second, differently spelled entry was left beside it.
        QCOMPARE(folded(registry.values()), folded(once));
    }

    void aLibraryPathReadsBackAsItIsWhateverItHolds() {
        orb::test::TemporaryRegistry registry;
        // The folder name mixes separators, quotes, comment and section characters, a backslash, a
        // percent escape and non-ASCII text, so any escaping in the file format must round-trip.
        const QString folder =
            registry.folder() + u"/odd, names; \"quoted\" #1 \\ back %41 @ [x] \u7528\u6237"_s;
        QVERIFY(QDir().mkpath(folder));
        const QString copy = folder + u"/libORBUserMgr.so.1"_s;
        QVERIFY(QFile::copy(orb::test::ComponentLibraryPath(), copy));
        QString error;
        QCOMPARE(orb::RegisterInprocServer(copy, false, &error), orb::S_OK);
        // The path must read back as registered, not as a canonical or escaped form.
        QCOMPARE(registry.value(kClassKey + u"\\InprocServer32"_s, u"Default"_s), copy);
        QCOMPARE(registry.value(kLibraryKey + u"\\HELPDIR"_s, u"Default"_s), folder);
        QCOMPARE(orb::RegisterInprocServer(copy, true, &error), orb::S_OK);
        // Unregistering must leave no value at all, since this registry held nothing else.
        QVERIFY(registry.values().isEmpty());
    }

    void createsByProgIdOnlyWhileRegistered() {
        orb::test::TemporaryRegistry registry;
        // Before registering, creation by ProgID fails with this error number.
        QCOMPARE(errorNumberCreating(kProgId), 429);
        QCOMPARE(registerLibrary(false), orb::S_OK);
        const auto created = orb::CreateObjectAs<orb::Dispatch>(kProgId);
        QCOMPARE(created->GetTypeInfo().name, u"_cUserMgr"_s);
        QCOMPARE(registerLibrary(true), orb::S_OK);
        QCOMPARE(errorNumberCreating(kProgId), 429);
    }

    void aFactoryInTheProcessComesBeforeTheRegistry() {
        orb::test::TemporaryRegistry registry;
        QCOMPARE(registerLibrary(false), orb::S_OK);
        const auto inProcess = std::make_shared<Placeholder>();
        // The factory registered in-process must win even though the registry also resolves the
        // ProgID. It is unregistered before comparing so a failed comparison does not leave it
        // behind.
        orb::ObjectFactoryRegistry::registerFactory(kProgId, [inProcess] { return inProcess; });
        const orb::ObjectPtr created = orb::CreateObject(kProgId);
        orb::ObjectFactoryRegistry::unregisterFactory(kProgId);
        QCOMPARE(created, orb::ObjectPtr(inProcess));
    }

    void registrationThatCannotWriteItsFileFails() {
        orb::test::TemporaryRegistry registry;
        QFile blocker(registry.folder() + u"/not-a-folder"_s);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Pointing the settings folder beneath a regular file makes creating the folder
        // impossible, so the registry file cannot be written.
        qputenv("ORB_SETTINGS_DIR", QFile::encodeName(blocker.fileName() + u"/inside"_s));
        QString error;
        // The write failure must surface as SELFREG_E_CLASS, with an error text naming
        // DllRegisterServer.
        QCOMPARE(orb::RegisterInprocServer(orb::test::ComponentLibraryPath(), false, &error),
                 orb::SELFREG_E_CLASS);
        QVERIFY(error.contains(u"DllRegisterServer"_s));
    }

    // RegisterComponent returns 0 on success in both directions, and ComponentIsRegistered must
    // follow each call.
    void hostRegistersAndUnregistersTheInstalledLibrary() {
        orb::test::TemporaryRegistry registry;
        QVERIFY(!orb::ComponentIsRegistered());
        QCOMPARE(orb::RegisterComponent(false), 0);
        QVERIFY(orb::ComponentIsRegistered());
        const auto library = registry.value(kClassKey + u"\\InprocServer32"_s, u"Default"_s);
        QVERIFY(library && orb::test::SameFile(*library, orb::test::ComponentLibraryPath()));
        QCOMPARE(orb::RegisterComponent(true), 0);
        QVERIFY(!orb::ComponentIsRegistered());
    }
};

QTEST_GUILESS_MAIN(TestUserMgrRegistration)
#include "tst_usermgr_registration.moc"
