/*
 * Tests the settings-based providers. SettingsLangInfo picks the current language,
 * IniRegistryReader reads registry-style values from an INI file, and the providers are also
 * checked for creation by prog id, text lookup through GetLangText, and the product path fallback.
 * Every test gets a fresh temporary folder. init unsets the variables in kEnvironment and points
 * the XDG configuration folders into that folder. cleanup releases the shared language and product
 * path state and restores the variables that initTestCase saved once. Each test writes its files
 * before constructing or calling the provider under test.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "automation/object_factory.h"
#include "component/prog_ids.h"
#include "component/service_contract.h"
#include "i18n/language.h"
#include "i18n/localization_prog_ids.h"
#include "providers/ini_registry_reader.h"
#include "providers/register_providers.h"
#include "providers/settings_lang_info.h"
#include "sys/product_path.h"
#include "sys/registry_reader.h"
#include "ts_catalogue.h"

using namespace Qt::Literals::StringLiterals;
using orb::Variant;

namespace {

// These are the variables the providers read; they are saved once and restored after every test.
const QList<QByteArray> kEnvironment = {"ORB_LANG", "ORB_SETTINGS_DIR", "XDG_CONFIG_HOME",
                                        "XDG_CONFIG_DIRS"};

// The parent folders are created first. QVERIFY only returns from this helper, so a failed open
// skips the write while the calling test carries on with the failure recorded.
void writeFile(const QString& path, const QString& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content.toUtf8());
}

// Row marker meaning that no file is written or that no variable is set. An empty QString is a
// separate case: a variable set to an empty value.
const QString kNoFile = u"<none>"_s;

}  // namespace

class TestSettingsProviders : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void languageSetting_data();
    void languageSetting();
    void languageSettingIsFoundInTheConfigurationFolders_data();
    void languageSettingIsFoundInTheConfigurationFolders();
    void registryValue_data();
    void registryValue();
    void providersAreCreatedByProgId();
    void lookupWithTheRealProviders();
    void editionFallbackReadsTheRegistryFile();

private:
    // Holds only the variables that were set at start-up; any other variable in kEnvironment is
    // unset again in cleanup.
    QHash<QByteArray, QByteArray> m_savedEnvironment;
    // Replaced in init, so every test and every data row starts with an empty folder.
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestSettingsProviders::initTestCase() {
    for (const QByteArray& name : kEnvironment) {
        if (qEnvironmentVariableIsSet(name.constData())) {
            m_savedEnvironment.insert(name, qgetenv(name.constData()));
        }
    }
}

void TestSettingsProviders::init() {
    m_folder = std::make_unique<QTemporaryDir>();
    for (const QByteArray& name : kEnvironment) {
        qunsetenv(name.constData());
    }
    // Nothing of the machine's own configuration may answer.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_folder->filePath(u"user"_s)));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_folder->filePath(u"machine"_s)));
}

void TestSettingsProviders::cleanup() {
    // Both states outlive a single test, so they are released to keep one row's language or
    // product path from leaking into the next.
    orb::ReleaseLanguageState();
    orb::ReleaseProductPathState();
    for (const QByteArray& name : kEnvironment) {
        if (m_savedEnvironment.contains(name)) {
            qputenv(name.constData(), m_savedEnvironment.value(name));
        } else {
            qunsetenv(name.constData());
        }
    }
}

void TestSettingsProviders::languageSetting_data() {
    QTest::addColumn<QString>("variable");  // kNoFile: not set
    QTest::addColumn<QString>("file");      // kNoFile: no language.conf
    QTest::addColumn<QString>("language");

    // The rows show the order: ORB_LANG first, then language.conf in ORB_SETTINGS_DIR, and chs
    // when neither gives a value.
    QTest::newRow("variable wins over the file")
        << u"en"_s << u"[General]\nLanguage=cht\n"_s << u"en"_s;
    QTest::newRow("file without the variable")
        << kNoFile << u"[General]\nLanguage=cht\n"_s << u"cht"_s;
    // QString() is not kNoFile, so ORB_LANG is set to an empty value and the file answers, even
    // though it has no General header.
    QTest::newRow("empty variable counts as unset") << QString() << u"Language=en\n"_s << u"en"_s;
    // The value is returned unchanged, so EN comes back in upper case.
    QTest::newRow("value answered as written") << u"EN"_s << kNoFile << u"EN"_s;
    QTest::newRow("file without the key") << kNoFile << u"[General]\nOther=en\n"_s << u"chs"_s;
    QTest::newRow("nothing set") << kNoFile << kNoFile << u"chs"_s;
}

void TestSettingsProviders::languageSetting() {
    QFETCH(QString, variable);
    QFETCH(QString, file);
    QFETCH(QString, language);
    // language.conf is therefore looked for at the top level of the temporary folder.
    qputenv("ORB_SETTINGS_DIR", QFile::encodeName(m_folder->path()));
    if (variable != kNoFile) {
        qputenv("ORB_LANG", variable.toUtf8());
    }
    if (file != kNoFile) {
        writeFile(m_folder->filePath(u"language.conf"_s), file);
    }

    QCOMPARE(orb::SettingsLangInfo().CurrentLanguage(), language);
}

void TestSettingsProviders::languageSettingIsFoundInTheConfigurationFolders_data() {
    QTest::addColumn<QString>("userFile");
    QTest::addColumn<QString>("machineFile");
    QTest::addColumn<bool>("settingsDir");
    QTest::addColumn<QString>("language");

    // Without ORB_SETTINGS_DIR, the file is found in an orb-usermgr subfolder of the user's XDG
    // folder before the machine's.
    QTest::newRow("user's file before the machine's")
        << u"Language=en"_s << u"Language=cht"_s << false << u"en"_s;
    QTest::newRow("machine's file") << kNoFile << u"Language=cht"_s << false << u"cht"_s;
    // Once ORB_SETTINGS_DIR points anywhere, even at a folder that does not exist, the XDG files
    // are ignored and the default chs is returned.
    QTest::newRow("ORB_SETTINGS_DIR alone is read")
        << u"Language=en"_s << u"Language=cht"_s << true << u"chs"_s;
}

void TestSettingsProviders::languageSettingIsFoundInTheConfigurationFolders() {
    QFETCH(QString, userFile);
    QFETCH(QString, machineFile);
    QFETCH(bool, settingsDir);
    QFETCH(QString, language);
    if (userFile != kNoFile) {
        writeFile(m_folder->filePath(u"user/orb-usermgr/language.conf"_s), userFile);
    }
    if (machineFile != kNoFile) {
        writeFile(m_folder->filePath(u"machine/orb-usermgr/language.conf"_s), machineFile);
    }
    if (settingsDir) {
        qputenv("ORB_SETTINGS_DIR", QFile::encodeName(m_folder->filePath(u"empty"_s)));
    }

    QCOMPARE(orb::SettingsLangInfo().CurrentLanguage(), language);
}

void TestSettingsProviders::registryValue_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<Variant>("read");

    // The INI group is named after the full key path, written with backslashes.
    const QString product =
        u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\NORVANE\\NVPRODUCT]\n"
        u"Path=/opt/norvane/Q7Standard\nOther=x\n"_s;
    const QString productKey = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\NORVANE\\NVPRODUCT\\"_s;
    const Variant fallback(u"default"_s);

    QTest::newRow("key with trailing backslash")
        << product << productKey << u"Path"_s << Variant(u"/opt/norvane/Q7Standard"_s);
    QTest::newRow("key without trailing backslash")
        << product << u"HKEY_LOCAL_MACHINE\\SOFTWARE\\NORVANE\\NVPRODUCT"_s << u"Path"_s
        << Variant(u"/opt/norvane/Q7Standard"_s);
    // Key and value names match regardless of case.
    QTest::newRow("names compared without case")
        << product << u"hkey_local_machine\\software\\Norvane\\NVProduct\\"_s << u"PATH"_s
        << Variant(u"/opt/norvane/Q7Standard"_s);
    // The quotes keep the comma inside the value instead of splitting it.
    QTest::newRow("quoted value with a comma")
        << u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\NORVANE\\NVPRODUCT]\nPath=\"/srv/a, b\"\n"_s
        << productKey << u"Path"_s << Variant(u"/srv/a, b"_s);
    QTest::newRow("missing value") << product << productKey << u"Folder"_s << fallback;
    QTest::newRow("missing key") << product << u"HKEY_LOCAL_MACHINE\\SOFTWARE\\OTHER\\"_s
                                 << u"Path"_s << fallback;
    // Asking for the parent key does not reach values that belong to the subkey's section.
    QTest::newRow("value of a parent key is not inherited")
        << product << u"HKEY_LOCAL_MACHINE\\SOFTWARE\\NORVANE\\"_s << u"Path"_s << fallback;
    QTest::newRow("no file") << kNoFile << productKey << u"Path"_s << fallback;
}

void TestSettingsProviders::registryValue() {
    QFETCH(QString, file);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(Variant, read);
    qputenv("ORB_SETTINGS_DIR", QFile::encodeName(m_folder->path()));
    if (file != kNoFile) {
        writeFile(m_folder->filePath(u"registry.conf"_s), file);
    }

    // ReadValue returns its third argument whenever the file, the key or the value is missing.
    QCOMPARE(orb::IniRegistryReader().ReadValue(key, value, Variant(u"default"_s)), read);
}

void TestSettingsProviders::providersAreCreatedByProgId() {
    orb::RegisterProviders();

    // Each prog id must resolve to a non-null object of the named interface once RegisterProviders
    // has run.
    QVERIFY(orb::CreateObjectAs<orb::LangInfo>(orb::progid::LangInfo));
    QVERIFY(orb::CreateObjectAs<orb::ResLoader>(orb::progid::ResLoader));
    QVERIFY(orb::CreateObjectAs<orb::RegistryReader>(orb::progid::RegistryReader));
    QVERIFY(orb::CreateObjectAs<orb::NamedValues>(orb::progid::NamedValues));
}

void TestSettingsProviders::lookupWithTheRealProviders() {
    orb::RegisterProviders();
    qputenv("ORB_LANG", "en");
    QString expected;
    // The expected text comes from the en .ts source; if the source appeared twice, the last match
    // would win.
    for (const auto& message : orb::test::ReadTsFile(orb::test::CatalogueSource(u"en"_s))) {
        if (message.source == u"确定删除用户"_s) {
            expected = message.translation;
        }
    }
    // This check makes sure the entry really has a translation, so the comparison below tests an
    // actual lookup.
    QVERIFY(!expected.isEmpty());

    // The text with a trailing space is still found, and the same space is kept on the translated
    // answer.
    QCOMPARE(orb::GetLangText(u"确定删除用户 "_s), expected + u' ');
    // A text without a translation comes back unchanged instead of raising an error.
    QCOMPARE(orb::GetLangText(u"没有译文的文字"_s), u"没有译文的文字"_s);
}

void TestSettingsProviders::editionFallbackReadsTheRegistryFile() {
    orb::RegisterProviders();
    qputenv("ORB_SETTINGS_DIR", QFile::encodeName(m_folder->path()));
    writeFile(m_folder->filePath(u"registry.conf"_s),
              u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\NORVANE\\NVPRODUCT]\nPath=/opt/Q7Express\n"_s);
    orb::ProductPathSources sources = orb::DefaultProductPathSources();
    // The executable path is replaced so it points outside any product folder; the other sources
    // keep their defaults.
    sources.executablePath = [] { return u"/usr/bin/ledger"_s; };
    orb::SetProductPathSources(sources);

    QString path;
    QString edition;
    orb::GetProductPath(path, edition);

    QCOMPARE(path, u"/opt/Q7Express"_s);
    // The path comes from registry.conf, while the edition expected is Q7ULTIMATE rather than the
    // last folder name of that path.
    QCOMPARE(edition, u"Q7ULTIMATE"_s);
}

QTEST_GUILESS_MAIN(TestSettingsProviders)
#include "tst_settings_providers.moc"
