/*
 * Runs WidgetFrmResLoader against real Qt widgets. Form builds a small dialog of named controls
 * with Simplified Chinese captions. LoadFrmResStrings replaces those captions with the catalogue's
 * translations and returns a list of "objectName=caption" entries for the captions it changed.
 * SetFrmFont sets the language's face and size on the window and its controls. The expected texts
 * come from the same .ts catalogue through catalogueTranslation. The last test goes through
 * orb::LoadFrmTexts with the real providers registered. cleanup drops the language state and
 * ORB_LANG so that no test's language reaches the next.
 */
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "automation/object_factory.h"
#include "automation/runtime_error.h"
#include "i18n/language.h"
#include "providers/frm_res_loader.h"
#include "providers/register_providers.h"
#include "providers/register_window_providers.h"
#include "support/error_number.h"
#include "ts_catalogue.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Scans the catalogue and takes the first message with this source. A source not in the catalogue
// gives an empty string.
QString catalogueTranslation(const QString& language, const QString& source) {
    for (const auto& message : orb::test::ReadTsFile(orb::test::CatalogueSource(language))) {
        if (message.source == source) {
            return message.translation;
        }
    }
    return {};
}

// A small dialog with one control of each kind, named and captioned as a window would be.
class Form : public QWidget {
public:
    // lblUserNam is marked auto-size and both labels are sized to their design text, so a test can
    // see which sizes change. lblUnknown's text is not in the catalogue. lstUser carries a bold
    // 12-point design font of its own.
    Form() {
        setObjectName(u"frmUserInfo"_s);
        setWindowTitle(u"用户信息"_s);
        lblUserNam = add<QLabel>(u"lblUserNam"_s, u"用户名称："_s);
        lblSpaced = add<QLabel>(u"lblSpaced"_s, u"  描述： "_s);
        lblUserNam->setProperty(orb::WidgetFrmResLoader::kAutoSizeProperty, true);
        lblUserNam->adjustSize();
        lblSpaced->adjustSize();
        lblUnknown = add<QLabel>(u"lblUnknown"_s, u"目录里没有的文字"_s);
        chkForbidden = add<QCheckBox>(u"chkForbidden"_s, u"禁用"_s);
        framLogin = new QGroupBox(u"登录方式"_s, this);
        framLogin->setObjectName(u"framLogin"_s);
        optWarrant = new QRadioButton(u"传统认证方式"_s, framLogin);
        // The trailing 0 is part of the name and shows up as such in the applied list.
        optWarrant->setObjectName(u"optWarrant0"_s);
        cmdOK = add<QPushButton>(u"cmdOK"_s, u"确定(&O)"_s);
        txtUserName = new QLineEdit(u"用户名称"_s, this);
        txtUserName->setObjectName(u"txtUserName"_s);
        lstUser = new QListWidget(this);
        lstUser->setObjectName(u"lstUser"_s);
        QFont designFont(u"宋体"_s, 12);
        designFont.setBold(true);
        lstUser->setFont(designFont);
    }

    template <class Control>
    Control* add(const QString& name, const QString& text) {
        // Builds any control whose constructor takes a text and a parent, and names it.
        auto* control = new Control(text, this);
        control->setObjectName(name);
        return control;
    }

    QLabel* lblUserNam;
    QLabel* lblSpaced;
    QLabel* lblUnknown;
    QCheckBox* chkForbidden;
    QGroupBox* framLogin;
    QRadioButton* optWarrant;
    QPushButton* cmdOK;
    QLineEdit* txtUserName;
    QListWidget* lstUser;
};

// Walks from LBound to UBound inclusive. An empty list (0 to -1) runs no iteration.
QStringList itemsOf(orb::ResStringList& list) {
    QStringList items;
    for (int32_t i = list.LBound(); i <= list.UBound(); ++i) {
        items << list(i);
    }
    return items;
}

}  // namespace

class TestFrmResLoader : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void translatesEveryCaption_data();
    void translatesEveryCaption();
    void simplifiedChineseKeepsTheDesign();
    void missingCatalogueRaisesAndChangesNothing();
    void listIndexOutsideTheBoundsRaises();
    void windowMustBeAWidget_data();
    void windowMustBeAWidget();
    void fontOfTheLanguage_data();
    void fontOfTheLanguage();
    void windowLoadThroughTheLookup();
};

// Runs after every test, so the state left by windowLoadThroughTheLookup and its ORB_LANG setting
// do not reach later tests.
void TestFrmResLoader::cleanup() {
    orb::ReleaseLanguageState();
    qunsetenv("ORB_LANG");
}

void TestFrmResLoader::translatesEveryCaption_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << u"en"_s;
    QTest::newRow("Traditional Chinese") << u"cht"_s;
}

void TestFrmResLoader::translatesEveryCaption() {
    QFETCH(QString, language);
    const auto in = [&](const QString& source) { return catalogueTranslation(language, source); };
    Form form;
    // Taken before loading, to show later that a label without auto-size keeps its design size.
    const QSize spacedDesignSize = form.lblSpaced->size();
    orb::WidgetFrmResLoader loader;
    orb::ObjectPtr extra;

    const orb::ResStringListPtr applied =
        loader.LoadFrmResStrings(&form, language, QString(), u"Q7Base"_s, extra);

    QCOMPARE(form.windowTitle(), in(u"用户信息"_s));
    QCOMPARE(form.lblUserNam->text(), in(u"用户名称："_s));
    // The spaces around the design text survive, and only the trimmed text is translated.
    QCOMPARE(form.lblSpaced->text(), u"  "_s + in(u"描述："_s) + u" "_s);
    QCOMPARE(form.chkForbidden->text(), in(u"禁用"_s));
    QCOMPARE(form.framLogin->title(), in(u"登录方式"_s));
    QCOMPARE(form.optWarrant->text(), in(u"传统认证方式"_s));
    QCOMPARE(form.cmdOK->text(), in(u"确定(&O)"_s));
    QCOMPARE(form.lblUnknown->text(), u"目录里没有的文字"_s);
    QCOMPARE(form.txtUserName->text(), u"用户名称"_s);  // a text box's content is data
    // An auto-sized label fits its new text; any other keeps its design size.
    QCOMPARE(form.lblUserNam->size(), form.lblUserNam->sizeHint());
    QCOMPARE(form.lblSpaced->size(), spacedDesignSize);
    // One entry per translated caption, in the order the controls were created, window first.
    // Untranslated lblUnknown, txtUserName and lstUser have no entry.
    const QStringList expected{
        u"frmUserInfo="_s + form.windowTitle(),    u"lblUserNam="_s + form.lblUserNam->text(),
        u"lblSpaced="_s + form.lblSpaced->text(),  u"chkForbidden="_s + form.chkForbidden->text(),
        u"framLogin="_s + form.framLogin->title(), u"optWarrant0="_s + form.optWarrant->text(),
        u"cmdOK="_s + form.cmdOK->text()};
    QCOMPARE(itemsOf(*applied), expected);
}

// In chs nothing is changed, and the list is empty with bounds 0 to -1.
void TestFrmResLoader::simplifiedChineseKeepsTheDesign() {
    Form form;
    orb::WidgetFrmResLoader loader;
    orb::ObjectPtr extra;

    const orb::ResStringListPtr applied =
        loader.LoadFrmResStrings(&form, u"chs"_s, QString(), u"Q7Base"_s, extra);

    QCOMPARE(applied->LBound(), 0);
    QCOMPARE(applied->UBound(), -1);
    QCOMPARE(form.cmdOK->text(), u"确定(&O)"_s);
    QCOMPARE(form.windowTitle(), u"用户信息"_s);
}

// An empty temporary directory holds no catalogue, so the load raises kFileNotFound before it
// touches any caption.
void TestFrmResLoader::missingCatalogueRaisesAndChangesNothing() {
    QTemporaryDir empty;
    Form form;
    orb::WidgetFrmResLoader loader;
    orb::ObjectPtr extra;

    QCOMPARE(orb::test::ErrorNumberOf([&] {
                 loader.LoadFrmResStrings(&form, u"en"_s, empty.path(), u"Q7Base"_s, extra);
             }),
             orb::QmResLoader::kFileNotFound);
    QCOMPARE(form.cmdOK->text(), u"确定(&O)"_s);
}

// One index below LBound and one above UBound both raise kSubscriptOutOfRange.
void TestFrmResLoader::listIndexOutsideTheBoundsRaises() {
    Form form;
    orb::WidgetFrmResLoader loader;
    orb::ObjectPtr extra;
    const orb::ResStringListPtr applied =
        loader.LoadFrmResStrings(&form, u"en"_s, QString(), u"Q7Base"_s, extra);

    for (int32_t index : {applied->LBound() - 1, applied->UBound() + 1}) {
        QCOMPARE(orb::test::ErrorNumberOf([&] { applied->Item(index); }),
                 orb::WidgetFrmResLoader::kSubscriptOutOfRange);
    }
}

// A null window raises 91 and a QObject that is not a widget raises 13, in both SetFrmFont and
// LoadFrmResStrings.
void TestFrmResLoader::windowMustBeAWidget_data() {
    QTest::addColumn<bool>("givesAnObject");
    QTest::addColumn<int>("error");
    QTest::newRow("no window") << false << 91;
    QTest::newRow("not a widget") << true << 13;
}

void TestFrmResLoader::windowMustBeAWidget() {
    QFETCH(bool, givesAnObject);
    QFETCH(int, error);
    QObject notAWidget;
    QObject* window = givesAnObject ? &notAWidget : nullptr;
    orb::WidgetFrmResLoader loader;
    orb::ObjectPtr extra;

    QCOMPARE(orb::test::ErrorNumberOf([&] { loader.SetFrmFont(window, u"en"_s); }), error);
    QCOMPARE(orb::test::ErrorNumberOf(
                 [&] { loader.LoadFrmResStrings(window, u"en"_s, QString(), u"Q7Base"_s, extra); }),
             error);
}

void TestFrmResLoader::fontOfTheLanguage_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("family");  // empty: the desktop's UI font
    QTest::addColumn<int>("pointSize");   // 0: the desktop's UI size

    QTest::newRow("Simplified Chinese") << u"chs"_s << u"Noto Sans CJK SC"_s << 9;
    QTest::newRow("Traditional Chinese") << u"cht"_s << u"Noto Sans CJK TC"_s << 9;
    QTest::newRow("English") << u"en"_s << QString() << 0;
}

void TestFrmResLoader::fontOfTheLanguage() {
    QFETCH(QString, code);
    QFETCH(QString, family);
    QFETCH(int, pointSize);
    // The CJK rows need the named face installed, and English needs none.
    if (!family.isEmpty() && !QFontDatabase::hasFamily(family)) {
        QSKIP("this machine lacks the CJK faces (Debian: fonts-noto-cjk)");
    }
    const QFont desktop = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const QString expectedFamily = family.isEmpty() ? desktop.family() : family;
    const qreal expectedSize = pointSize == 0 ? desktop.pointSizeF() : pointSize;
    Form form;
    orb::WidgetFrmResLoader loader;

    // The variant answer is read as a string. It must start with the face that was applied.
    const QString answer = orb::CStr(loader.SetFrmFont(&form, code));

    QCOMPARE(form.font().family(), expectedFamily);
    QCOMPARE(form.font().pointSizeF(), expectedSize);
    QCOMPARE(form.cmdOK->font().family(), expectedFamily);
    // A control with a design font of its own takes the face and size, keeps its weight.
    QCOMPARE(form.lstUser->font().family(), expectedFamily);
    QCOMPARE(form.lstUser->font().pointSizeF(), expectedSize);
    QVERIFY(form.lstUser->font().bold());
    QVERIFY2(answer.startsWith(expectedFamily), qPrintable(answer));
}

// The real providers are registered, and with ORB_LANG set to en the whole path runs in English.
// The seven CRLFs match the seven captions changed in translatesEveryCaption, cmdOK last. The
// window keeps the desktop's UI face, as English sets no face of its own.
void TestFrmResLoader::windowLoadThroughTheLookup() {
    orb::RegisterProviders();
    orb::RegisterWindowProviders();
    qputenv("ORB_LANG", "en");
    Form form;

    const QString items = orb::LoadFrmTexts(&form, {});

    QCOMPARE(form.cmdOK->text(), catalogueTranslation(u"en"_s, u"确定(&O)"_s));
    QCOMPARE(form.font().family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    QVERIFY(items.endsWith(u"cmdOK="_s + form.cmdOK->text() + u"\r\n"_s));
    QCOMPARE(items.count(u"\r\n"_s), 7);
}

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(TestFrmResLoader)
#include "tst_frm_res_loader.moc"
