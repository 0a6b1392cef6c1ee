// The windows driven the way people drive them: the menu opened by its access key, a right
// click on an item, a double click, F1, clicks on the tool band and on the dialogs' own
// controls, on a real store with the real dialogs and help. Nothing here calls a handler.

#include <array>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include "../support/typing.h"
#include "automation/object_factory.h"
#include "automation/variant.h"
#include "component/component_state.h"
#include "component/cusermgr.h"
#include "component/prog_ids.h"
#include "component/user_info_values.h"
#include "component/user_rights.h"
#include "i18n/language.h"
#include "providers/help/register_help.h"
#include "providers/register_providers.h"
#include "providers/register_window_providers.h"
#include "store/register_store.h"
#include "store_test_support.h"
#include "text/password_encoding.h"
#include "windows/common/message_box.h"
#include "windows/common/modal_show.h"
#include "windows/common/qt_translations.h"
#include "windows/sign_in/sign_in_dialog.h"
#include "windows/user_info/frm_user_info.h"
#include "windows/user_list/frm_user.h"
#include "windows/warrant/frm_warrant.h"

using namespace Qt::Literals::StringLiterals;

namespace {

class TokenComponent : public orb::Object {};

bool verify(const QString& name, const QString& password) {
    QString user = name;
    QString form = orb::EncodePassword(password);
    return orb::CBool(orb::GetUserService()->VerifyPassword(user, form));
}

int32_t addStoredUser(const QString& name, orb::LoginMethod method = orb::LoginMethod::Password,
                      const QString& password = u"pw"_s) {
    orb::NewUserInput input;
    input.name = name;
    input.loginMethod = method;
    input.password = password;
    input.description = name + u" 的描述"_s;
    input.creator = 1;
    input.now = QDateTime::currentDateTime();
    orb::cUserMgr mgr;
    if (mgr.NewUser(orb::BuildNewUserValues(input)) != 0) {
        return 0;
    }
    const auto rows = orb::test::ReadRows(mgr.GetUsers(0, name), {u"FUserID"_s});
    return rows.isEmpty() ? 0 : orb::CLng(rows[0].value(u"FUserID"_s));
}

int positionOf(const orb::frmUser& window, const QString& name) {
    for (int position = 1; position <= window.ListCount(); ++position) {
        if (window.ListItem(position).text == name) {
            return position;
        }
    }
    return 0;
}

QPoint itemCentre(const orb::frmUser& window, int position) {
    return window.lstUser->visualRect(window.lstUser->model()->index(position - 1, 0)).center();
}

void clickItem(orb::frmUser& window, int position, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(window.lstUser->viewport(), button, {}, itemCentre(window, position));
}

// A click on the tool of the tool band, where a person clicks it.
void clickTool(orb::frmUser& window, const QString& tool) {
    QAction* action = window.ABar->bandAction(u"Band1"_s, tool);
    QWidget* button = window.ABar->toolBand()->widgetForAction(action);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

QMenu* popUser(orb::frmUser& window) { return window.ABar->popupBand(u"popUser"_s); }

// Alt and the menu's access key, then the entry's access key in the menu that drops down.
void chooseFromUserMenu(orb::frmUser& window, Qt::Key entry) {
    QTest::keyClick(&window, Qt::Key_U, Qt::AltModifier);
    QMenu* menu = popUser(window);
    QTRY_VERIFY(menu->isVisible());
    QTest::keyClick(menu, entry);
}

QList<bool> userToolStates(const orb::frmUser& window) {
    QList<bool> states;
    for (const QString& tool : {u"mnuAdd"_s, u"mnuProperties"_s, u"mnuDelete"_s, u"mnuWarrant"_s}) {
        states << window.ABar->isToolEnabled(tool);
    }
    return states;
}

QDialog* helpWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == u"helpWindow"_s && widget->isVisible()) {
            return qobject_cast<QDialog*>(widget);
        }
    }
    return nullptr;
}

// A mouse click delivered through the window system, where a modal window blocks others.
void systemClick(QWidget* target) {
    QWindow* window = target->window()->windowHandle();
    QVERIFY(window);
    const QPoint at = target->mapTo(target->window(), target->rect().center());
    QTest::mouseClick(window, Qt::LeftButton, {}, at);
}

// What another workstation does meanwhile, as the administrator; this thread's operator stays.
void asAdministrator(const std::function<void()>& act) {
    const int32_t operatorID = orb::CurrentUserID();
    orb::SetCurrentUserID(orb::kAdministratorId);
    act();
    orb::SetCurrentUserID(operatorID);
}

void storeRights(orb::test::TemporaryStore& store, int32_t user, int32_t mask) {
    asAdministrator([&] {
        orb::NamedValuesPtr grant = orb::test::MakeNamedValues(
            {{u"FUserID"_s, user}, {u"FObjectID"_s, u"1"_s}, {u"FAccessMask"_s, mask}});
        store.users()->SaveUserPurview(grant);
    });
}

// Another workstation disables the user; the answer of the save.
int16_t disableStoredUser(orb::test::TemporaryStore& store, int32_t user) {
    orb::UserChange change;
    change.userID = user;
    change.forbidden = true;
    change.lastUpdatedUser = orb::kAdministratorId;
    change.now = QDateTime::currentDateTime();
    orb::NamedValuesPtr values = orb::BuildUserChangeValues(change);
    return orb::CInt(store.users()->UpdateUser(values));
}

int auditRecords(orb::test::TemporaryStore& store, const QString& action) {
    const auto rows =
        store.inspect()->prepare(u"SELECT count(*) FROM audit WHERE FAction = $1", {action});
    return rows->step() ? int(rows->integer(0)) : -1;
}

}  // namespace

class TestWindowsByInput : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<orb::test::TemporaryStore> m_store;
    QList<orb::ShownMessage> m_messages;
    int m_answer = orb::mb::Yes;
    int m_dialogsShown = 0;

    std::unique_ptr<orb::frmUser> openList(int32_t currentUser) {
        orb::cUserMgr().UserID(currentUser);
        auto window = std::make_unique<orb::frmUser>();
        window->Load();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) {
            qWarning("the user list was not exposed");
        }
        return window;
    }

    // Every dialog a command opens is counted, then handled by `act`.
    void onDialog(std::function<void(QDialog*)> act) {
        orb::SetModalShowHook([this, act = std::move(act)](QDialog* shown) {
            ++m_dialogsShown;
            // Shown as a person sees it: the active window, where typing goes.
            shown->activateWindow();
            if (!QTest::qWaitForWindowActive(shown)) {
                qWarning("the dialog did not become active");
            }
            act(shown);
        });
    }

    static void useLanguage(const QByteArray& code) {
        qputenv("ORB_LANG", code);
        orb::ReleaseLanguageState();
    }

private slots:
    void initTestCase() { ORB_REQUIRE_TEST_ENGINE(); }

    void init() {
        m_store = std::make_unique<orb::test::TemporaryStore>();
        orb::ReleaseComponentState();
        orb::RegisterProviders();
        orb::RegisterHelpProvider();
        orb::store::RegisterStoreServices(m_store->options());
        orb::cUserMgr().UserID(1);
        m_messages.clear();
        m_answer = orb::mb::Yes;
        m_dialogsShown = 0;
        orb::SetMessageBoxHook([this](const orb::ShownMessage& message) {
            m_messages << message;
            return m_answer;
        });
        onDialog([](QDialog* shown) { shown->close(); });
    }

    void cleanup() {
        orb::SetMessageBoxHook({});
        orb::SetModalShowHook({});
        orb::ObjectFactoryRegistry::unregisterFactory(orb::progid::TokenAuthentication);
        useLanguage({});
        orb::ReleaseComponentState();
        m_store.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // 用户(U) → 退出(X), 退出 in the right-click menu and on the tool band each close the
    // window from inside the menu's or button's own event.
    void everyExitClosesTheWindow_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("menu Alt+U, X") << 0;
        QTest::newRow("right-click menu, X") << 1;
        QTest::newRow("tool band") << 2;
        QTest::newRow("close box") << 3;
    }
    void everyExitClosesTheWindow() {
        QFETCH(int, way);
        auto window = openList(1);
        switch (way) {
            case 0:
                chooseFromUserMenu(*window, Qt::Key_X);
                break;
            case 1:
                clickItem(*window, 1, Qt::RightButton);
                QTRY_VERIFY(popUser(*window)->isVisible());
                QTest::keyClick(popUser(*window), Qt::Key_X);
                break;
            case 2:
                clickTool(*window, u"mnuExit"_s);
                break;
            case 3:
                window->close();
                break;
        }
        QVERIFY(!window->isLoaded());
        QVERIFY(!window->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window->lstUser);
        QVERIFY(m_messages.isEmpty());
    }

    // Cancel, OK and the permission dialog's exit each end their dialog from their own click.
    void dialogsEndFromTheirOwnButtons() {
        addStoredUser(u"bob"_s);
        auto window = openList(1);
        clickItem(*window, positionOf(*window, u"bob"_s));
        onDialog([](QDialog* shown) {
            // Escape closes nothing: the dialog has no cancel button.
            QTest::keyClick(shown, Qt::Key_Escape);
            QVERIFY(shown->isVisible());
            QTest::mouseClick(qobject_cast<orb::frmUserInfo*>(shown)->cmdCancel, Qt::LeftButton);
        });
        chooseFromUserMenu(*window, Qt::Key_N);
        onDialog([](QDialog* shown) {
            QTest::mouseClick(qobject_cast<orb::frmWarrant*>(shown)->cmdExit, Qt::LeftButton);
        });
        chooseFromUserMenu(*window, Qt::Key_A);
        onDialog([](QDialog* shown) {
            auto* dialog = qobject_cast<orb::frmUserInfo*>(shown);
            QTest::mouseClick(dialog->chkForbidden, Qt::LeftButton);
            QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
            QVERIFY(!dialog->isVisible());
        });
        chooseFromUserMenu(*window, Qt::Key_P);
        QCOMPARE(m_dialogsShown, 3);
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(window->ListItem(window->SelectedPosition()).text, u"bob"_s);
    }

    // Whatever selects a user leaves the tools as a click on that user does: a system user
    // can be neither deleted nor authorized.
    void theToolsFollowTheSelectionHoweverItChanges_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("right click") << 0;
        QTest::newRow("arrow key") << 1;
        QTest::newRow("Home key") << 2;
    }
    void theToolsFollowTheSelectionHoweverItChanges() {
        QFETCH(int, way);
        addStoredUser(u"bob"_s);
        auto window = openList(1);
        const int admin = positionOf(*window, u"admin"_s);
        const int bob = positionOf(*window, u"bob"_s);
        QCOMPARE(admin, 1);
        clickItem(*window, bob);
        QCOMPARE(userToolStates(*window), (QList<bool>{true, true, true, true}));
        switch (way) {
            case 0:
                clickItem(*window, admin, Qt::RightButton);
                QTRY_VERIFY(popUser(*window)->isVisible());
                break;
            case 1:
                QTest::keyClick(window->lstUser, Qt::Key_Up);
                break;
            case 2:
                QTest::keyClick(window->lstUser, Qt::Key_Home);
                break;
        }
        QCOMPARE(window->SelectedPosition(), admin);
        QCOMPARE(userToolStates(*window), (QList<bool>{true, true, false, false}));
        if (way == 0) {
            // 授权(A) in the open menu does nothing for the administrator.
            QTest::keyClick(popUser(*window), Qt::Key_A);
            QCOMPARE(m_dialogsShown, 0);
        }
        // Back to an ordinary user by key: everything the administrator may do comes back.
        QTest::keyClick(window->lstUser, Qt::Key_Down);
        QCOMPARE(userToolStates(*window), (QList<bool>{true, true, true, true}));
    }

    // A click on the empty part of the list takes the selection away: the tools that act on a
    // user go grey with it, and a click on one does nothing (no runtime error); a reload that
    // selects a user again brings them back.
    void anEmptyClickLeavesNothingToActOn() {
        addStoredUser(u"bob"_s);
        auto window = openList(1);
        window->resize(480, 360);
        clickItem(*window, positionOf(*window, u"bob"_s));
        QCOMPARE(userToolStates(*window), (QList<bool>{true, true, true, true}));
        const QRect last = window->lstUser->visualRect(
            window->lstUser->model()->index(window->ListCount() - 1, 0));
        const QPoint empty(last.center().x(), last.bottom() + 3 * last.height());
        QVERIFY(window->lstUser->viewport()->rect().contains(empty));
        QTest::mouseClick(window->lstUser->viewport(), Qt::LeftButton, {}, empty);
        QCOMPARE(window->SelectedPosition(), 0);
        QCOMPARE(userToolStates(*window), (QList<bool>{true, false, false, false}));
        QVERIFY(window->ABar->isToolEnabled(u"mnuRefresh"_s));
        for (const QString& tool : {u"mnuProperties"_s, u"mnuDelete"_s, u"mnuWarrant"_s}) {
            clickTool(*window, tool);
        }
        QCOMPARE(m_dialogsShown, 0);
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.value(0).text));
        clickTool(*window, u"mnuRefresh"_s);
        QCOMPARE(window->SelectedPosition(), 1);
        QCOMPARE(userToolStates(*window), (QList<bool>{true, true, false, false}));
    }

    // A list longer than the window: End, Page Up and Page Down move through it without
    // scrolling sideways, so every name keeps its first letters.
    void theListNeverScrollsSideways() {
        for (int i = 0; i < 60; ++i) {
            addStoredUser(u"user%1"_s.arg(i, 2, 10, QChar(u'0')));
        }
        auto window = openList(1);
        window->resize(480, 300);
        QTRY_VERIFY(window->lstUser->verticalScrollBar()->isVisible());
        clickItem(*window, 1);
        for (const Qt::Key key :
             {Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Home}) {
            QTest::keyClick(window->lstUser, key);
            QCOMPARE(window->lstUser->horizontalScrollBar()->value(), 0);
        }
        QCOMPARE(window->lstUser->horizontalScrollBar()->maximum(), 0);
        QVERIFY(window->lstUser->columnWidth(0) + window->lstUser->columnWidth(1) <=
                window->lstUser->viewport()->width());
    }

    // What can be typed, and how many bytes it takes, follow the installation's language: a
    // Traditional Chinese installation measures in Big5, which has no simplified-only
    // character, a Simplified Chinese one in GBK.
    void typingFollowsTheLanguagesCodePage_data() {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("chs, simplified") << QByteArray("chs") << u"这个"_s << u"这个"_s;
        QTest::newRow("cht, simplified") << QByteArray("cht") << u"这个"_s << QString();
        QTest::newRow("cht, traditional") << QByteArray("cht") << u"這個"_s << u"這個"_s;
        QTest::newRow("cht, sixteen characters")
            << QByteArray("cht") << QString(16, u'體') << QString(15, u'體');
    }

    void typingFollowsTheLanguagesCodePage() {
        QFETCH(QByteArray, language);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        useLanguage(language);
        auto window = openList(1);
        QString shown;
        onDialog([&](QDialog* opened) {
            auto* dialog = qobject_cast<orb::frmUserInfo*>(opened);
            dialog->txtUserName->setFocus();
            orb::test::TypeCharacters(dialog->txtUserName, typed);
            shown = dialog->txtUserName->text();
            QTest::mouseClick(dialog->cmdCancel, Qt::LeftButton);
        });
        clickTool(*window, u"mnuAdd"_s);
        QCOMPARE(m_dialogsShown, 1);
        QCOMPARE(shown, kept);
    }

    // A double click opens the properties only for someone allowed to use them.
    void aDoubleClickNeedsThePropertiesRight_data() {
        QTest::addColumn<int32_t>("mask");
        QTest::addColumn<bool>("opens");
        QTest::newRow("no grant") << -1 << false;
        QTest::newRow("authorize only (256)") << 256 << false;
        QTest::newRow("manage users (128)") << 128 << true;
    }
    void aDoubleClickNeedsThePropertiesRight() {
        QFETCH(int32_t, mask);
        QFETCH(bool, opens);
        const int32_t clerk = addStoredUser(u"clerk"_s);
        addStoredUser(u"bob"_s, orb::LoginMethod::Password, u"old"_s);
        if (mask >= 0) {
            orb::NamedValuesPtr grant = orb::test::MakeNamedValues(
                {{u"FUserID"_s, clerk}, {u"FObjectID"_s, 1}, {u"FAccessMask"_s, mask}});
            orb::GetUserService()->SaveUserPurview(grant);
        }
        auto window = openList(clerk);
        onDialog([](QDialog* shown) {
            auto* dialog = qobject_cast<orb::frmUserInfo*>(shown);
            QTest::mouseClick(dialog->txtPassword, Qt::LeftButton);
            QTest::keyClicks(dialog->txtPassword, u"new"_s);
            QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
        });
        const int bob = positionOf(*window, u"bob"_s);
        // Through the window system, which makes the double click out of two clicks.
        QWidget* viewport = window->lstUser->viewport();
        QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {},
                           viewport->mapTo(window.get(), itemCentre(*window, bob)));
        QCOMPARE(m_dialogsShown, opens ? 1 : 0);
        QCOMPARE(verify(u"bob"_s, u"new"_s), opens);
        QCOMPARE(verify(u"bob"_s, u"old"_s), !opens);
    }

    // F1 opens the help beside the modal list: it can be scrolled and closed there, and it
    // goes when the list closes.
    void helpCanBeUsedWhileTheListIsOpen() {
        auto window = openList(1);
        window->setWindowModality(Qt::ApplicationModal);
        window->hide();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTest::keyClick(window->lstUser, Qt::Key_F1);
        QDialog* help = helpWindow();
        QVERIFY(help);
        QVERIFY(QTest::qWaitForWindowExposed(help));
        auto* text = help->findChild<QTextBrowser*>();
        help->resize(300, 120);  // small enough that the page scrolls
        QTRY_VERIFY(text->verticalScrollBar()->maximum() > 0);
        QTest::keyClick(help->windowHandle(), Qt::Key_PageDown);
        QTRY_VERIFY(text->verticalScrollBar()->value() > 0);
        QPushButton* close = help->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close);
        systemClick(close);
        QTRY_VERIFY(!help->isVisible());

        QTest::keyClick(window->lstUser, Qt::Key_F1);
        QPointer<QDialog> again = helpWindow();
        QVERIFY(again);
        chooseFromUserMenu(*window, Qt::Key_X);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(again.isNull() || !again->isVisible());
        QVERIFY(m_messages.isEmpty());
    }

    // 刷新 keeps the user selected before, found by id, and its tools.
    void refreshKeepsTheSelectedUser() {
        addStoredUser(u"bob"_s);
        addStoredUser(u"carol"_s);
        auto window = openList(1);
        clickItem(*window, positionOf(*window, u"carol"_s));
        addStoredUser(u"alice"_s);  // lands before carol in the list only if sorted: either way
        clickTool(*window, u"mnuRefresh"_s);
        QCOMPARE(window->ListCount(), 4);
        QCOMPARE(window->ListItem(window->SelectedPosition()).text, u"carol"_s);
        QCOMPARE(userToolStates(*window), (QList<bool>{true, true, true, true}));
        // Properties right after the refresh works on that user.
        onDialog([](QDialog* shown) {
            QCOMPARE(shown->windowTitle(), u"用户属性 - carol"_s);
            shown->close();
        });
        chooseFromUserMenu(*window, Qt::Key_P);
        QCOMPARE(m_dialogsShown, 1);

        // The selected user deleted elsewhere: the first one is selected after the refresh.
        orb::cUserMgr().DeleteUser(window->ListItem(window->SelectedPosition()).id);
        clickTool(*window, u"mnuRefresh"_s);
        QCOMPARE(window->SelectedPosition(), 1);
        QCOMPARE(userToolStates(*window), (QList<bool>{true, true, false, false}));
        QVERIFY(m_messages.isEmpty());
    }

    // After the only other user is deleted through the menu nobody is selected: the commands
    // that need a user are off in the menu and on the tool band alike, and choosing one shows
    // no runtime error (such as "对象变量或 With 块变量未设置"), in any language.
    void aCommandNeedingAUserIsOffWithNoneSelected_data() {
        QTest::addColumn<QByteArray>("language");
        QTest::newRow("chs") << QByteArray("chs");
        QTest::newRow("en") << QByteArray("en");
        QTest::newRow("cht") << QByteArray("cht");
    }

    void aCommandNeedingAUserIsOffWithNoneSelected() {
        QFETCH(QByteArray, language);
        useLanguage(language);
        addStoredUser(u"bob"_s);
        orb::GetUserService();
        auto window = openList(1);
        clickItem(*window, positionOf(*window, u"bob"_s));
        chooseFromUserMenu(*window, Qt::Key_D);
        QCOMPARE(m_messages.size(), 1);  // the question
        window->lstUser->clearSelection();
        m_messages.clear();
        chooseFromUserMenu(*window, Qt::Key_P);
        clickTool(*window, u"mnuProperties"_s);
        QCOMPARE(m_dialogsShown, 0);
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.value(0).text));
        QCOMPARE(userToolStates(*window), (QList<bool>{true, false, false, false}));
    }

    // An error's standard wording is translated; its details are kept as they are.
    void errorTextsAreTranslated_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shown");
        const QString detailed = u"对象不支持该属性或方法：'Foo'"_s;
        QTest::newRow("chs") << detailed << u"chs"_s << detailed;
        QTest::newRow("en") << detailed << u"en"_s
                            << u"Object doesn't support this property or method: 'Foo'"_s;
        QTest::newRow("cht") << detailed << u"cht"_s << u"物件不支援此屬性或方法：'Foo'"_s;
        QTest::newRow("whole") << u"溢出"_s << u"en"_s << u"Overflow"_s;
        QTest::newRow("details that are texts")
            << u"部件不能创建对象：VTSUsrMgr.cUser，该类未注册"_s << u"en"_s
            << u"Cannot create object: VTSUsrMgr.cUser, the class is not registered"_s;
        QTest::newRow("details that are texts, Traditional Chinese")
            << u"部件不能创建对象：VTSUsrMgr.cUser，该类未注册"_s << u"cht"_s
            << u"元件無法建立物件：VTSUsrMgr.cUser，該類別未註冊"_s;
        QTest::newRow("unknown wording") << u"某个错误：细节"_s << u"en"_s << u"某个错误：细节"_s;
        QTest::newRow("no wording") << u"：x"_s << u"en"_s << u"：x"_s;
    }
    void errorTextsAreTranslated() {
        QFETCH(QString, description);
        QFETCH(QString, code);
        QFETCH(QString, shown);
        QCOMPARE(orb::GetErrorText(description, code), shown);
    }

    // Clearing every check and saving takes away only what the dialog shows: the entries it
    // hides (by name for everyone, the user-management ones from a delegated operator) keep
    // their stored bits, clicked by mouse as a person does.
    void aSaveKeepsTheBitsOfHiddenEntries_data() {
        QTest::addColumn<bool>("delegated");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("saved");
        // Object 1: 1, 2 shown; 4, 8, 64 hidden by name; 16, 128, 256 hidden from a delegate.
        QTest::newRow("administrator") << false << (1 | 2 | 4 | 8 | 32 | 64) << (4 | 8 | 64);
        QTest::newRow("delegated operator")
            << true << (1 | 4 | 16 | 128 | 256 | 512) << (4 | 16 | 128 | 256);
    }
    void aSaveKeepsTheBitsOfHiddenEntries() {
        QFETCH(bool, delegated);
        QFETCH(int, stored);
        QFETCH(int, saved);
        const int32_t bob = addStoredUser(u"bob"_s);
        storeRights(*m_store, bob, stored);
        int32_t operatorID = orb::kAdministratorId;
        if (delegated) {
            operatorID = addStoredUser(u"carol"_s);
            storeRights(*m_store, operatorID, int32_t(orb::UserRight::AuthorizeUsers));
        }
        auto window = openList(operatorID);
        clickItem(*window, positionOf(*window, u"bob"_s));
        onDialog([](QDialog* shown) {
            auto* dialog = qobject_cast<orb::frmWarrant*>(shown);
            QVERIFY(dialog);
            QTest::mouseClick(dialog->cmdAllClear, Qt::LeftButton);
            QTest::mouseClick(dialog->cmdWarrant, Qt::LeftButton);
            QVERIFY(!dialog->cmdWarrant->isEnabled());  // saved
            QTest::mouseClick(dialog->cmdExit, Qt::LeftButton);
        });
        clickTool(*window, u"mnuWarrant"_s);
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.value(0).text));
        orb::cUserMgr mgr;
        const auto rows = orb::test::ReadRows(mgr.GetUserPurview(bob, 1), {u"FAccessMask"_s});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(orb::CLng(rows[0].value(u"FAccessMask"_s)), saved);
    }

    // The name, description and password boxes stand in one column in every language, each
    // after its label, and every label ends with the language's colon. A longer translation
    // is shown whole: the dialog widens rather than cut off the account-set box's text.
    void userDialogFieldsShareOneColumn_data() {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("colon");
        QTest::newRow("chs") << QByteArray("chs") << u"："_s;
        QTest::newRow("en") << QByteArray("en") << u":"_s;
        QTest::newRow("cht") << QByteArray("cht") << u"："_s;
    }
    void userDialogFieldsShareOneColumn() {
        QFETCH(QByteArray, language);
        QFETCH(QString, colon);
        useLanguage(language);
        orb::RegisterWindowProviders();  // the dialogs' texts in the language
        auto window = openList(1);
        bool checked = false;
        onDialog([&](QDialog* shown) {
            auto* dialog = qobject_cast<orb::frmUserInfo*>(shown);
            const std::array<std::pair<QLabel*, QWidget*>, 3> fields{
                {{dialog->lblUserNam, dialog->txtUserName},
                 {dialog->lblDescription, dialog->txtDescription},
                 {dialog->Label1, dialog->txtPassword}}};
            const auto left = [&](QWidget* w) { return w->mapTo(dialog, QPoint(0, 0)).x(); };
            for (const auto& [label, box] : fields) {
                QVERIFY2(label->text().endsWith(colon), qPrintable(label->text()));
                QCOMPARE(left(box), left(dialog->txtUserName));
                QVERIFY2(left(label) + label->sizeHint().width() < left(box),
                         qPrintable(label->text()));
            }
            QCheckBox* acctWarrant = dialog->chkAcctWarrant;
            QVERIFY(acctWarrant->x() + acctWarrant->sizeHint().width() <= dialog->width());
            QVERIFY(acctWarrant->width() >= acctWarrant->sizeHint().width());
            QVERIFY(dialog->width() - dialog->framLogin->geometry().right() < 20);
            QVERIFY(dialog->cmdCancel->geometry().right() < dialog->width());
            checked = true;
            shown->close();
        });
        clickTool(*window, u"mnuAdd"_s);
        QVERIFY(checked);
    }

    // The system object's label is read whole before its list in every language.
    void permissionDialogListFollowsItsLabel_data() {
        QTest::addColumn<QByteArray>("language");
        QTest::newRow("chs") << QByteArray("chs");
        QTest::newRow("en") << QByteArray("en");
        QTest::newRow("cht") << QByteArray("cht");
    }
    void permissionDialogListFollowsItsLabel() {
        QFETCH(QByteArray, language);
        useLanguage(language);
        orb::RegisterWindowProviders();
        addStoredUser(u"bob"_s);
        auto window = openList(1);
        clickItem(*window, positionOf(*window, u"bob"_s));
        bool checked = false;
        onDialog([&](QDialog* shown) {
            auto* dialog = qobject_cast<orb::frmWarrant*>(shown);
            QVERIFY(dialog);
            QVERIFY2(dialog->lblObject->x() + dialog->lblObject->sizeHint().width() <
                         dialog->cboObjects->x(),
                     qPrintable(dialog->lblObject->text()));
            QVERIFY(dialog->cboObjects->geometry().right() < dialog->cmdWarrant->x());
            checked = true;
            shown->close();
        });
        clickTool(*window, u"mnuWarrant"_s);
        QVERIFY(checked);
    }

    // Typing the start of a name selects the first user, after the selected one, whose name
    // starts so, whatever its case; the keys typed within the keyboard interval make one
    // search, a pause starts another, and a prefix nobody has keeps the selection. The tools
    // follow the user selected.
    void typingTheStartOfANameSelectsThatUser() {
        for (const QString& name : {u"anna"_s, u"bob"_s, u"Bert"_s, u"张三"_s, u"carl"_s}) {
            addStoredUser(name);
        }
        auto window = openList(1);
        const auto selectedName = [&] { return window->lstUser->currentIndex().data().toString(); };
        const auto pause = [] { QTest::qWait(QApplication::keyboardInputInterval() + 100); };
        window->lstUser->setFocus();
        orb::test::TypeCharacters(window->lstUser, u"b"_s);
        QCOMPARE(selectedName(), u"bob"_s);
        orb::test::TypeCharacters(window->lstUser, u"e"_s);
        QCOMPARE(selectedName(), u"Bert"_s);
        pause();
        orb::test::TypeCharacters(window->lstUser, u"B"_s);
        QCOMPARE(selectedName(), u"bob"_s);  // after Bert, wrapping round
        pause();
        orb::test::TypeCharacters(window->lstUser, u"张"_s);
        QCOMPARE(selectedName(), u"张三"_s);
        pause();
        orb::test::TypeCharacters(window->lstUser, u"zq"_s);
        QCOMPARE(selectedName(), u"张三"_s);
        QCOMPARE(userToolStates(*window), (QList<bool>{true, true, true, true}));
    }

    // A failure of the program itself (here the permission dialog finding no system object)
    // reaches the person as a sentence in the window's language that says what to do; the
    // runtime's own text and number follow it, translated, for whoever mends it.
    void programErrorsAreExplainedBeforeTheirDetails_data() {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("details");
        QTest::newRow("chs")
            << QByteArray("chs")
            << u"操作未能完成，程序内部出错。请重试；如果问题仍然存在，请将下面的详细信息告知系统管理员。"_s
            << u"无效的属性值 (380)"_s;
        QTest::newRow("en") << QByteArray("en")
                            << u"The operation could not be completed because of an error inside "
                               u"the program. Try again; if the problem persists, give your system "
                               u"administrator the details below."_s
                            << u"Invalid property value (380)"_s;
        QTest::newRow("cht")
            << QByteArray("cht")
            << u"操作未能完成，程式內部發生錯誤。請重試；如果問題仍然存在，請將下列詳細資訊告知系統管理員。"_s
            << u"屬性值無效 (380)"_s;
    }
    void programErrorsAreExplainedBeforeTheirDetails() {
        QFETCH(QByteArray, language);
        QFETCH(QString, sentence);
        QFETCH(QString, details);
        useLanguage(language);
        addStoredUser(u"bob"_s);
        m_store->inspect()->execute(u"DELETE FROM grants"_s);
        m_store->inspect()->execute(u"DELETE FROM purviews"_s);
        m_store->inspect()->execute(u"DELETE FROM objects"_s);
        auto window = openList(1);
        clickItem(*window, positionOf(*window, u"bob"_s));
        clickTool(*window, u"mnuWarrant"_s);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text, sentence);
        QCOMPARE(m_messages[0].details, details);
    }

    // A store's failure is its own sentence, in the window's language; the store's location
    // and the engine's words are its details.
    void storeFailuresSpeakTheWindowsLanguage_data() {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("chs") << QByteArray("chs")
                             << u"用户存储被其他连接锁定，超过了等待时间，请稍后再试。"_s;
        QTest::newRow("en") << QByteArray("en")
                            << u"The user store stayed locked by another connection for longer "
                               u"than the wait time. Try again later."_s;
        QTest::newRow("cht") << QByteArray("cht")
                             << u"使用者存放區被其他連線鎖定，超過了等候時間，請稍後再試。"_s;
    }
    void storeFailuresSpeakTheWindowsLanguage() {
        QFETCH(QByteArray, language);
        QFETCH(QString, sentence);
        useLanguage(language);
        auto options = m_store->options();
        options.busyTimeout = std::chrono::milliseconds(100);
        orb::store::RegisterStoreServices(options);
        addStoredUser(u"bob"_s);
        auto window = openList(1);
        clickItem(*window, positionOf(*window, u"bob"_s));
        // Another workstation holds the store's write lock past the wait.
        const auto other = m_store->inspect();
        orb::store::Transaction holding(*other, orb::store::TransactionKind::Write);
        chooseFromUserMenu(*window, Qt::Key_D);
        QCOMPARE(m_messages.size(), 2);  // the question, then the failure
        QCOMPARE(m_messages[1].text, sentence);
        QVERIFY2(m_messages[1].details.startsWith(m_store->location() + u" ("_s),
                 qPrintable(m_messages[1].details));
    }

    // Qt's own buttons speak the installation's language.
    // The buttons of a message box are in the window's language in any host: without Qt's
    // own catalogue too (the package only recommends qt6-translations-l10n).
    void messageBoxButtonsSpeakTheWindowsLanguage_data() {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QStringList>("yesNo");
        QTest::addColumn<QString>("ok");
        QTest::newRow("chs") << QByteArray("chs") << QStringList{u"是(&Y)"_s, u"否(&N)"_s}
                             << u"确定"_s;
        QTest::newRow("en") << QByteArray("en") << QStringList{u"&Yes"_s, u"&No"_s} << u"OK"_s;
        QTest::newRow("cht") << QByteArray("cht") << QStringList{u"是(&Y)"_s, u"否(&N)"_s}
                             << u"確定"_s;
    }

    void messageBoxButtonsSpeakTheWindowsLanguage() {
        QFETCH(QByteArray, language);
        QFETCH(QStringList, yesNo);
        QFETCH(QString, ok);
        useLanguage(language);
        orb::SetMessageBoxHook({});
        QStringList buttons;
        // Answered as a person does: the access key of No, Enter on OK.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            buttons << box->button(QMessageBox::Yes)->text()
                    << box->button(QMessageBox::No)->text();
            box->button(QMessageBox::No)->click();
        });
        QCOMPARE(orb::MsgBox(u"确定删除用户 bob 及其授权信息吗？"_s,
                             orb::mb::YesNo | orb::mb::Question | orb::mb::DefaultButton2,
                             u"诺凡提示"_s),
                 orb::mb::No);
        QCOMPARE(buttons, yesNo);
        QString okText;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            okText = box->button(QMessageBox::Ok)->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        QCOMPARE(orb::MsgBox(u"当前用户不可删除。"_s, orb::mb::OKOnly | orb::mb::Information,
                             u"诺凡提示"_s),
                 orb::mb::OK);
        QCOMPARE(okText, ok);
    }

    // Switching a token user to password login needs a password typed; the dialog says so
    // and stays open with what was entered.
    void switchingToPasswordLoginNeedsAPassword() {
        orb::ObjectFactoryRegistry::registerFactory(
            orb::progid::TokenAuthentication, [] { return std::make_shared<TokenComponent>(); });
        addStoredUser(u"tok"_s, orb::LoginMethod::Token);
        auto window = openList(1);
        clickItem(*window, positionOf(*window, u"tok"_s));
        onDialog([this](QDialog* shown) {
            auto* dialog = qobject_cast<orb::frmUserInfo*>(shown);
            QVERIFY(dialog->optWarrant[1]->isChecked());
            QTest::mouseClick(dialog->optWarrant[0], Qt::LeftButton, {},
                              QPoint(8, dialog->optWarrant[0]->height() / 2));
            QVERIFY(dialog->optWarrant[0]->isChecked());
            QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
            QCOMPARE(m_messages.size(), 1);
            QCOMPARE(m_messages[0].text, u"改为传统认证方式时必须输入密码。"_s);
            QVERIFY(dialog->isVisible());
            QVERIFY(dialog->txtPassword->hasFocus());
            QTest::keyClicks(dialog->txtPassword, u"s3cret"_s);
            QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
            QVERIFY(!dialog->isVisible());
        });
        chooseFromUserMenu(*window, Qt::Key_P);
        QCOMPARE(m_dialogsShown, 1);
        QVERIFY(verify(u"tok"_s, u"s3cret"_s));
    }

    // Another administrator disables the user while this one has its properties open: the
    // save is refused with a message, the dialog stays, and the user stays disabled.
    void aSaveOverAnotherAdministratorsChangeIsRefused() {
        const int32_t victim = addStoredUser(u"victim"_s);
        auto window = openList(1);
        clickItem(*window, positionOf(*window, u"victim"_s));
        onDialog([&](QDialog* shown) {
            auto* dialog = qobject_cast<orb::frmUserInfo*>(shown);
            dialog->txtDescription->setFocus();
            QTest::keyClicks(dialog->txtDescription, u"note"_s);
            // Meanwhile, on another workstation.
            QCOMPARE(disableStoredUser(*m_store, victim), int16_t(0));

            QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
            QCOMPARE(m_messages.size(), 1);
            QCOMPARE(m_messages[0].text,
                     u"打开此窗口后，其他管理员修改了该用户，本次修改未保存。请退出后重新打开。"_s);
            QVERIFY(dialog->isVisible());
            QTest::mouseClick(dialog->cmdCancel, Qt::LeftButton);
        });
        chooseFromUserMenu(*window, Qt::Key_P);
        QCOMPARE(m_dialogsShown, 1);
        orb::cUserMgr mgr;
        const auto rows = orb::test::ReadRows(mgr.GetUsers(victim, QString()),
                                              {u"FForbidden"_s, u"FDescription"_s});
        QCOMPARE(rows[0].value(u"FForbidden"_s), orb::Variant(int32_t(1)));
        QCOMPARE(rows[0].value(u"FDescription"_s), orb::Variant(u"victim 的描述"_s));
    }

    // The same for a grant: the permission dialog says so and shows the grant as it is now.
    void aGrantSavedOverAnotherAdministratorsChangeIsRefused() {
        const int32_t victim = addStoredUser(u"victim"_s);
        auto window = openList(1);
        clickItem(*window, positionOf(*window, u"victim"_s));
        onDialog([&](QDialog* shown) {
            auto* dialog = qobject_cast<orb::frmWarrant*>(shown);
            QCOMPARE(dialog->TreeTag(), u"1"_s);
            dialog->tvPurviews->setFocus();
            dialog->tvPurviews->setCurrentItem(dialog->Node(u"P5"_s));
            QTest::keyClick(dialog->tvPurviews, Qt::Key_Space);
            QCOMPARE(dialog->Node(u"P5"_s)->checkState(0), Qt::Checked);
            QVERIFY(dialog->cmdWarrant->isEnabled());
            // Meanwhile, on another workstation: user management only.
            orb::NamedValuesPtr grant = orb::test::MakeNamedValues(
                {{u"FUserID"_s, victim}, {u"FObjectID"_s, u"1"_s}, {u"FAccessMask"_s, 16}});
            m_store->users()->SaveUserPurview(grant);

            QTest::mouseClick(dialog->cmdWarrant, Qt::LeftButton);
            QCOMPARE(m_messages.size(), 1);
            QCOMPARE(
                m_messages[0].text,
                u"打开此窗口后，其他管理员修改了该授权，本次修改未保存。现在显示的是当前的授权。"_s);
            QCOMPARE(dialog->Node(u"P4"_s)->checkState(0), Qt::Checked);
            QCOMPARE(dialog->Node(u"P5"_s)->checkState(0), Qt::Unchecked);
            QVERIFY(!dialog->cmdWarrant->isEnabled());
            // Now made from what is stored, a save goes through.
            dialog->tvPurviews->setCurrentItem(dialog->Node(u"P5"_s));
            QTest::keyClick(dialog->tvPurviews, Qt::Key_Space);
            QTest::mouseClick(dialog->cmdWarrant, Qt::LeftButton);
            QCOMPARE(m_messages.size(), 1);
            QTest::mouseClick(dialog->cmdExit, Qt::LeftButton);
        });
        chooseFromUserMenu(*window, Qt::Key_A);
        QCOMPARE(m_dialogsShown, 1);
        orb::cUserMgr mgr;
        const auto grant = orb::test::ReadRows(mgr.GetUserPurview(victim, 1), {u"FAccessMask"_s});
        QCOMPARE(grant[0].value(u"FAccessMask"_s), orb::Variant(int32_t(16 + 128)));
    }

    // Saving the built-in administrator in a translated installation keeps the stored text.
    void theAdministratorsDescriptionStaysAsStored_data() {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("shown");
        QTest::newRow("en") << QByteArray("en") << u"System Administrator"_s;
        QTest::newRow("cht") << QByteArray("cht") << u"系統管理員"_s;
    }
    void theAdministratorsDescriptionStaysAsStored() {
        QFETCH(QByteArray, language);
        QFETCH(QString, shown);
        useLanguage(language);
        auto window = openList(1);
        clickItem(*window, positionOf(*window, u"admin"_s));
        onDialog([&](QDialog* shown_) {
            auto* dialog = qobject_cast<orb::frmUserInfo*>(shown_);
            QCOMPARE(dialog->txtDescription->Text(), shown);
            QTest::mouseClick(dialog->txtPassword, Qt::LeftButton);
            QTest::keyClicks(dialog->txtPassword, u"adminpw"_s);
            QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
        });
        chooseFromUserMenu(*window, Qt::Key_P);
        QCOMPARE(m_dialogsShown, 1);
        orb::cUserMgr mgr;
        const auto rows = orb::test::ReadRows(mgr.GetUsers(1, QString()), {u"FDescription"_s});
        QCOMPARE(rows[0].value(u"FDescription"_s), orb::Variant(u"系统管理员"_s));
        QVERIFY(verify(u"admin"_s, u"adminpw"_s));

        // A description changed on purpose is saved as typed.
        onDialog([](QDialog* shown_) {
            auto* dialog = qobject_cast<orb::frmUserInfo*>(shown_);
            dialog->txtDescription->setFocus();
            QTest::keyClick(dialog->txtDescription, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(dialog->txtDescription, u"X"_s);
            QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
        });
        chooseFromUserMenu(*window, Qt::Key_P);
        const auto changed = orb::test::ReadRows(mgr.GetUsers(1, QString()), {u"FDescription"_s});
        QCOMPARE(changed[0].value(u"FDescription"_s), orb::Variant(shown + u"X"_s));
    }

    // The password placeholder is replaced by what is typed however the box is reached.
    void aClickedPasswordBoxTakesTheTypedPassword_data() {
        QTest::addColumn<bool>("byTab");
        QTest::newRow("mouse") << false;
        QTest::newRow("tab") << true;
    }
    void aClickedPasswordBoxTakesTheTypedPassword() {
        QFETCH(bool, byTab);
        addStoredUser(u"bob"_s, orb::LoginMethod::Password, u"old"_s);
        auto window = openList(1);
        clickItem(*window, positionOf(*window, u"bob"_s));
        onDialog([byTab](QDialog* shown) {
            auto* dialog = qobject_cast<orb::frmUserInfo*>(shown);
            QCOMPARE(dialog->txtPassword->text(), QString(15, u' '));
            if (byTab) {
                dialog->optWarrant[0]->setFocus(Qt::TabFocusReason);
                QTest::keyClick(dialog->optWarrant[0], Qt::Key_Tab);
            } else {
                QTest::mouseClick(dialog->txtPassword, Qt::LeftButton, {}, QPoint(8, 8));
            }
            QVERIFY(dialog->txtPassword->hasFocus());
            QTest::keyClicks(dialog->txtPassword, u"typed"_s);
            QCOMPARE(dialog->txtPassword->text(), u"typed"_s);
            QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
        });
        chooseFromUserMenu(*window, Qt::Key_P);
        QVERIFY(verify(u"bob"_s, u"typed"_s));
    }

    // In every language the first login option lies below the frame's title, and each label
    // ends before its text box begins.
    void theUserDialogsControlsDoNotOverlap_data() {
        QTest::addColumn<QByteArray>("language");
        QTest::newRow("chs") << QByteArray("chs");
        QTest::newRow("en") << QByteArray("en");
        QTest::newRow("cht") << QByteArray("cht");
    }
    void theUserDialogsControlsDoNotOverlap() {
        QFETCH(QByteArray, language);
        useLanguage(language);
        orb::frmUserInfo dialog;
        dialog.lEditFlag = 1;
        dialog.SetCaption(u"新增用户"_s);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QStyleOptionGroupBox frame;
        frame.initFrom(dialog.framLogin);
        frame.text = dialog.framLogin->title();
        frame.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect title = dialog.framLogin->style()->subControlRect(
            QStyle::CC_GroupBox, &frame, QStyle::SC_GroupBoxLabel, dialog.framLogin);
        QVERIFY2(dialog.optWarrant[0]->geometry().top() >= title.bottom(),
                 qPrintable(u"option at %1, title ends at %2"_s.arg(dialog.optWarrant[0]->y())
                                .arg(title.bottom())));
        const auto labelEnd = [](QLabel* label) {
            return label->x() + label->fontMetrics().horizontalAdvance(label->text());
        };
        QVERIFY2(labelEnd(dialog.Label1) + 4 <= dialog.txtPassword->x(),
                 qPrintable(dialog.Label1->text()));
        QVERIFY2(labelEnd(dialog.lblUserNam) + 4 <= dialog.txtUserName->x(),
                 qPrintable(dialog.lblUserNam->text()));
        QVERIFY2(labelEnd(dialog.lblDescription) + 4 <= dialog.txtDescription->x(),
                 qPrintable(dialog.lblDescription->text()));
        QVERIFY(dialog.txtPassword->geometry().right() < dialog.framLogin->width());
    }

    // A manager opens the properties of a user he may not change (the administrator, or a
    // user who holds a right over users he lacks): every box is disabled and says why, in the
    // words the store refuses with, and typing changes nothing. An ordinary user's properties
    // are open to the manager.
    void usersAboveTheOperatorAreNotOffered_data() {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("why");  // empty: offered; one sentence, no ids
        QTest::newRow("the administrator")
            << QByteArray("chs") << u"admin"_s << u"只有系统管理员本人可以更改系统管理员。"_s;
        QTest::newRow("an authorizer")
            << QByteArray("chs") << u"carol"_s
            << u"操作员没有该用户拥有的全部用户权限，不能更改或删除该用户。"_s;
        QTest::newRow("an authorizer, in English")
            << QByteArray("en") << u"carol"_s
            << u"The operator does not hold every permission over users that this user holds, "
               u"so cannot change or delete the user."_s;
        QTest::newRow("an authorizer, in Traditional Chinese")
            << QByteArray("cht") << u"carol"_s
            << u"操作員沒有該使用者擁有的全部使用者權限，不能變更或刪除該使用者。"_s;
        QTest::newRow("an ordinary user") << QByteArray("chs") << u"clerk"_s << QString();
    }

    void usersAboveTheOperatorAreNotOffered() {
        QFETCH(QByteArray, language);
        QFETCH(QString, target);
        QFETCH(QString, why);
        useLanguage(language);
        const int32_t bob = addStoredUser(u"bob"_s);
        storeRights(*m_store, bob, 128);
        storeRights(*m_store, addStoredUser(u"carol"_s), 128 + 256);
        addStoredUser(u"clerk"_s);
        auto window = openList(bob);
        clickItem(*window, positionOf(*window, target));
        onDialog([&](QDialog* shown) {
            auto* dialog = qobject_cast<orb::frmUserInfo*>(shown);
            for (QWidget* box : {static_cast<QWidget*>(dialog->txtPassword),
                                 static_cast<QWidget*>(dialog->optWarrant[0]),
                                 static_cast<QWidget*>(dialog->txtDescription)}) {
                QCOMPARE(box->isEnabled(), why.isEmpty());
                QCOMPARE(box->toolTip(), why);
            }
            QCOMPARE(dialog->framLogin->toolTip(), dialog->txtPassword->toolTip());
            dialog->txtDescription->setFocus();
            QTest::keyClicks(dialog->txtDescription, u"x"_s);
            QCOMPARE(dialog->cmdOK->isEnabled(), why.isEmpty());
            if (why.isEmpty()) {
                QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
            } else {
                QTest::mouseClick(dialog->cmdCancel, Qt::LeftButton);
            }
        });
        chooseFromUserMenu(*window, Qt::Key_P);
        QCOMPARE(m_dialogsShown, 1);
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.value(0).text));
        QCOMPARE(auditRecords(*m_store, u"change-user"_s), why.isEmpty() ? 1 : 0);
    }

    // Adding a password-login user with an empty password box asks first, No being the
    // default: No keeps the dialog open with nothing saved, Yes saves.
    void anEmptyPasswordIsAskedAbout() {
        auto window = openList(1);
        const int before = auditRecords(*m_store, u"add-user"_s);
        m_answer = orb::mb::No;
        onDialog([&](QDialog* shown) {
            auto* dialog = qobject_cast<orb::frmUserInfo*>(shown);
            QTest::keyClicks(dialog->txtUserName, u"nopass"_s);
            QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
            QCOMPARE(m_messages.size(), 1);
            QCOMPARE(m_messages[0].text,
                     u"密码为空：知道用户名称的任何人都可以以该用户身份登录。仍要保存吗？"_s);
            QVERIFY(m_messages[0].secondButtonIsDefault());
            QVERIFY(dialog->isVisible());
            QCOMPARE(auditRecords(*m_store, u"add-user"_s), before);
            m_answer = orb::mb::Yes;
            QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
        });
        clickTool(*window, u"mnuAdd"_s);
        QCOMPARE(m_messages.size(), 2);
        QVERIFY(positionOf(*window, u"nopass"_s) > 0);
        QCOMPARE(auditRecords(*m_store, u"add-user"_s), before + 1);
    }

    // The operator's rights are taken away while the window is open: the next change is
    // refused by the store with the reason, nothing is written, and the list and its tools
    // then show the store as it is.
    void aChangeAfterTheRightWasTakenIsRefused_data() {
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("says");
        QTest::newRow("disabled") << 0 << u"操作员已被停用"_s;
        QTest::newRow("right taken") << 1 << u"操作员没有“用户维护”权限"_s;
        QTest::newRow("deleted") << 2 << u"操作员不是现有的用户"_s;
    }

    void aChangeAfterTheRightWasTakenIsRefused() {
        QFETCH(int, how);
        QFETCH(QString, says);
        const int32_t bob = addStoredUser(u"bob"_s);
        storeRights(*m_store, bob, 128);
        auto window = openList(bob);
        QVERIFY(window->ABar->isToolEnabled(u"mnuAdd"_s));
        const int before = auditRecords(*m_store, u"add-user"_s);
        if (how == 1) {
            storeRights(*m_store, bob, 0);
        } else {
            asAdministrator([&] {
                if (how == 0) {
                    QCOMPARE(disableStoredUser(*m_store, bob), int16_t(0));
                } else {
                    int32_t id = bob;
                    QVERIFY(orb::CBool(m_store->users()->DeleteUser(id)));
                }
            });
        }
        onDialog([&](QDialog* shown) {
            auto* dialog = qobject_cast<orb::frmUserInfo*>(shown);
            QTest::keyClicks(dialog->txtUserName, u"intruder"_s);
            QTest::keyClicks(dialog->txtPassword, u"pw"_s);
            QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
            QCOMPARE(m_messages.size(), 1);
            QVERIFY2(m_messages[0].text.contains(says), qPrintable(m_messages[0].text));
            QVERIFY(dialog->isVisible());
            QTest::mouseClick(dialog->cmdCancel, Qt::LeftButton);
        });
        clickTool(*window, u"mnuAdd"_s);
        QCOMPARE(m_dialogsShown, 1);
        QCOMPARE(positionOf(*window, u"intruder"_s), 0);
        QCOMPARE(auditRecords(*m_store, u"add-user"_s), before);
        if (how == 1) {
            QVERIFY(!window->ABar->isToolEnabled(u"mnuAdd"_s));
        }
    }

    // The tools a built-in user greys say why in their tips, in the window's language; for
    // anyone else they say what they do.
    void toolsGreyedForTheBuiltInUserSayWhy() {
        useLanguage("en");
        addStoredUser(u"bob"_s);
        auto window = openList(1);
        clickItem(*window, positionOf(*window, u"admin"_s));
        QVERIFY(!window->ABar->isToolEnabled(u"mnuDelete"_s));
        QCOMPARE(window->ABar->bandTip(u"Band1"_s, u"mnuDelete"_s),
                 u"A built-in user cannot be deleted."_s);
        QCOMPARE(window->ABar->bandTip(u"popUser"_s, u"mnuWarrant"_s),
                 u"A built-in user's permissions cannot be changed."_s);
        clickItem(*window, positionOf(*window, u"bob"_s));
        QVERIFY(window->ABar->isToolEnabled(u"mnuDelete"_s));
        QCOMPARE(window->ABar->bandTip(u"Band1"_s, u"mnuDelete"_s), u"Delete User"_s);
    }

    // Through a server the window first asks who logs in, in the window's language, the fields
    // named by their labels; a refusal is said with the warning icon and the password is typed
    // again; Enter with the right one logs in, the name trimmed as everywhere.
    void logInAsksWhoInTheWindowsLanguage_data() {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("nameField");
        QTest::addColumn<QString>("passwordField");
        QTest::newRow("chs") << QByteArray("chs") << u"登录到用户管理服务器"_s << u"用户名称"_s
                             << u"密码"_s;
        QTest::newRow("en") << QByteArray("en") << u"Log In to the User Management Server"_s
                            << u"User Name"_s << u"Password"_s;
        QTest::newRow("cht") << QByteArray("cht") << u"登入使用者管理伺服器"_s << u"使用者名稱"_s
                             << u"密碼"_s;
    }
    void logInAsksWhoInTheWindowsLanguage() {
        QFETCH(QByteArray, language);
        QFETCH(QString, title);
        QFETCH(QString, nameField);
        QFETCH(QString, passwordField);
        useLanguage(language);
        QStringList tried;
        orb::SignInDialog dialog(u"unix:/run/orb.sock"_s, [&](const QString& name,
                                                              const QString& password) {
            tried << name + u"/"_s + password;
            return password == u"right"_s
                       ? std::optional<orb::ErrorParts>()
                       : std::optional<orb::ErrorParts>(orb::ErrorParts{u"refused."_s, u"why"_s});
        });
        dialog.show();
        QCOMPARE(dialog.windowTitle(), title);
        QVERIFY(dialog.lblServer->text().endsWith(u"unix:/run/orb.sock"_s));
        QCOMPARE(QAccessible::queryAccessibleInterface(dialog.txtUserName)->text(QAccessible::Name),
                 nameField);
        QCOMPARE(QAccessible::queryAccessibleInterface(dialog.txtPassword)->text(QAccessible::Name),
                 passwordField);
        QCOMPARE(dialog.txtPassword->echoMode(), QLineEdit::Password);

        QTest::keyClicks(dialog.txtUserName, u" manager "_s);
        QTest::keyClicks(dialog.txtPassword, u"wrong"_s);
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text, u"refused."_s);
        QCOMPARE(m_messages[0].details, u"why"_s);
        QCOMPARE(m_messages[0].icon(), orb::mb::Exclamation);
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.txtPassword->text().isEmpty());

        QTest::keyClicks(dialog.txtPassword, u"right"_s);
        QTest::keyClick(dialog.txtPassword, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(tried, (QStringList{u"manager/wrong"_s, u"manager/right"_s}));
    }

    // A user who cannot log in now is greyed in the list; its tip and its accessible
    // description say why (disabled; locked after failed logins, until when and how the lock
    // ends) in the window's language. A lock ended elsewhere is gone at the next refresh.
    void usersWhoCannotLogInAreShownAsSuch_data() {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("disabled");
        QTest::addColumn<QString>("lockedUntil");  // the words before the time
        QTest::addColumn<QString>("lockEnds");     // the words after it
        QTest::newRow("chs") << QByteArray("chs") << u"该用户已禁用，不能登录。"_s
                             << u"该用户因多次登录失败已被锁定，将于 "_s
                             << u" 自动解锁；为其设置新密码，或在命令行执行 set-user --unlock，"
                                u"可立即解锁。"_s;
        QTest::newRow("en") << QByteArray("en") << u"This user is disabled and cannot log in."_s
                            << u"This user is locked after repeated failed logins until "_s
                            << u". A new password, or set-user --unlock on the command line, "
                               u"ends the lock at once."_s;
        QTest::newRow("cht") << QByteArray("cht") << u"此使用者已停用，不能登入。"_s
                             << u"此使用者因多次登入失敗已被鎖定，將於 "_s
                             << u" 自動解鎖；為其設定新密碼，或在命令列執行 set-user --unlock，"
                                u"可立即解鎖。"_s;
    }
    void usersWhoCannotLogInAreShownAsSuch() {
        QFETCH(QByteArray, language);
        QFETCH(QString, disabled);
        QFETCH(QString, lockedUntil);
        QFETCH(QString, lockEnds);
        useLanguage(language);
        addStoredUser(u"ann"_s);
        QCOMPARE(disableStoredUser(*m_store, addStoredUser(u"dora"_s)), 0);
        const int32_t lou = addStoredUser(u"lou"_s);
        for (int attempt = 0; attempt < 5; ++attempt) {
            QString name = u"lou"_s;
            QString wrong = orb::EncodePassword(u"guess"_s);
            m_store->users()->CheckPassword(name, wrong);
        }
        const auto lock = m_store->inspect()->prepare(
            u"SELECT FLockedUntil FROM login_failures WHERE FUserID = $1"_s, {int64_t(lou)});
        QVERIFY(lock->step());
        const QString until = orb::FormatGeneralDate(
            QDateTime::fromMSecsSinceEpoch(lock->integer(0), Qt::UTC).toLocalTime());

        auto window = openList(1);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(window->lstUser);
        const auto shown = [&](const QString& name) {
            const int row = positionOf(*window, name) - 1;
            const QModelIndex index = window->lstUser->model()->index(row, 1);
            struct {
                QString tip, description;
                bool greyed;
            } said{index.data(Qt::ToolTipRole).toString(),
                   list->tableInterface()->cellAt(row, 0)->text(QAccessible::Description),
                   index.data(Qt::ForegroundRole).value<QBrush>() ==
                       window->lstUser->palette().brush(QPalette::Disabled, QPalette::Text)};
            return said;
        };
        const auto ann = shown(u"ann"_s);
        QVERIFY(!ann.greyed);
        QCOMPARE(ann.tip, u"ann 的描述"_s);
        QCOMPARE(ann.description, QString());
        const auto dora = shown(u"dora"_s);
        QVERIFY(dora.greyed);
        QCOMPARE(dora.description, disabled);
        QCOMPARE(dora.tip, u"dora 的描述\n"_s + disabled);
        const QString locked = lockedUntil + until + lockEnds;
        QVERIFY(shown(u"lou"_s).greyed);
        QCOMPARE(shown(u"lou"_s).description, locked);

        asAdministrator([&] {
            orb::UserChange change;
            change.userID = lou;
            change.unlock = true;
            change.lastUpdatedUser = orb::kAdministratorId;
            change.now = QDateTime::currentDateTime();
            orb::NamedValuesPtr values = orb::BuildUserChangeValues(change);
            QCOMPARE(orb::CInt(m_store->users()->UpdateUser(values)), 0);
        });
        QVERIFY(shown(u"lou"_s).greyed);  // as read, until the list is read again
        clickTool(*window, u"mnuRefresh"_s);
        QVERIFY(!shown(u"lou"_s).greyed);
        QCOMPARE(shown(u"lou"_s).description, QString());
    }

    // Another administrator deletes the user meanwhile: deleting it from the list, saving its
    // properties or its permissions reads the same sentence with the warning icon, in the
    // window's language; nothing is saved, and a pending grant stays pending.
    void aUserDeletedMeanwhileReadsTheSameEverywhere_data() {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("sentence");
        const std::array<std::pair<QByteArray, QString>, 3> languages{{
            {"chs", u"该用户已不存在，可能已被其他管理员删除。"_s},
            {"en", u"This user no longer exists; another administrator may have deleted it."_s},
            {"cht", u"此使用者已不存在，可能已被其他管理員刪除。"_s},
        }};
        for (const auto& [language, sentence] : languages) {
            for (const QString& place : {u"delete"_s, u"properties"_s, u"permissions"_s}) {
                QTest::addRow("%s %s", qPrintable(place), language.constData())
                    << language << place << sentence;
            }
        }
    }
    void aUserDeletedMeanwhileReadsTheSameEverywhere() {
        QFETCH(QByteArray, language);
        QFETCH(QString, place);
        QFETCH(QString, sentence);
        useLanguage(language);
        const int32_t victim = addStoredUser(u"victim"_s);
        auto window = openList(1);
        clickItem(*window, positionOf(*window, u"victim"_s));
        const auto deleteElsewhere = [&] {
            int32_t id = victim;
            QVERIFY(orb::CBool(m_store->users()->DeleteUser(id)));
        };
        if (place == u"delete"_s) {
            deleteElsewhere();
            chooseFromUserMenu(*window, Qt::Key_D);
            QCOMPARE(m_messages.size(), 2);                 // the question, then what happened
            QCOMPARE(positionOf(*window, u"victim"_s), 0);  // the list shows the store now
        } else if (place == u"properties"_s) {
            onDialog([&](QDialog* shown) {
                auto* dialog = qobject_cast<orb::frmUserInfo*>(shown);
                deleteElsewhere();
                QTest::mouseClick(dialog->chkForbidden, Qt::LeftButton);
                QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
                QVERIFY(dialog->isVisible());
                QTest::mouseClick(dialog->cmdCancel, Qt::LeftButton);
            });
            chooseFromUserMenu(*window, Qt::Key_P);
            QCOMPARE(m_messages.size(), 1);
        } else {
            onDialog([&](QDialog* shown) {
                auto* dialog = qobject_cast<orb::frmWarrant*>(shown);
                dialog->tvPurviews->setFocus();
                dialog->tvPurviews->setCurrentItem(dialog->Node(u"P5"_s));
                QTest::keyClick(dialog->tvPurviews, Qt::Key_Space);
                deleteElsewhere();
                QTest::mouseClick(dialog->cmdWarrant, Qt::LeftButton);
                QCOMPARE(m_messages.size(), 1);
                QVERIFY(dialog->cmdWarrant->isEnabled());
                m_answer = orb::mb::No;
                QTest::mouseClick(dialog->cmdExit, Qt::LeftButton);  // asked: still pending
                QCOMPARE(m_messages.size(), 2);
            });
            chooseFromUserMenu(*window, Qt::Key_A);
        }
        const orb::ShownMessage& said = place == u"delete"_s ? m_messages[1] : m_messages[0];
        QCOMPARE(said.text, sentence);
        QCOMPARE(said.icon(), orb::mb::Exclamation);
        // Only the other workstation's deletion is on record.
        QCOMPARE(auditRecords(*m_store, u"delete-user"_s), 1);
        QCOMPARE(auditRecords(*m_store, u"change-user"_s) +
                     auditRecords(*m_store, u"disable-user"_s) +
                     auditRecords(*m_store, u"save-grant"_s),
                 0);
    }
};

QTEST_MAIN(TestWindowsByInput)
#include "tst_windows_by_input.moc"
