/*
 * Tests the user list window against fake services instead of a real store: FakeServices answers
 * GetUsers from m_users and GetOperatorRights from m_rights, and logs each call so tests can count
 * them. TestableUserList replaces the two dialogs with empty fakes and counts how many it makes;
 * the modal-show hook then plays the person at each dialog, and the message-box hook records every
 * message and returns m_answer. init resets users, rights and answers before each test and cleanup
 * removes the hooks and any help factory, so each test starts from the five kUsers with all
 * rights. List positions are 1-based, and 0 means no selection.
 */
#include <QAction>
#include <QMenu>
#include <QTableView>
#include <QTest>

#include "automation/object_factory.h"
#include "component/component_state.h"
#include "component/cusermgr.h"
#include "component/help_contract.h"
#include "component/operator_rights.h"
#include "component/prog_ids.h"
#include "support/fake_services.h"
#include "support/memory_recordset.h"
#include "windows/common/command_bar.h"
#include "windows/common/message_box.h"
#include "windows/common/modal_show.h"
#include "windows/user_list/frm_user.h"

using namespace Qt::Literals::StringLiterals;
using orb::Variant;
using orb::test::MemoryRecordset;
using orb::test::Row;

namespace {

// Builds one recordset row with the four fields the list reads; the type defaults to "u", and "s"
// marks the built-in administrator below.
Row user(int32_t id, const QString& name, const QString& description,
         const QString& type = u"u"_s) {
    return {{u"FUserID"_s, id},
            {u"FName"_s, name},
            {u"FDescription"_s, description},
            {u"FType"_s, type}};
}

// Five users, the first a system user and the last without a description; ids equal list
// positions, which the tests rely on (position 3 is bob, id 3).
const QList<Row> kUsers{user(1, u"admin"_s, u"系统管理员"_s, u"s"_s),
                        user(2, u"alice"_s, u"财务"_s), user(3, u"bob"_s, u"出纳"_s),
                        user(4, u"carol"_s, u"会计"_s), user(5, u"dave"_s, QString())};

// A dialog that records what the window set on it and answers what the test says.
class FakeUserInfo : public orb::UserInfoDialogBase {
protected:
    // No controls are built, so the fake is an empty dialog whose fields, as the window sets them,
    // the hooks read.
    void createControls() override {}
};

class FakeWarrant : public orb::WarrantDialogBase {
protected:
    void createControls() override {}
};

// Overrides the two factory methods the window calls for its dialogs, so each dialog made is
// counted and is a fake.
class TestableUserList : public orb::frmUser {
public:
    int userInfoDialogs = 0;
    int warrantDialogs = 0;

protected:
    std::unique_ptr<orb::UserInfoDialogBase> newUserInfoDialog() override {
        ++userInfoDialogs;
        return std::make_unique<FakeUserInfo>();
    }
    std::unique_ptr<orb::WarrantDialogBase> newWarrantDialog() override {
        ++warrantDialogs;
        return std::make_unique<FakeWarrant>();
    }
};

// Records the arguments of each ShowHELP call instead of showing help, so the F1 test can compare
// them.
class CountingHelp : public orb::HelpComponent {
public:
    QList<QList<Variant>> calls;
    void ShowHELP(int32_t topic, int16_t command, const QString& file, int16_t left, int16_t top,
                  int16_t mode) override {
        calls.append({topic, command, file, left, top, mode});
    }
};

// What a shown dialog looked like when it came up.
struct ShownDialog {
    QString caption;
    // 1 for add and 2 for properties, as the tests expect; left at 0 where it is not read.
    int32_t editFlag = 0;
    int32_t userID = 0;
};

}  // namespace

class TestFrmUser : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<orb::test::FakeServices> m_fakes;
    QList<orb::ShownMessage> m_messages;
    // What the message-box hook returns; Yes unless a data row sets another answer.
    int m_answer = orb::mb::Yes;
    QList<Row> m_users;
    orb::OperatorRights m_rights;  // what the service answers the operator may do

    // Only manageUsers is set; every other right keeps its default.
    static orb::OperatorRights manageOnly() {
        orb::OperatorRights rights;
        rights.manageUsers = true;
        return rights;
    }

    // Both answers read m_users and m_rights when they are called, not when installed, so changing
    // either before a reload changes what the window receives.
    void answerUsers() {
        m_fakes->user->answer(u"GetUsers"_s, [this](QList<Variant>&) {
            return Variant(MemoryRecordset::make(m_users));
        });
        m_fakes->user->answer(u"GetOperatorRights"_s, [this](QList<Variant>&) {
            return Variant(orb::OperatorRightsRow(m_rights));
        });
    }

    // The current user must be set before the window is built; Load then makes the first GetUsers
    // and GetOperatorRights calls.
    std::unique_ptr<TestableUserList> openAs(int32_t currentUser) {
        orb::cUserMgr().UserID(currentUser);
        auto window = std::make_unique<TestableUserList>();
        window->Load();
        return window;
    }

    static int selectedPosition(const orb::frmUser& window) { return window.SelectedPosition(); }

    // As a person's click: the item becomes selected, then the click handler runs.
    static void click(orb::frmUser& window, int position) {
        const QRect row =
            window.lstUser->visualRect(window.lstUser->model()->index(position - 1, 0));
        QTest::mouseClick(window.lstUser->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(window.SelectedPosition(), position);
    }

    // The order, add, properties, delete and authorize, matches the columns of the tool-state
    // test.
    static QList<bool> userToolStates(const orb::frmUser& window) {
        QList<bool> states;
        for (const QString& tool :
             {u"mnuAdd"_s, u"mnuProperties"_s, u"mnuDelete"_s, u"mnuWarrant"_s}) {
            states << window.ABar->isToolEnabled(tool);
        }
        return states;
    }

private slots:
    // Fakes are created before answerUsers installs its answers on them; the hook keeps every
    // message so tests can check text, title, icon and buttons.
    void init() {
        m_fakes = std::make_unique<orb::test::FakeServices>();
        m_users = kUsers;
        m_rights = orb::test::AllRights();
        m_messages.clear();
        m_answer = orb::mb::Yes;
        answerUsers();
        orb::SetMessageBoxHook([this](const orb::ShownMessage& message) {
            m_messages << message;
            return m_answer;
        });
    }

    // The help factory is removed here as well, so a failing F1 test does not leave it registered
    // for the next test.
    void cleanup() {
        orb::SetMessageBoxHook({});
        orb::SetModalShowHook({});
        orb::ObjectFactoryRegistry::unregisterFactory(orb::progid::Help);
        m_fakes.reset();
    }

    // ListItem is 1-based: item 3 is bob, its key is "U" followed by the id, and its tag is the
    // FType field.
    void loadFillsTheListAndSelectsTheFirstUser() {
        auto window = openAs(1);
        QCOMPARE(window->ListCount(), 5);
        const orb::UserListItem third = window->ListItem(3);
        QCOMPARE(third.text, u"bob"_s);
        QCOMPARE(third.subItem, u"出纳"_s);
        QCOMPARE(third.key(), u"U3"_s);
        QCOMPARE(third.tag, u"u"_s);
        QCOMPARE(window->ListItem(1).tag, u"s"_s);
        const QAbstractItemModel* model = window->lstUser->model();
        QCOMPARE(model->data(model->index(2, 0)).toString(), u"bob"_s);
        QCOMPARE(model->data(model->index(2, 1)).toString(), u"出纳"_s);
        QCOMPARE(window->lstUser->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(selectedPosition(*window), 1);
        QCOMPARE(window->windowTitle(), u"系统用户管理"_s);
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), u"用户描述"_s);
        // The first call lists everybody; the administrator's rights need no grant.
        QCOMPARE(m_fakes->log->calls().first().arguments, QList<Variant>({int32_t(0), u""_s}));
        QCOMPARE(m_fakes->log->count(u"GetUserPurview"_s), 0);
    }

    // With no users, Load throws AutomationError 35600; QFAIL runs only if Load returns normally.
    void anEmptyAnswerLeavesTheListAndAnEmptyListFailsTheLoad() {
        m_users.clear();
        orb::cUserMgr().UserID(1);
        TestableUserList window;
        try {
            window.Load();
            QFAIL("a window without users loaded");
        } catch (const orb::AutomationError& error) {
            QCOMPARE(error.number(), 35600);
        }
    }

    // The tools show what the service answers the operator may do, whoever he is: the list
    // holds no rule of its own (a built-in user is never deleted nor authorized, whoever
    // looks).
    void toolsFollowTheServicesAnswer_data() {
        QTest::addColumn<int32_t>("currentUser");
        QTest::addColumn<bool>("manage");
        QTest::addColumn<bool>("authorize");
        QTest::addColumn<QList<bool>>("normalUser");  // add, properties, delete, authorize
        QTest::addColumn<QList<bool>>("systemUser");
        // Operator 7 is not among the five users, so these rows check rights that come only from
        // the service's answer.
        QTest::newRow("everything") << 1 << true << true << QList<bool>{true, true, true, true}
                                    << QList<bool>{true, true, false, false};
        QTest::newRow("manage users") << 7 << true << false << QList<bool>{true, true, true, false}
                                      << QList<bool>{true, true, false, false};
        QTest::newRow("authorize users")
            << 7 << false << true << QList<bool>{false, false, false, true}
            << QList<bool>{false, false, false, false};
        QTest::newRow("nothing, even for the administrator")
            << 1 << false << false << QList<bool>{false, false, false, false}
            << QList<bool>{false, false, false, false};
    }

    void toolsFollowTheServicesAnswer() {
        QFETCH(int32_t, currentUser);
        QFETCH(bool, manage);
        QFETCH(bool, authorize);
        QFETCH(QList<bool>, normalUser);
        QFETCH(QList<bool>, systemUser);
        // Rights go back to defaults before the two flags are set, so only they vary, and they are
        // set before openAs so the first GetOperatorRights call sees them.
        m_rights = {};
        m_rights.manageUsers = manage;
        m_rights.authorizeUsers = authorize;
        auto window = openAs(currentUser);
        // For the system user, delete and authorize stay disabled whatever the rights.
        click(*window, 1);  // the built-in administrator, a system user
        QCOMPARE(userToolStates(*window), systemUser);
        click(*window, 3);
        QCOMPARE(userToolStates(*window), normalUser);
        // The service was asked for the operator it was bound to, and no grant was read.
        QCOMPARE(m_fakes->user->boundOperator(), currentUser);
        // The rights are asked for once, at Load, and not again on each click.
        QCOMPARE(m_fakes->log->count(u"GetOperatorRights"_s), 1);
        QCOMPARE(m_fakes->log->count(u"GetUserPurview"_s), 0);
        // The refresh and exit tools are never touched.
        QVERIFY(window->ABar->isToolEnabled(u"mnuRefresh"_s));
        QVERIFY(window->ABar->isToolEnabled(u"mnuExit"_s));
    }

    // Rights are narrowed after the window opens, and LoadUserList reloads with them. The log is
    // cleared after the click, so any service call made by the delete would show up.
    void deletingYourselfIsRefusedWithoutAServiceCall() {
        auto window = openAs(3);
        m_rights = manageOnly();
        window->LoadUserList(QString());
        click(*window, 3);
        m_fakes->log->clear();
        window->ABar_ToolClick(u"mnuDelete"_s);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text, u"当前用户不可删除。"_s);
        QCOMPARE(m_messages[0].title, u"诺凡提示"_s);
        QCOMPARE(m_messages[0].icon(), orb::mb::Information);
        QVERIFY(m_fakes->log->calls().isEmpty());
    }

    // Yes at position 4 deletes and selects 3; Yes at 2 selects 1; No deletes nothing and leaves
    // position 4 in a list of five.
    void deleteAsksThenDeletesAndSelectsTheItemAbove_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<int>("selectedAfter");
        QTest::newRow("position 4, yes") << 4 << orb::mb::Yes << true << 3;
        QTest::newRow("position 2, yes") << 2 << orb::mb::Yes << true << 1;
        QTest::newRow("position 4, no") << 4 << orb::mb::No << false << 4;
    }

    void deleteAsksThenDeletesAndSelectsTheItemAbove() {
        QFETCH(int, position);
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        QFETCH(int, selectedAfter);
        m_answer = answer;
        // The fake removes the row from m_users and reports success, so the window's reload sees
        // four users.
        m_fakes->user->answer(u"DeleteUser"_s, [this](QList<Variant>& arguments) {
            const int32_t id = orb::CLng(arguments.at(0));
            m_users.removeIf(
                [id](const Row& row) { return row.value(u"FUserID"_s) == Variant(id); });
            return Variant(true);
        });
        auto window = openAs(1);
        click(*window, position);
        const QString name = window->ListItem(position).text;
        window->ABar_ToolClick(u"mnuDelete"_s);

        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text, u"确定删除用户 "_s + name + u" 及其授权信息吗？"_s);
        QCOMPARE(m_messages[0].buttons(), orb::mb::YesNo);
        QCOMPARE(m_messages[0].icon(), orb::mb::Question);
        // The second button, No, is the default, so a bare Enter does not delete.
        QVERIFY(m_messages[0].secondButtonIsDefault());
        QCOMPARE(m_fakes->log->count(u"DeleteUser"_s), deleted ? 1 : 0);
        QCOMPARE(window->ListCount(), deleted ? 4 : 5);
        QCOMPARE(selectedPosition(*window), selectedAfter);
    }

    // With only the top item above nothing, deleting position 1 leaves no selection, so the
    // position reads 0.
    void deletingTheFirstItemSelectsNothing() {
        m_fakes->user->answer(u"DeleteUser"_s, orb::test::answerWith(true));
        auto window = openAs(7);
        m_rights = manageOnly();
        window->LoadUserList(QString());
        click(*window, 1);
        window->ABar_ToolClick(u"mnuDelete"_s);
        QCOMPARE(m_fakes->log->count(u"DeleteUser"_s), 1);
        QCOMPARE(selectedPosition(*window), 0);
    }

    // The service deleted nothing: the user was gone already (another workstation). Said, with
    // the warning every failed change gets, and the list is read again.
    void aDeletionOfAUserAlreadyGoneIsSaidAndTheListReloaded() {
        // The service reports that nothing was deleted; the question is message 0 and the warning
        // message 1, after which GetUsers must have been called again.
        m_fakes->user->answer(u"DeleteUser"_s, orb::test::answerWith(false));
        auto window = openAs(1);
        click(*window, 2);
        const int loadsBefore = int(m_fakes->log->count(u"GetUsers"_s));
        window->ABar_ToolClick(u"mnuDelete"_s);
        QCOMPARE(m_messages.size(), 2);
        QCOMPARE(m_messages[1].text, u"该用户已不存在，可能已被其他管理员删除。"_s);
        QCOMPARE(m_messages[1].icon(), orb::mb::Exclamation);
        QVERIFY(m_fakes->log->count(u"GetUsers"_s) > loadsBefore);
    }

    // The hook runs while the dialog is modal: it adds erin with a trailing space to the service's
    // users and returns the name without it, so the reload after the dialog has six users and the
    // window must find the new row by its trimmed name.
    void addOpensTheDialogAndSelectsTheNewUser() {
        auto window = openAs(1);
        click(*window, 2);
        ShownDialog shown;
        orb::SetModalShowHook([&](QDialog* dialog) {
            auto* info = static_cast<orb::UserInfoDialogBase*>(dialog);
            shown = {info->windowTitle(), info->lEditFlag, info->lUserID};
            m_users.append(user(6, u"erin "_s, u"new"_s));
            info->bResult = true;
            info->UserName = u"erin"_s;
            info->Hide();
        });
        window->ABar_ToolClick(u"mnuAdd"_s);
        QCOMPARE(window->userInfoDialogs, 1);
        QCOMPARE(shown.caption, u"新增用户"_s);
        QCOMPARE(shown.editFlag, 1);
        QCOMPARE(window->ListItem(selectedPosition(*window)).text, u"erin "_s);  // trimmed match
    }

    // Closing without a result selects position 4 again and shows no message.
    void aCancelledAddReselectsThePreviousPosition() {
        auto window = openAs(1);
        click(*window, 4);
        orb::SetModalShowHook([](QDialog* dialog) { dialog->close(); });
        window->ABar_ToolClick(u"mnuAdd"_s);
        QCOMPARE(selectedPosition(*window), 4);
        QVERIFY(m_messages.isEmpty());
    }

    // With no rights the double click shows nothing. The second window, opened with manage rights,
    // replaces and destroys the first; its double click shows the properties dialog for bob with
    // edit flag 2 and id 3 and keeps the selection.
    void doubleClickOpensTheSelectedUserOnlyWithTheRightToEdit() {
        m_rights = {};  // no rights: properties is disabled, and so is the double click
        auto window = openAs(7);
        click(*window, 3);
        QVERIFY(!window->ABar->isToolEnabled(u"mnuProperties"_s));
        QList<ShownDialog> shown;
        orb::SetModalShowHook([&](QDialog* dialog) {
            auto* info = static_cast<orb::UserInfoDialogBase*>(dialog);
            shown.append({info->windowTitle(), info->lEditFlag, info->lUserID});
            info->Hide();
        });
        window->lstUser_DblClick();
        QVERIFY(shown.isEmpty());

        m_rights = manageOnly();
        window = openAs(7);
        click(*window, 3);
        window->lstUser_DblClick();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].caption, u"用户属性 - bob"_s);
        QCOMPARE(shown[0].editFlag, 2);
        QCOMPARE(shown[0].userID, 3);
        QCOMPARE(selectedPosition(*window), 3);
    }

    // The authorize dialog gets the selected user's name and id, and the GetUsers count stays the
    // same, so the list is not reloaded.
    void authorizeOpensThePermissionDialogWithoutReloading() {
        auto window = openAs(1);
        click(*window, 5);
        const int loadsBefore = int(m_fakes->log->count(u"GetUsers"_s));
        ShownDialog shown;
        orb::SetModalShowHook([&](QDialog* dialog) {
            auto* warrant = static_cast<orb::WarrantDialogBase*>(dialog);
            shown = {warrant->windowTitle(), 0, warrant->lUserID};
            warrant->Hide();
        });
        window->ABar_ToolClick(u"mnuWarrant"_s);
        QCOMPARE(shown.caption, u"授权用户 - dave"_s);
        QCOMPARE(shown.userID, 5);
        QCOMPARE(m_fakes->log->count(u"GetUsers"_s), loadsBefore);
    }

    // With no selection the warrant tool still makes its dialog, then reports the failure as one
    // message whose details are the description of AutomationError 91 followed by " (91)".
    void commandsWithoutASelectionReportTheError() {
        auto window = openAs(1);
        window->lstUser->selectionModel()->clearSelection();
        window->ABar_ToolClick(u"mnuWarrant"_s);
        QCOMPARE(window->warrantDialogs, 1);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].icon(), orb::mb::Exclamation);
        // A fault of the program: a sentence for the person, the runtime's own words apart.
        QVERIFY2(m_messages[0].text.startsWith(u"操作未能完成"_s), qPrintable(m_messages[0].text));
        QCOMPARE(m_messages[0].details,
                 orb::AutomationError(91, QString()).description() + u" (91)"_s);
    }

    // The service raises 3102; the text before the full-width colon becomes the message, ended
    // with a full stop, and the text after it becomes the details. The list keeps its five users
    // and the window stays loaded.
    void aFailingServiceIsReportedAndTheWindowStays() {
        auto window = openAs(1);
        // The service's own errors are sentences already; what follows the colon is detail.
        m_fakes->user->answer(u"GetUsers"_s,
                              orb::test::raiseError(3102, u"用户存储被其他连接锁定：x"_s));
        window->ABar_ToolClick(u"mnuRefresh"_s);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text, u"用户存储被其他连接锁定。"_s);
        QCOMPARE(m_messages[0].details, u"x"_s);
        QCOMPARE(m_messages[0].icon(), orb::mb::Exclamation);
        QCOMPARE(m_messages[0].title, u"诺凡提示"_s);
        QCOMPARE(window->ListCount(), 5);
        QVERIFY(window->isLoaded());
    }

    // The factory runs once for two F1 presses, so the help component is kept between them. After
    // it is unregistered, F1 in a new window reports a message whose details name the help prog
    // id.
    void f1OpensHelpTopicAndAMissingHelpIsReported() {
        auto help = std::make_shared<CountingHelp>();
        int created = 0;
        orb::ObjectFactoryRegistry::registerFactory(orb::progid::Help, [&] {
            ++created;
            return help;
        });
        auto window = openAs(1);
        QTest::keyClick(window->lstUser, Qt::Key_F1);
        QTest::keyClick(window->lstUser, Qt::Key_F1);
        QCOMPARE(created, 1);
        QCOMPARE(help->calls.size(), 2);
        QCOMPARE(help->calls[0], QList<Variant>({int32_t(380007), int16_t(0), u""_s, int16_t(0),
                                                 int16_t(0), int16_t(2)}));

        orb::ObjectFactoryRegistry::unregisterFactory(orb::progid::Help);
        auto second = openAs(1);
        QTest::keyClick(second->lstUser, Qt::Key_F1);
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages[0].details.contains(orb::progid::Help),
                 qPrintable(m_messages[0].details));
    }

    // The window is shown so the popup can become visible; lstUser_MouseUp shows it only when its
    // first argument is 2, not 1.
    void rightClickShowsThePopupBand() {
        auto window = openAs(1);
        window->show();
        QMenu* popup = window->ABar->popupBand(u"popUser"_s);
        window->lstUser_MouseUp(1, 0, 0, 0);
        QVERIFY(!popup->isVisible());
        window->lstUser_MouseUp(2, 0, 0, 0);
        QVERIFY(popup->isVisible());
        popup->hide();
    }

    // The same tool has its own caption in each band. The tip of the authorize tool changes with
    // the selection: it differs for the built-in administrator, selected first, and for the user
    // at position 2.
    void bandsShowTheirOwnTexts() {
        auto window = openAs(1);
        QCOMPARE(window->ABar->bandCaption(u"Band1"_s, u"mnuExit"_s), u"退出"_s);
        QCOMPARE(window->ABar->bandCaption(u"popUser"_s, u"mnuExit"_s), u"退出(&X)"_s);
        QCOMPARE(window->ABar->bandCaption(u"MnuBand1"_s, u"mnuUser"_s), u"用户(&U)"_s);
        // The built-in administrator, selected first, greys it and its tip says why.
        QCOMPARE(window->ABar->bandTip(u"Band1"_s, u"mnuWarrant"_s), u"内置用户的权限不可更改。"_s);
        window->lstUser_ItemClick(2);
        QCOMPARE(window->ABar->bandTip(u"Band1"_s, u"mnuWarrant"_s), u"授权用户"_s);
    }

    void columnsShareTheClientWidth() {
        // 3000 splits into a first column of 3000 / 3 = 1000 and a second of 3000 − 1000 − 30 =
        // 1970.
        const auto [first, second] = orb::frmUser::ColumnWidths(3000);
        QCOMPARE(first, 1000.0f);
        QCOMPARE(second, 1970.0f);
        auto window = openAs(1);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QWidget* client = window->lstUser->parentWidget();
        // The list fills its parent's client area; the 2-pixel allowance absorbs rounding when the
        // first column takes a third of the width.
        QCOMPARE(window->lstUser->geometry(), QRect(QPoint(0, 0), client->size()));
        QVERIFY(window->lstUser->columnWidth(0) * 3 <= client->width() + 2);
    }

    // ShowUserList shows the window through the modal hook; triggering the exit tool unloads it,
    // and ShowUserList returns once the hook has run, exactly once.
    void showUserListReturnsWhenTheWindowCloses() {
        orb::cUserMgr mgr;
        mgr.UserID(1);
        int shown = 0;
        orb::SetModalShowHook([&](QDialog* dialog) {
            ++shown;
            auto* window = qobject_cast<orb::frmUser*>(dialog);
            QVERIFY(window);
            QCOMPARE(window->ListCount(), 5);
            window->ABar->bandAction(u"Band1"_s, u"mnuExit"_s)->trigger();
            QVERIFY(!window->isLoaded());
        });
        mgr.ShowUserList();
        QCOMPARE(shown, 1);
    }
};

// Needs a full QApplication, since the tests build windows and send mouse and key events.
QTEST_MAIN(TestFrmUser)
#include "tst_frm_user.moc"
