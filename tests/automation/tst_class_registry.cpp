// Finding classes in the registry file and the failures of creating them from it. Creating
// the component itself from its registration is tested with the component.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "automation/class_registry.h"
#include "automation/object_factory.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kClassId = u"{6A1D3F2B-8C4E-4B7A-9E2D-0F1A2B3C4D5E}"_s;

// Sets an environment variable, or removes it (no value), for the life of the object.
class EnvironmentSetting {
public:
    EnvironmentSetting(const char* name, const std::optional<QString>& value) : m_name(name) {
        if (qEnvironmentVariableIsSet(name)) {
            m_previous = qgetenv(name);
        }
        value ? qputenv(name, QFile::encodeName(*value)) : qunsetenv(name);
    }
    ~EnvironmentSetting() { m_previous ? qputenv(m_name, *m_previous) : qunsetenv(m_name); }
    EnvironmentSetting(const EnvironmentSetting&) = delete;
    EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

private:
    const char* m_name;
    std::optional<QByteArray> m_previous;
};

void writeFile(const QString& path, const QString& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// A registration as a person would write it by hand, braces and all.
QString registrationOf(const QString& progId, const QString& server) {
    return u"[HKEY_CLASSES_ROOT\\%1\\CLSID]\nDefault=%2\n"
           u"[HKEY_CLASSES_ROOT\\CLSID\\%2\\InprocServer32]\nDefault=%3\nThreadingModel=Apartment\n"_s
               .arg(progId, kClassId, server);
}

}  // namespace

class TestClassRegistry : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_folder;

private slots:
    void findsAHandWrittenRegistrationWhateverTheSpelling() {
        const EnvironmentSetting settings("ORB_SETTINGS_DIR", m_folder.path());
        writeFile(m_folder.filePath(u"registry.conf"_s),
                  registrationOf(u"Test.Gauge"_s, u"/opt/test/libgauge.so.1"_s).toLower());
        const auto found = orb::FindRegisteredClass(u"TEST.GAUGE"_s);
        QVERIFY(found);
        QCOMPARE(found->clsid, QUuid::fromString(kClassId));
        QCOMPARE(found->inprocServer, u"/opt/test/libgauge.so.1"_s);
        QCOMPARE(found->threadingModel, u"apartment"_s);
    }

    void aUsersRegistrationComesBeforeTheMachines() {
        QTemporaryDir user;
        QTemporaryDir machine;
        const EnvironmentSetting home("XDG_CONFIG_HOME", user.path());
        const EnvironmentSetting dirs("XDG_CONFIG_DIRS", machine.path());
        const EnvironmentSetting noFolder("ORB_SETTINGS_DIR", std::nullopt);
        writeFile(machine.filePath(u"orb-usermgr/registry.conf"_s),
                  registrationOf(u"Test.Gauge"_s, u"/usr/lib/libgauge.so.1"_s) +
                      registrationOf(u"Test.Dial"_s, u"/usr/lib/libdial.so.1"_s)
                          .replace(kClassId, u"{00112233-4455-6677-8899-AABBCCDDEEFF}"_s));
        writeFile(user.filePath(u"orb-usermgr/registry.conf"_s),
                  registrationOf(u"Test.Gauge"_s, u"/home/me/lib/libgauge.so.1"_s));
        QCOMPARE(orb::FindRegisteredClass(u"Test.Gauge"_s)->inprocServer,
                 u"/home/me/lib/libgauge.so.1"_s);
        QCOMPARE(orb::FindRegisteredClass(u"Test.Dial"_s)->inprocServer,
                 u"/usr/lib/libdial.so.1"_s);
        QCOMPARE(orb::RegistryFileToWrite(), user.filePath(u"orb-usermgr/registry.conf"_s));
    }

    void creationFromTheRegistryFailsWith429SayingWhy_data() {
        QTest::addColumn<QString>("registry");
        QTest::addColumn<QString>("cause");
        QTest::newRow("no registration") << QString() << u"该类未注册"_s;
        QTest::newRow("a ProgID without a server")
            << registrationOf(u"Test.Gauge"_s, QString()) << u"该类未注册"_s;
        QTest::newRow("a server that is not there")
            << registrationOf(u"Test.Gauge"_s, u"/nowhere/libgauge.so.1"_s)
            << u"/nowhere/libgauge.so.1"_s;
        QTest::newRow("a library that is no server")
            << registrationOf(u"Test.Gauge"_s, QStringLiteral(ORB_AUTOMATION_LIBRARY))
            << u"has no entry point DllGetClassObject"_s;
    }

    void creationFromTheRegistryFailsWith429SayingWhy() {
        QFETCH(QString, registry);
        QFETCH(QString, cause);
        const EnvironmentSetting settings("ORB_SETTINGS_DIR", m_folder.path());
        writeFile(m_folder.filePath(u"registry.conf"_s), registry);
        try {
            orb::CreateObject(u"Test.Gauge"_s);
            QFAIL("created an object without a working registration");
        } catch (const orb::AutomationError& error) {
            QCOMPARE(error.number(), 429);
            QCOMPARE(error.source(), u"Test.Gauge"_s);
            QVERIFY2(error.description().contains(cause), qPrintable(error.description()));
        }
    }
};

QTEST_GUILESS_MAIN(TestClassRegistry)
#include "tst_class_registry.moc"
