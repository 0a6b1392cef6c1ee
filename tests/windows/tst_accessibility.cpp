// What a screen reader gets from the windows: a name for every control a person can reach,
// labels that name their fields, Tab through every enabled control in order, and the focus
// back on the list, at the selected user, after every command.

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "component/component_state.h"
#include "component/cusermgr.h"
#include "component/user_info_values.h"
#include "i18n/language.h"
#include "providers/help/register_help.h"
#include "providers/register_providers.h"
#include "providers/register_window_providers.h"
#include "store/register_store.h"
#include "store_test_support.h"
#include "windows/common/accessible_names.h"
#include "windows/common/message_box.h"
#include "windows/common/modal_show.h"
#include "windows/user_info/frm_user_info.h"
#include "windows/user_list/frm_user.h"
#include "windows/warrant/frm_warrant.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Stores a user with password login, created by user 1, whose description is its name plus a
// suffix. A failing QCOMPARE returns only from this helper, so the calling test carries on with
// the failure recorded.
void addStoredUser(const QString& name) {
    orb::NewUserInput input;
    input.name = name;
    input.loginMethod = orb::LoginMethod::Password;
    input.password = u"pw"_s;
    input.description = name + u" 的描述"_s;
    input.creator = 1;
    input.now = QDateTime::currentDateTime();
    QCOMPARE(orb::cUserMgr().NewUser(orb::BuildNewUserValues(input)), int16_t(0));
}

// An object without an accessibility interface yields an empty name, which checkNamed then reports
// as unnamed.
QString accessibleName(QObject* object) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(QAccessible::Name) : QString();
}

// \p{Han} matches any CJK ideograph; it catches Chinese text left untranslated in the English run.
bool hasHanCharacters(const QString& text) {
    static const QRegularExpression han(u"\\p{Han}"_s);
    return text.contains(han);
}

// Every control of the window a person reaches by Tab or a click, with what a screen reader
// calls it; and the tool band's buttons, reached by the mouse.
QList<std::pair<QWidget*, QString>> namedControls(QWidget* window) {
    QList<std::pair<QWidget*, QString>> controls;
    // findChildren searches recursively, so controls in nested layouts and inside the tool bars
    // are included.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // The mask is set for both Qt::TabFocus and Qt::StrongFocus. Tool buttons, tool bars and
        // menu bars take no Tab focus but are reached with the mouse, so they count as well.
        const bool reachable = (widget->focusPolicy() & Qt::TabFocus) != 0 ||
                               qobject_cast<QToolButton*>(widget) != nullptr ||
                               qobject_cast<QToolBar*>(widget) != nullptr ||
                               qobject_cast<QMenuBar*>(widget) != nullptr;
        // The tool band's button for tools that do not fit counts while hidden: a narrower
        // window shows it.
        const bool shown =
            widget->isVisibleTo(window) || widget->objectName() == u"qt_toolbar_ext_button"_s;
        if (reachable && shown) {
            controls.append({widget, accessibleName(widget)});
        }
    }
    return controls;
}

// The object names Tab visits, from the focused control until it comes back.
QStringList tabOrder(QWidget* window) {
    QStringList visited;
    // Starts from whatever has focus, so the caller sets focus first; with no focused widget the
    // list is empty.
    QWidget* start = QApplication::focusWidget();
    if (!start) {
        return visited;
    }
    visited << start->objectName();
    // Thirty steps bound the walk in case Tab never comes back to the start.
    for (int step = 0; step < 30; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        // Stops when focus is lost, returns to the start or leaves the window, so the list is one
        // cycle with the start at its head.
        if (!now || now == start || now->window() != window) {
            break;
        }
        visited << now->objectName();
    }
    return visited;
}

}  // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private:
    // Created in init and destroyed in cleanup, so users added in one test do not reach the next.
    std::unique_ptr<orb::test::TemporaryStore> m_store;

    // Load runs before show so the list is filled when it appears; a window that fails to become
    // active only warns, because the focus checks that follow fail on their own.
    std::unique_ptr<orb::frmUser> openList() {
        auto window = std::make_unique<orb::frmUser>();
        window->Load();
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get())) {
            qWarning("the user list did not become active");
        }
        return window;
    }

    // Each dialog shown modally is activated, handed to act and then closed, so a tool click
    // returns once the check has run. The hook stays in place until it is replaced or cleared in
    // cleanup.
    void onDialog(std::function<void(QDialog*)> act) {
        orb::SetModalShowHook([act = std::move(act)](QDialog* shown) {
            shown->activateWindow();
            if (!QTest::qWaitForWindowActive(shown)) {
                qWarning("the dialog did not become active");
            }
            act(shown);
            shown->close();
        });
    }

    // Clicks the tool band's button for the named action as a mouse would; if there is no button,
    // QVERIFY returns from this helper.
    static void clickTool(orb::frmUser& window, const QString& tool) {
        QWidget* button =
            window.ABar->toolBand()->widgetForAction(window.ABar->bandAction(u"Band1"_s, tool));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Drops the cached language state so the next text lookup reads ORB_LANG again; cleanup passes
    // an empty code.
    static void useLanguage(const QByteArray& code) {
        qputenv("ORB_LANG", code);
        orb::ReleaseLanguageState();
    }

    // The what string names the widget's class, object name and language, so a failure points at
    // one control.
    static void checkNamed(QWidget* window, const QByteArray& language) {
        const auto controls = namedControls(window);
        QVERIFY(!controls.isEmpty());
        for (const auto& [widget, name] : controls) {
            const QByteArray what = widget->metaObject()->className() + QByteArray(" ") +
                                    widget->objectName().toUtf8() + " in " + language;
            QVERIFY2(!name.trimmed().isEmpty(), what.constData());
            if (language == "en") {
                QVERIFY2(!hasHanCharacters(name), (what + ": " + name.toUtf8()).constData());
            }
        }
        // Every label names a field: the field takes its text as its name.
        for (QLabel* label : window->findChildren<QLabel*>()) {
            // Hidden labels and Qt's own internal ones, whose object names begin with qt_, are
            // skipped.
            if (!label->isVisibleTo(window) || label->objectName().startsWith(u"qt_"_s)) {
                continue;
            }
            // Every shown label must have a buddy; that field is what the checks below query.
            QVERIFY2(label->buddy(), label->objectName().toUtf8().constData());
            QAccessibleInterface* field = QAccessible::queryAccessibleInterface(label->buddy());
            QVERIFY(field);
            // A screen reader finds the label through the relation; a combo box's own name
            // is its current entry, the other fields are named by their label.
            bool labelled = false;
            for (const auto& [other, relation] : field->relations(QAccessible::Label)) {
                labelled = labelled || other->object() == label;
            }
            QVERIFY2(labelled, label->objectName().toUtf8().constData());
            if (field->role() != QAccessible::ComboBox) {
                QCOMPARE(field->text(QAccessible::Name), orb::FieldNameOfLabel(label->text()));
            }
        }
    }

private slots:
    // Activated once for the whole run, before any window is built, so the widgets the tests query
    // have accessibility interfaces.
    void initTestCase() { QAccessible::setActive(true); }

    // The store comes first and the component state is released before providers and store
    // services are registered. User 1 becomes the current user, every message box is answered Yes,
    // and bob and carol are stored so the list has users to act on.
    void init() {
        m_store = std::make_unique<orb::test::TemporaryStore>();
        orb::ReleaseComponentState();
        orb::RegisterProviders();
        orb::RegisterWindowProviders();
        orb::RegisterHelpProvider();
        orb::store::RegisterStoreServices(m_store->options());
        orb::cUserMgr().UserID(1);
        orb::SetMessageBoxHook([](const orb::ShownMessage&) { return int(orb::mb::Yes); });
        addStoredUser(u"bob"_s);
        addStoredUser(u"carol"_s);
    }

    // The hooks are cleared and the language reset before the store goes; posted deferred deletes
    // are then run so no window deleted later outlives this test.
    void cleanup() {
        orb::SetMessageBoxHook({});
        orb::SetModalShowHook({});
        useLanguage({});
        orb::ReleaseComponentState();
        m_store.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void everyControlHasAName_data() {
        QTest::addColumn<QByteArray>("language");
        QTest::newRow("Simplified Chinese") << QByteArray("chs");
        QTest::newRow("English") << QByteArray("en");
        QTest::newRow("Traditional Chinese") << QByteArray("cht");
    }
    // The list's own name must be the translated list title. End moves the selection to the last
    // row before the tools are clicked, and the hook counts one dialog per tool.
    void everyControlHasAName() {
        QFETCH(QByteArray, language);
        useLanguage(language);
        auto window = openList();
        checkNamed(window.get(), language);
        QCOMPARE(accessibleName(window->lstUser), orb::GetLangText(u"用户列表"_s));

        window->lstUser->setFocus();
        QTest::keyClick(window->lstUser, Qt::Key_End);
        int dialogs = 0;
        onDialog([&](QDialog* shown) {
            ++dialogs;
            checkNamed(shown, language);
        });
        for (const QString& tool : {u"mnuAdd"_s, u"mnuProperties"_s, u"mnuWarrant"_s}) {
            clickTool(*window, tool);
        }
        QCOMPARE(dialogs, 3);
    }

    // The permission tree tells each entry's check state, as its item views do when the
    // model gives it.
    void thePermissionTreeTellsEachEntrysState() {
        // The same start as above; the checks run inside the hook, while the permission dialog is
        // open.
        auto window = openList();
        window->lstUser->setFocus();
        QTest::keyClick(window->lstUser, Qt::Key_End);
        bool checked = false;
        onDialog([&](QDialog* shown) {
            auto* dialog = qobject_cast<orb::frmWarrant*>(shown);
            QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(dialog->tvPurviews);
            QVERIFY(tree);
            QCOMPARE(tree->text(QAccessible::Description),
                     orb::GetLangText(u"勾选的条目即授予该用户的权限"_s));
            QTreeWidgetItem* first = dialog->tvPurviews->topLevelItem(0);
            QVERIFY(first);
            const QModelIndex index = dialog->tvPurviews->model()->index(0, 0);
            // The model must give a check state for the accessible cell to report checkable, and
            // the cell's checked state must match the item's.
            QVERIFY(index.data(Qt::CheckStateRole).isValid());
            QVERIFY(tree->tableInterface());
            QAccessibleInterface* cell = tree->tableInterface()->cellAt(0, 0);
            QVERIFY(cell);
            QVERIFY(cell->state().checkable);
            QCOMPARE(bool(cell->state().checked), first->checkState(0) == Qt::Checked);
            // Records that the hook ran at all; without it the test would pass even if no dialog
            // appeared.
            checked = true;
        });
        clickTool(*window, u"mnuWarrant"_s);
        QVERIFY(checked);
    }

    // Each dialog's first field gets focus with the reason Tab would give, and tabOrder records
    // the whole cycle while that dialog is still open.
    void tabVisitsEveryEnabledControlInOrder() {
        auto window = openList();
        window->lstUser->setFocus();
        QTest::keyClick(window->lstUser, Qt::Key_End);
        QStringList added, warrant;
        onDialog([&](QDialog* shown) {
            auto* dialog = qobject_cast<orb::frmUserInfo*>(shown);
            dialog->txtUserName->setFocus(Qt::TabFocusReason);
            added = tabOrder(dialog);
        });
        clickTool(*window, u"mnuAdd"_s);
        onDialog([&](QDialog* shown) {
            auto* dialog = qobject_cast<orb::frmWarrant*>(shown);
            dialog->cboObjects->setFocus(Qt::TabFocusReason);
            warrant = tabOrder(dialog);
        });
        clickTool(*window, u"mnuWarrant"_s);
        // The OK button waits for a change, the token methods for their components, the
        // account grant for its feature: none of them is enabled here.
        QCOMPARE(added, (QStringList{u"txtUserName"_s, u"chkForbidden"_s, u"txtDescription"_s,
                                     u"optWarrant(0)"_s, u"txtPassword"_s, u"cmdCancel"_s}));
        QCOMPARE(warrant, (QStringList{u"cboObjects"_s, u"tvPurviews"_s, u"cmdAllSelect"_s,
                                       u"cmdAllClear"_s, u"cmdExit"_s}));
    }

    // After each command, its dialog or its question, typing goes to the list again, at the
    // user that is selected.
    void theFocusComesBackToTheSelectedUser() {
        // Every dialog is closed at once by an empty act. The lambda waits up to 2000 ms for the
        // list to regain focus, then requires a selection and checks that the current row is the
        // 1-based SelectedPosition minus one.
        auto window = openList();
        window->lstUser->setFocus();
        QTest::keyClick(window->lstUser, Qt::Key_End);
        onDialog([](QDialog*) {});
        const auto focusIsOnTheSelection = [&](const char* after) {
            QTRY_COMPARE_WITH_TIMEOUT(window->focusWidget(), static_cast<QWidget*>(window->lstUser),
                                      2000);
            QVERIFY2(window->SelectedPosition() > 0, after);
            QCOMPARE(window->lstUser->currentIndex().row(), window->SelectedPosition() - 1);
        };
        // Delete comes last and is answered Yes by the hook from init, so the final check also
        // covers focus after a row has been removed.
        for (const QString& tool :
             {u"mnuAdd"_s, u"mnuProperties"_s, u"mnuWarrant"_s, u"mnuRefresh"_s, u"mnuDelete"_s}) {
            clickTool(*window, tool);
            focusIsOnTheSelection(qPrintable(tool));
        }
    }
};

// Needs a full QApplication, since windows, focus and accessibility are involved.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
