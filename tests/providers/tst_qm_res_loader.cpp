/*
 * Tests QmResLoader, which translates source texts using compiled catalogues chosen by folder,
 * base name and language code. The expected texts are read from the .ts sources through
 * ReadTsFile, so every built entry is checked against its own source. The fixture catalogues under
 * ORB_TEST_CATALOGUES cover empty, unfinished and other-context entries. Failures are checked by
 * their automation error number, with 326 for a missing entry and 53 for a missing catalogue. The
 * chs language answers with the source text itself.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "automation/runtime_error.h"
#include "providers/qm_res_loader.h"
#include "support/error_number.h"
#include "ts_catalogue.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Folder of the fixture catalogues, fixed at build time by the ORB_TEST_CATALOGUES macro.
const QString kFixtures = QStringLiteral(ORB_TEST_CATALOGUES);

// The error a load raises, 0 when it answers.
int errorOf(orb::QmResLoader& loader, const QString& text) {
    // ErrorNumberOf runs the lambda and reports the error it raised; the translated text itself is
    // thrown away.
    return orb::test::ErrorNumberOf([&] { loader.translate(text); });
}

// Scans the language's .ts source and returns the first translation whose source matches, or an
// empty string when none does.
QString catalogueTranslation(const QString& language, const QString& source) {
    for (const auto& message : orb::test::ReadTsFile(orb::test::CatalogueSource(language))) {
        if (message.source == source) {
            return message.translation;
        }
    }
    return {};
}

// All three setters are applied before the loader is handed out, so every test starts its lookups
// with a fully configured loader.
std::unique_ptr<orb::QmResLoader> loaderFor(const QString& folder, const QString& baseName,
                                            const QString& language) {
    auto loader = std::make_unique<orb::QmResLoader>();
    loader->ResDirectory(folder);
    loader->ResFileBaseName(baseName);
    loader->LanguageID(language);
    return loader;
}

}  // namespace

class TestQmResLoader : public QObject {
    Q_OBJECT

private slots:
    void readsEveryEntryOfTheBuiltCatalogues_data();
    void readsEveryEntryOfTheBuiltCatalogues();
    void simplifiedChineseIsTheBuiltInText();
    void emptyTranslationIsAnEmptyText();
    void missingTranslationRaises_data();
    void missingTranslationRaises();
    void loadedCatalogueIsKept();
    void languageIsReadAtEachLookup();
};

void TestQmResLoader::readsEveryEntryOfTheBuiltCatalogues_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("translation");
    // chs is not listed here; its behaviour without any catalogue is covered by
    // simplifiedChineseIsTheBuiltInText.
    for (const QString& language : {u"en"_s, u"cht"_s}) {
        for (const auto& message : orb::test::ReadTsFile(orb::test::CatalogueSource(language))) {
            // The row name joins the language and the source text, which keeps rows distinct
            // across the two catalogues.
            QTest::newRow(qPrintable(language + u' ' + message.source))
                << language << message.source << message.translation;
        }
    }
}

void TestQmResLoader::readsEveryEntryOfTheBuiltCatalogues() {
    QFETCH(QString, language);
    QFETCH(QString, source);
    QFETCH(QString, translation);
    // No folder: the catalogues next to the program.
    const auto loader = loaderFor(QString(), u"Q7Base"_s, language);

    // Both LoadString and LoadString2 return a Variant, and each must convert through CStr to the
    // same translation.
    QCOMPARE(orb::CStr(loader->LoadString(source)), translation);
    QCOMPARE(orb::CStr(loader->LoadString2(source)), translation);
}

void TestQmResLoader::simplifiedChineseIsTheBuiltInText() {
    // The folder is empty, so the unchanged text that comes back cannot have come from a catalogue
    // file.
    QTemporaryDir empty;
    const auto loader = loaderFor(empty.path(), u"Q7Base"_s, u"chs"_s);
    QCOMPARE(loader->translate(u"任何文字"_s), u"任何文字"_s);
}

void TestQmResLoader::emptyTranslationIsAnEmptyText() {
    const auto loader = loaderFor(kFixtures, u"Q7Test"_s, u"en"_s);
    const orb::Variant answer = loader->LoadString(u"空白"_s);
    // An entry whose translation is empty still answers with a String variant holding an empty
    // string, not an error.
    QCOMPARE(answer.type(), orb::VariantType::String);
    QCOMPARE(orb::CStr(answer), QString());
    // Other entries of the same catalogue keep translating normally.
    QCOMPARE(loader->translate(u"确定"_s), u"OK"_s);
}

void TestQmResLoader::missingTranslationRaises_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("baseName");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("error");

    // Rows expecting 326 find the catalogue but no usable entry in it; rows expecting 53 find no
    // catalogue for that folder, base name and language.
    QTest::newRow("text not in the catalogue")
        << kFixtures << u"Q7Test"_s << u"en"_s << u"不存在"_s << 326;
    QTest::newRow("unfinished translation is left out")
        << kFixtures << u"Q7Test"_s << u"en"_s << u"未完成"_s << 326;
    QTest::newRow("text of another context")
        << kFixtures << u"Q7Test"_s << u"en"_s << u"别处"_s << 326;
    QTest::newRow("spaces are part of the text")
        << kFixtures << u"Q7Test"_s << u"en"_s << u" 确定"_s << 326;
    QTest::newRow("no catalogue for the language")
        << kFixtures << u"Q7Test"_s << u"fr"_s << u"确定"_s << 53;
    QTest::newRow("no catalogue of the name") << kFixtures << u"Q7"_s << u"en"_s << u"确定"_s << 53;
    // The uppercase EN does not select the en catalogue.
    QTest::newRow("language code is matched exactly")
        << kFixtures << u"Q7Test"_s << u"EN"_s << u"确定"_s << 53;
}

void TestQmResLoader::missingTranslationRaises() {
    QFETCH(QString, folder);
    QFETCH(QString, baseName);
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(int, error);
    const auto loader = loaderFor(folder, baseName, language);
    QCOMPARE(errorOf(*loader, text), error);
}

void TestQmResLoader::loadedCatalogueIsKept() {
    QTemporaryDir folder;
    // The copy lives in a temporary folder so it can be deleted after the first lookup without
    // touching the fixtures.
    const QString copy = QDir(folder.path()).filePath(u"Q7Test_en.qm"_s);
    QVERIFY(QFile::copy(QDir(kFixtures).filePath(u"Q7Test_en.qm"_s), copy));
    // A catalogue under a shorter name must not stand in for a missing language.
    QVERIFY(QFile::copy(copy, QDir(folder.path()).filePath(u"Q7Test.qm"_s)));
    const auto loader = loaderFor(folder.path(), u"Q7Test"_s, u"en"_s);

    QCOMPARE(loader->translate(u"确定"_s), u"OK"_s);
    QVERIFY(QFile::remove(copy));
    // The lookup still succeeds after the file is gone, so the catalogue was held in memory from
    // the first lookup.
    QCOMPARE(loader->translate(u"确定"_s), u"OK"_s);

    const auto fresh = loaderFor(folder.path(), u"Q7Test"_s, u"en"_s);
    // A fresh loader in the same folder sees only Q7Test.qm and raises 53, showing that the
    // unsuffixed file is not used as a fallback.
    QCOMPARE(errorOf(*fresh, u"确定"_s), 53);
    loader->LanguageID(u"de"_s);
    // After the language changes, the kept loader looks for a de catalogue and fails with 53 as
    // well.
    QCOMPARE(errorOf(*loader, u"确定"_s), 53);
}

void TestQmResLoader::languageIsReadAtEachLookup() {
    const QString title = u"诺凡提示"_s;
    const auto loader = loaderFor(QString(), u"Q7Base"_s, u"en"_s);
    // The same loader follows each language change; for chs the title comes back unchanged.
    QCOMPARE(loader->translate(title), catalogueTranslation(u"en"_s, title));
    loader->LanguageID(u"cht"_s);
    QCOMPARE(loader->translate(title), catalogueTranslation(u"cht"_s, title));
    loader->LanguageID(u"chs"_s);
    QCOMPARE(loader->translate(title), title);
}

QTEST_GUILESS_MAIN(TestQmResLoader)
#include "tst_qm_res_loader.moc"
