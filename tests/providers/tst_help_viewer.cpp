/*
 * Checks the help provider. The static topic page for topic 380007 must carry a localized title
 * and command words in each of three languages. An unknown topic must raise an automation error. A
 * component created by prog id must show a single help window, and that window must be destroyed
 * when the component is released.
 */
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTextBrowser>

#include "automation/object_factory.h"
#include "automation/runtime_error.h"
#include "component/prog_ids.h"
#include "providers/help/help_viewer.h"
#include "providers/help/register_help.h"

using namespace Qt::Literals::StringLiterals;

class TestHelpViewer : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a language code with the title and the command words that the page for that
    // language must contain.
    void everyLanguageHasTheUserListPage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("commands");
        QTest::newRow("chs") << u"chs"_s << u"系统用户管理"_s
                             << QStringList{u"新增"_s, u"属性"_s, u"删除"_s, u"授权"_s, u"刷新"_s};
        QTest::newRow("cht") << u"cht"_s << u"系統使用者管理"_s
                             << QStringList{u"新增"_s, u"屬性"_s, u"刪除"_s, u"授權"_s,
                                            u"重新整理"_s};
        QTest::newRow("en") << u"en"_s << u"System User Management"_s
                            << QStringList{u"New"_s, u"Properties"_s, u"Delete"_s, u"Authorize"_s,
                                           u"Refresh"_s};
    }

    void everyLanguageHasTheUserListPage() {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QStringList, commands);
        const QString page = orb::HelpViewer::TopicPage(380007, language);
        // The title is matched as the whole title element, so the same words appearing elsewhere
        // on the page cannot satisfy the check.
        QVERIFY(page.contains(u"<title>"_s + title + u"</title>"_s));
        for (const QString& command : commands) {
            // QVERIFY2 reports the missing word, so a failing row names the command it lacked.
            QVERIFY2(page.contains(command), qPrintable(command));
        }
    }

    void unknownTopicIsAnError() {
        try {
            orb::HelpViewer::TopicPage(1, u"chs"_s);
            // This line is reached only if TopicPage returned a page instead of throwing.
            QFAIL("a page for an unknown topic");
        } catch (const orb::AutomationError& error) {
            QCOMPARE(error.number(), 5);
        }
    }

    void showHelpOpensOneWindowCreatedByProgId() {
        // Registration comes first, so the prog id below can be resolved.
        orb::RegisterHelpProvider();
        auto help = orb::CreateObjectAs<orb::HelpComponent>(orb::progid::Help);
        help->ShowHELP(380007, 0, QString(), 0, 0, 2);
        // The second call with the same arguments must reuse the window that is already shown, not
        // open another one.
        help->ShowHELP(380007, 0, QString(), 0, 0, 2);
        QList<QDialog*> windows;
        // Windows are found by object name among the visible top-level widgets, so hidden
        // leftovers are not counted.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == u"helpWindow"_s && widget->isVisible()) {
                windows << static_cast<QDialog*>(widget);
            }
        }
        QCOMPARE(windows.size(), 1);
        QCOMPARE(windows[0]->windowTitle(), u"系统用户管理 - 帮助"_s);
        QVERIFY(!windows[0]->findChild<QTextBrowser*>()->toPlainText().isEmpty());
        // Releasing the component, as its window's unload does, takes the help away.
        QPointer<QDialog> shown = windows[0];
        help.reset();
        // A QPointer becomes null once its object is destroyed, so this proves that resetting the
        // component destroyed the window.
        QVERIFY(shown.isNull());
    }
};

QTEST_MAIN(TestHelpViewer)
#include "tst_help_viewer.moc"
