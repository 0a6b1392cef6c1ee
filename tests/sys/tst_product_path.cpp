/*
 * Tests the product path lookup. Each test installs fake sources for the program file, the
 * component's folder and a registry read through SetProductPathSources, then calls GetProductPath
 * or GetEditionCode and checks the path, edition and code found and how often each source was
 * read. cleanup releases the thread's state after every test, so each test starts a fresh walk.
 * The data-driven test covers the walk up the folder chain; the others cover when the registry is
 * read, keeping the code after a success, keeping nothing after a failure, state per thread, and
 * the default sources.
 */
#include <thread>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTest>

#include "automation/object_factory.h"
#include "automation/runtime_error.h"
#include "sys/product_path.h"
#include "sys/registry_reader.h"

using namespace Qt::Literals::StringLiterals;
using orb::Variant;

namespace {

// Product path sources that answer what a test sets and count how often they were read.
struct FakeInstallation {
    // Leaving registryPath out makes it an empty Variant, which the registry fake treats as a
    // missing value.
    FakeInstallation(QString executable, QString ownFolder, Variant registryPath = {})
        : executable(std::move(executable)),
          ownFolder(std::move(ownFolder)),
          registryPath(std::move(registryPath)) {}

    QString executable;
    QString ownFolder;
    Variant registryPath;  // Empty: the value is missing, the default is answered
    int executableReads = 0;
    int ownFolderReads = 0;
    // Each read is kept as key, value name and default joined by '|', so a test compares one
    // string per read.
    QStringList registryReads;

    orb::ProductPathSources sources() {
        return {
            [this] {
                ++executableReads;
                return executable;
            },
            [this] {
                ++ownFolderReads;
                return ownFolder;
            },
            [this](const QString& key, const QString& value, const Variant& defaultValue) {
                registryReads << key + u'|' + value + u'|' + orb::CStr(defaultValue);
                // With no registry value set, the caller's default comes back, as it would for a
                // missing value.
                return registryPath.isEmpty() ? defaultValue : registryPath;
            },
        };
    }
};

// Q7Util.RegistryReader that answers one path, for the default sources.
class OnePathRegistry : public orb::RegistryReader {
public:
    // Ignores the key, the value name and the default, and answers the same path for any read.
    Variant ReadValue(const QString&, const QString&, const Variant&) override {
        return Variant(u"/srv/Norvane"_s);
    }
};

}  // namespace

class TestProductPath : public QObject {
    Q_OBJECT

private slots:
    // Without this, a code kept by one test would be answered to the next test on the same thread.
    void cleanup() { orb::ReleaseProductPathState(); }

    void walksTheFolderChain_data();
    void walksTheFolderChain();
    void registryIsReadOnlyWhenNoFolderTells();
    void codeIsKeptAfterTheFirstWalk();
    void failedWalkKeepsNothing();
    void eachThreadKeepsItsOwnCode();
    void defaultSourcesDescribeTheRunningProgram();
};

void TestProductPath::walksTheFolderChain_data() {
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("ownFolder");
    QTest::addColumn<QString>("registryPath");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("code");

    // A null string; in the registryPath column it becomes an empty Variant, meaning no registry
    // value.
    const QString none;
    // As the rows expect, the path comes back in upper case, the edition is the edition folder's
    // name in upper case, and the code follows the edition: Q7STANDARD gives QSE, Q7EXPRESS gives
    // QEE, and anything else gives QUE.
    QTest::newRow("program in an edition's bin folder")
        << u"/apps/Q7STANDARD/bin/ledger"_s << none << none << u"/APPS/Q7STANDARD"_s
        << u"Q7STANDARD"_s << u"QSE"_s;
    QTest::newRow("lower-case edition folder matches")
        << u"/opt/norvane/q7express/bin/ledger"_s << none << none << u"/OPT/NORVANE/Q7EXPRESS"_s
        << u"Q7EXPRESS"_s << u"QEE"_s;
    QTest::newRow("program right in the edition folder")
        << u"/Q7ULTIMATE/ledger"_s << none << none << u"/Q7ULTIMATE"_s << u"Q7ULTIMATE"_s
        << u"QUE"_s;
    // Walking up from /Q7EXPRESS/Q7STANDARD/a/b, the first edition folder met is Q7STANDARD, so
    // the outer Q7EXPRESS is never reached.
    QTest::newRow("nearest edition folder wins")
        << u"/Q7EXPRESS/Q7STANDARD/a/b/ledger"_s << none << none << u"/Q7EXPRESS/Q7STANDARD"_s
        << u"Q7STANDARD"_s << u"QSE"_s;
    // A folder named NVSystem, in any case, makes its parent the product folder:
    // /apps/Q7Express/NVSystem gives /APPS/Q7EXPRESS.
    QTest::newRow("system folder names its parent")
        << u"/apps/Q7Express/NVSystem/ledger"_s << none << none << u"/APPS/Q7EXPRESS"_s
        << u"Q7EXPRESS"_s << u"QEE"_s;
    // The parent need not be an edition folder: LEDGER2024 becomes the edition, and the code falls
    // to QUE.
    QTest::newRow("system folder names any parent")
        << u"/apps/Ledger2024/nvsystem/bin/ledger"_s << none << none << u"/APPS/LEDGER2024"_s
        << u"LEDGER2024"_s << u"QUE"_s;
    // At the root the system folder has no parent, so the path and edition stay empty while the
    // code is still QUE.
    QTest::newRow("system folder at the root names nothing")
        << u"/nvsystem/ledger"_s << none << none << QString() << QString() << u"QUE"_s;
    // When the program is the surrogate host, its own path (which even holds Q7STANDARD) is
    // ignored, and the component's folder is walked instead.
    QTest::newRow("surrogate host walks the component's folder")
        << u"/usr/lib/Q7STANDARD/dllhost.exe"_s << u"/apps/Q7Express/NVSYSTEM"_s << none
        << u"/APPS/Q7EXPRESS"_s << u"Q7EXPRESS"_s << u"QEE"_s;
    QTest::newRow("development host walks the component's folder")
        << u"/home/dev/build/bin/orb-usermgr"_s << u"/home/dev/q7standard/lib"_s << none
        << u"/HOME/DEV/Q7STANDARD"_s << u"Q7STANDARD"_s << u"QSE"_s;
    // orb-usermgr2 is not a host name, so the program's own path is walked, and the component's
    // folder (/Q7EXPRESS) plays no part.
    QTest::newRow("other host names are compared exactly")
        << u"/Q7STANDARD/bin/orb-usermgr2"_s << u"/Q7EXPRESS"_s << none << u"/Q7STANDARD"_s
        << u"Q7STANDARD"_s << u"QSE"_s;
    // The registry path is returned as read, with its case kept. The edition is Q7ULTIMATE and the
    // code QUE, even though the path names q7express.
    QTest::newRow("no edition folder: registry path as read")
        << u"/usr/bin/ledger"_s << u"/usr/lib"_s << u"/srv/Norvane/q7express"_s
        << u"/srv/Norvane/q7express"_s << u"Q7ULTIMATE"_s << u"QUE"_s;
    // With neither an edition folder nor a registry value, the component's own folder becomes the
    // path, in upper case.
    QTest::newRow("no edition folder, no registry value: own folder")
        << u"/usr/bin/ledger"_s << u"/usr/lib/orb"_s << none << u"/USR/LIB/ORB"_s << u"Q7ULTIMATE"_s
        << u"QUE"_s;
    // An empty program path skips the walk and goes to the registry and then to the component's
    // own folder.
    QTest::newRow("program file unknown: straight to the fallback")
        << QString() << u"/usr/lib/orb"_s << none << u"/USR/LIB/ORB"_s << u"Q7ULTIMATE"_s
        << u"QUE"_s;
    // The walk does not stop at 128 characters; the whole path, upper-cased, is kept.
    QTest::newRow("path longer than 128 characters")
        << u"/srv/"_s + QString(150, u'x') + u"/Q7Standard/bin/ledger"_s << none << none
        << u"/SRV/"_s + QString(150, u'X') + u"/Q7STANDARD"_s << u"Q7STANDARD"_s << u"QSE"_s;
}

void TestProductPath::walksTheFolderChain() {
    QFETCH(QString, executable);
    QFETCH(QString, ownFolder);
    QFETCH(QString, registryPath);
    QFETCH(QString, path);
    QFETCH(QString, edition);
    QFETCH(QString, code);
    FakeInstallation installation(executable, ownFolder,
                                  registryPath.isEmpty() ? Variant() : Variant(registryPath));
    orb::SetProductPathSources(installation.sources());

    QString foundPath;
    QString foundEdition;
    orb::GetProductPath(foundPath, foundEdition);

    QCOMPARE(foundPath, path);
    QCOMPARE(foundEdition, edition);
    QCOMPARE(orb::GetEditionCode(), code);
}

void TestProductPath::registryIsReadOnlyWhenNoFolderTells() {
    FakeInstallation installation(u"/Q7STANDARD/bin/ledger"_s, u"/Q7EXPRESS"_s);
    orb::SetProductPathSources(installation.sources());
    QCOMPARE(orb::GetEditionCode(), u"QSE"_s);
    // The edition was found in the program's path, so neither the registry nor the component's
    // folder was read.
    QCOMPARE(installation.registryReads, QStringList());
    QCOMPARE(installation.ownFolderReads, 0);

    // Released so the next call walks again instead of answering the kept QSE.
    orb::ReleaseProductPathState();
    installation.executable = u"/usr/bin/ledger"_s;
    orb::SetProductPathSources(installation.sources());
    QCOMPARE(orb::GetEditionCode(), u"QUE"_s);
    // Exactly one read: the product key's Path value.
    QCOMPARE(installation.registryReads,
             QStringList{u"HKEY_LOCAL_MACHINE\\SOFTWARE\\NORVANE\\NVPRODUCT\\|Path|"_s});
}

void TestProductPath::codeIsKeptAfterTheFirstWalk() {
    FakeInstallation installation(u"/Q7EXPRESS/bin/ledger"_s, {});
    orb::SetProductPathSources(installation.sources());

    QCOMPARE(orb::GetEditionCode(), u"QEE"_s);
    installation.executable = u"/Q7STANDARD/bin/ledger"_s;
    // The changed program path is not looked at; the code from the first walk is answered.
    QCOMPARE(orb::GetEditionCode(), u"QEE"_s);

    // A single read of the program path shows the second call never walked.
    QCOMPARE(installation.executableReads, 1);
    QCOMPARE(installation.registryReads.size(), 0);
}

void TestProductPath::failedWalkKeepsNothing() {
    FakeInstallation installation(u"/usr/bin/ledger"_s, u"/usr/lib"_s);
    orb::ProductPathSources failing = installation.sources();
    // Only the registry read is replaced; its error must reach the caller unchanged.
    failing.readRegistry = [](const QString&, const QString&, const Variant&) -> Variant {
        throw orb::AutomationError(429, u"Cannot create object 'Q7Util.RegistryReader'"_s);
    };
    orb::SetProductPathSources(failing);

    try {
        orb::GetEditionCode();
        QFAIL("the registry failure did not reach the caller");
    } catch (const orb::AutomationError& error) {
        QCOMPARE(error.number(), 429);
    }

    // The registry read still throws, but this path names an edition, so the registry is not
    // reached. Answering QSE shows the failed walk left nothing behind.
    installation.executable = u"/Q7STANDARD/bin/ledger"_s;
    failing.executablePath = installation.sources().executablePath;
    orb::SetProductPathSources(failing);
    QCOMPARE(orb::GetEditionCode(), u"QSE"_s);
}

void TestProductPath::eachThreadKeepsItsOwnCode() {
    FakeInstallation installation(u"/Q7EXPRESS/bin/ledger"_s, {});
    orb::SetProductPathSources(installation.sources());
    QCOMPARE(orb::GetEditionCode(), u"QEE"_s);

    FakeInstallation otherInstallation(u"/Q7STANDARD/bin/ledger"_s, {});
    QString otherThreadsCode;
    // The other thread sets its own sources and releases its own state before it ends.
    std::thread other([&] {
        orb::SetProductPathSources(otherInstallation.sources());
        otherThreadsCode = orb::GetEditionCode();
        orb::ReleaseProductPathState();
    });
    other.join();

    QCOMPARE(otherThreadsCode, u"QSE"_s);
    // Still QEE, with a single read of the program path, so the other thread neither replaced nor
    // reused this thread's kept code.
    QCOMPARE(orb::GetEditionCode(), u"QEE"_s);
    QCOMPARE(installation.executableReads, 1);
}

void TestProductPath::defaultSourcesDescribeTheRunningProgram() {
    const orb::ProductPathSources sources = orb::DefaultProductPathSources();
    QCOMPARE(sources.executablePath(), QCoreApplication::applicationFilePath());
    // This code is linked into the test program itself.
    QCOMPARE(sources.ownFolder(), QCoreApplication::applicationDirPath());

    // The default registry read creates its reader through the object factory under this ProgID,
    // so the fake registered here decides what is read. It is unregistered straight after the
    // read.
    orb::ObjectFactoryRegistry::registerFactory(orb::progid::RegistryReader,
                                                [] { return std::make_shared<OnePathRegistry>(); });
    const Variant read = sources.readRegistry(orb::kProductKey, orb::kProductPathValue, Variant());
    orb::ObjectFactoryRegistry::unregisterFactory(orb::progid::RegistryReader);
    QCOMPARE(orb::CStr(read), u"/srv/Norvane"_s);
}

QTEST_GUILESS_MAIN(TestProductPath)
#include "tst_product_path.moc"
