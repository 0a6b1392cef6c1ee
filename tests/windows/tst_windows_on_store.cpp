// The windows driven as an administrator would, on a real store in a temporary file.

#include <QTest>

#include "automation/object_factory.h"
#include "component/component_state.h"
#include "component/cusermgr.h"
#include "providers/register_providers.h"
#include "store/register_store.h"
#include "store_test_support.h"
#include "text/password_encoding.h"
#include "windows/common/message_box.h"
#include "windows/common/modal_show.h"
#include "windows/user_info/frm_user_info.h"
#include "windows/user_list/frm_user.h"
#include "windows/warrant/frm_warrant.h"

using namespace Qt::Literals::StringLiterals;
using orb::Variant;

namespace {

// Drives the user list, user info and permission windows against a fresh temporary store, checking
// each action's effect on both the window and the stored rows. Each test gets its own store and
// component state from init, and cleanup tears them down again. Message boxes never appear on
// screen: a hook records each one and answers it with m_answer. Modal dialogs are replaced by a
// hook set per step, which fills in and presses the dialog's controls the way a person would. The
// helpers below verify passwords against the store, find a name's list position and fill the add
// dialog.
bool verify(const QString& name, const QString& password) {
    QString user = name;
    QString form = orb::EncodePassword(password);
    return orb::CBool(orb::GetUserService()->VerifyPassword(user, form));
}

// List positions run from 1 to ListCount, so 0 means the name is not listed.
int positionOf(const orb::frmUser& window, const QString& name) {
    for (int position = 1; position <= window.ListCount(); ++position) {
        if (window.ListItem(position).text == name) {
            return position;
        }
    }
    return 0;
}

// Fills the add dialog as a person types and presses OK.
void addUser(QDialog* shown, const QString& name, const QString& password) {
    // The QVERIFY returns from this helper if the shown dialog is not the user info dialog, so
    // nothing is typed into a wrong window.
    auto* dialog = qobject_cast<orb::frmUserInfo*>(shown);
    QVERIFY(dialog);
    QTest::keyClicks(dialog->txtUserName, name);
    QTest::keyClicks(dialog->txtDescription, u"new"_s);
    // The password is set directly rather than typed, so its leading and trailing spaces reach the
    // dialog unchanged.
    dialog->txtPassword->setText(password);
    dialog->cmdOK->click();
}

}  // namespace

class TestWindowsOnStore : public QObject {
    Q_OBJECT

private:
    // Replaced in each init, so no test sees another test's rows.
    std::unique_ptr<orb::test::TemporaryStore> m_store;
    // Every message box shown since init, or since a test last cleared the list, in the order
    // shown.
    QList<orb::ShownMessage> m_messages;
    int m_answer = orb::mb::Yes;  // what every message box is answered

    // The current user ID is set before Load, so the toolbar is enabled according to that user's
    // rights.
    std::unique_ptr<orb::frmUser> openList(int32_t currentUser) {
        orb::cUserMgr().UserID(currentUser);
        auto window = std::make_unique<orb::frmUser>();
        window->Load();
        return window;
    }

private slots:
    // A fresh store is built first and component state released before the providers and store
    // services are registered against that store's options. The hook then records each message and
    // answers with whatever m_answer holds at that moment.
    void init() {
        m_store = std::make_unique<orb::test::TemporaryStore>();
        orb::ReleaseComponentState();
        orb::RegisterProviders();
        orb::store::RegisterStoreServices(m_store->options());
        m_messages.clear();
        m_answer = orb::mb::Yes;
        orb::SetMessageBoxHook([this](const orb::ShownMessage& message) {
            m_messages << message;
            return m_answer;
        });
    }

    // Component state is released before the store is destroyed, so nothing held from this test
    // outlives its temporary store.
    void cleanup() {
        orb::SetMessageBoxHook({});
        orb::SetModalShowHook({});
        orb::ReleaseComponentState();
        m_store.reset();
    }

    void addingAUserSelectsItAndKeepsItsPassword() {
        auto window = openList(1);
        orb::SetModalShowHook([](QDialog* shown) { addUser(shown, u"alice"_s, u" pw1 "_s); });
        window->ABar_ToolClick(u"mnuAdd"_s);
        QVERIFY(m_messages.isEmpty());
        // The fresh store lists one user, so one add makes two.
        QCOMPARE(window->ListCount(), 2);
        QCOMPARE(window->ListItem(window->SelectedPosition()).text, u"alice"_s);
        QVERIFY(verify(u"alice"_s, u"pw1"_s));
        QVERIFY(!verify(u"alice"_s, u" pw1 "_s));

        // The same name again, in other letters' case: refused with the dialog's message.
        orb::SetModalShowHook([](QDialog* shown) {
            addUser(shown, u"ALICE"_s, u"x"_s);
            // The refusal leaves the dialog open, so the hook closes it itself.
            shown->close();
        });
        window->ABar_ToolClick(u"mnuAdd"_s);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text, u"用户名称已使用，请重新输入。"_s);
        QCOMPARE(window->ListCount(), 2);
    }

    void aCancelledAddReselectsThePreviousUser() {
        orb::cUserMgr().UserID(1);
        // Each name is added through its own window. Neither gets a password.
        for (const QString& name : {u"bob"_s, u"carol"_s}) {
            orb::SetModalShowHook([name](QDialog* shown) { addUser(shown, name, QString()); });
            auto adding = openList(1);
            adding->ABar_ToolClick(u"mnuAdd"_s);
        }
        auto window = openList(1);
        window->SelectPosition(2);
        orb::SetModalShowHook([](QDialog* shown) { shown->close(); });
        window->ABar_ToolClick(u"mnuAdd"_s);
        QCOMPARE(window->SelectedPosition(), 2);
        QCOMPARE(window->ListCount(), 3);
    }

    void editingWithoutTouchingThePasswordKeepsIt() {
        orb::SetModalShowHook([](QDialog* shown) { addUser(shown, u"dave"_s, u"secret"_s); });
        auto window = openList(1);
        window->ABar_ToolClick(u"mnuAdd"_s);
        const int position = positionOf(*window, u"dave"_s);

        orb::SetModalShowHook([](QDialog* shown) {
            auto* dialog = qobject_cast<orb::frmUserInfo*>(shown);
            QCOMPARE(dialog->txtUserName->text(), u"dave"_s);
            // The password box shows fifteen spaces, and OK stays disabled until something is
            // changed.
            QCOMPARE(dialog->txtPassword->text(), QString(15, u' '));  // the store sends none
            QVERIFY(!dialog->cmdOK->isEnabled());
            dialog->txtDescription->SetText(u"会计"_s);
            dialog->cmdOK->click();
        });
        // After the add, dave is the selected user, so the double-click opens his details.
        window->lstUser_DblClick();
        QCOMPARE(window->SelectedPosition(), position);
        QCOMPARE(window->ListItem(position).subItem, u"会计"_s);
        // Only the description was changed, so the original password still verifies.
        QVERIFY(verify(u"dave"_s, u"secret"_s));
    }

    // An empty password lets in anyone who knows the name: saved only when the person says
    // so, No being the default; No leaves the dialog open with nothing saved.
    void anEmptyPasswordIsSavedOnlyWhenConfirmed() {
        auto window = openList(1);
        m_answer = orb::mb::No;
        // Starting at true makes the later check prove that bResult was read as false.
        bool saved = true;
        orb::SetModalShowHook([&saved](QDialog* shown) {
            // Three spaces count as an empty password and bring up the prompt.
            addUser(shown, u"fay"_s, u"   "_s);
            saved = qobject_cast<orb::frmUserInfo*>(shown)->bResult;
            shown->close();
        });
        window->ABar_ToolClick(u"mnuAdd"_s);
        QVERIFY(!saved);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text,
                 u"密码为空：知道用户名称的任何人都可以以该用户身份登录。仍要保存吗？"_s);
        QCOMPARE(m_messages[0].buttons(), orb::mb::YesNo);
        QCOMPARE(m_messages[0].icon(), orb::mb::Question);
        // No is the second button and the default, matching the answer the hook gives.
        QVERIFY(m_messages[0].secondButtonIsDefault());
        QCOMPARE(window->ListCount(), 1);

        m_answer = orb::mb::Yes;
        // With m_answer now Yes, the prompt (the second recorded message) is accepted and fay is
        // saved with an empty password.
        orb::SetModalShowHook([](QDialog* shown) { addUser(shown, u"fay"_s, QString()); });
        window->ABar_ToolClick(u"mnuAdd"_s);
        QCOMPARE(m_messages.size(), 2);
        QCOMPARE(window->ListCount(), 2);
        QVERIFY(verify(u"fay"_s, QString()));

        // A password typed asks nothing.
        orb::SetModalShowHook([](QDialog* shown) { addUser(shown, u"gus"_s, u"pw"_s); });
        window->ABar_ToolClick(u"mnuAdd"_s);
        // The count stays at 2, so adding gus raised no new message.
        QCOMPARE(m_messages.size(), 2);
        QCOMPARE(window->ListCount(), 3);
    }

    // A user another workstation deleted while the list showed it: deleting it says so and
    // the list shows the store as it is.
    void deletingAUserDeletedMeanwhileSaysSo() {
        orb::SetModalShowHook([](QDialog* shown) { addUser(shown, u"hal"_s, u"pw"_s); });
        auto window = openList(1);
        window->ABar_ToolClick(u"mnuAdd"_s);
        const int position = positionOf(*window, u"hal"_s);
        window->SelectPosition(position);
        // The first character of the list key is dropped and the rest parsed as the user ID. A key
        // that does not parse would give 0.
        const int32_t id = window->ListItem(position).key().mid(1).toInt();
        int32_t gone = id;
        // The user is deleted straight through the store, behind the window's back.
        QVERIFY(orb::CBool(m_store->users()->DeleteUser(gone)));  // another workstation
        m_messages.clear();
        window->ABar_ToolClick(u"mnuDelete"_s);
        // Two messages are expected: the delete confirmation, answered Yes, and then the not-found
        // warning.
        QCOMPARE(m_messages.size(), 2);
        QCOMPARE(m_messages[1].text, u"该用户已不存在，可能已被其他管理员删除。"_s);
        QCOMPARE(m_messages[1].icon(), orb::mb::Exclamation);
        // The list is reloaded, so hal is gone and only the store's first user remains.
        QCOMPARE(window->ListCount(), 1);
        QCOMPARE(positionOf(*window, u"hal"_s), 0);
    }

    void deletingAfterConfirmationRemovesTheUser() {
        orb::SetModalShowHook([](QDialog* shown) { addUser(shown, u"erin"_s, u"pw"_s); });
        auto window = openList(1);
        window->ABar_ToolClick(u"mnuAdd"_s);
        window->SelectPosition(positionOf(*window, u"erin"_s));
        window->ABar_ToolClick(u"mnuDelete"_s);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(window->ListCount(), 1);
        // After the delete, the selection falls back to position 1.
        QCOMPARE(window->SelectedPosition(), 1);
        orb::cUserMgr mgr;
        // The store itself, read by the FName column, holds just one user again.
        QCOMPARE(orb::test::ReadRows(mgr.GetUsers(), {u"FName"_s}).size(), 1);
    }

    void aGrantSavedInTheDialogGivesTheOperatorTheCommands() {
        orb::SetModalShowHook([](QDialog* shown) { addUser(shown, u"frank"_s, u"pw"_s); });
        auto window = openList(1);
        window->ABar_ToolClick(u"mnuAdd"_s);
        const int32_t frank = window->ListItem(window->SelectedPosition()).key().mid(1).toInt();

        // The administrator grants user management (16) and managing users (128).
        orb::SetModalShowHook([](QDialog* shown) {
            auto* dialog = qobject_cast<orb::frmWarrant*>(shown);
            QVERIFY(dialog);
            QCOMPARE(dialog->TreeTag(), u"1"_s);
            dialog->Node(u"P5"_s)->setCheckState(0, Qt::Checked);  // checks its parent too
            dialog->cmdWarrant->click();
            dialog->cmdExit->click();
        });
        window->ABar_ToolClick(u"mnuWarrant"_s);
        QVERIFY(m_messages.isEmpty());
        orb::cUserMgr mgr;
        const auto grant = orb::test::ReadRows(mgr.GetUserPurview(frank, 1), {u"FAccessMask"_s});
        QCOMPARE(grant.size(), 1);
        QCOMPARE(grant[0].value(u"FAccessMask"_s), Variant(int32_t(16 + 128)));

        // Frank may manage users but not authorize them.
        auto asFrank = openList(frank);
        asFrank->SelectPosition(positionOf(*asFrank, u"frank"_s));
        // The item click refreshes the toolbar for the selected user, under frank's rights.
        asFrank->lstUser_ItemClick(asFrank->SelectedPosition());
        QVERIFY(asFrank->ABar->isToolEnabled(u"mnuAdd"_s));
        QVERIFY(asFrank->ABar->isToolEnabled(u"mnuDelete"_s));
        QVERIFY(!asFrank->ABar->isToolEnabled(u"mnuWarrant"_s));

        // Reopened, the dialog shows the grant.
        orb::cUserMgr().UserID(1);
        orb::frmWarrant reopened;
        // The user ID is set before Load, because Load reads that user's stored grant.
        reopened.lUserID = frank;
        reopened.Load();
        QCOMPARE(reopened.lStoredMask, 144);
        QCOMPARE(reopened.Node(u"P4"_s)->checkState(0), Qt::Checked);
        QCOMPARE(reopened.Node(u"P6"_s)->checkState(0), Qt::Unchecked);
    }

    // A grant of another account set gives no rights over users, and the permission dialog,
    // which saves account set 0, neither shows it nor copies it there.
    void anotherAccountSetsGrantIsNeitherRightsNorShown() {
        orb::SetModalShowHook([](QDialog* shown) { addUser(shown, u"gina"_s, u"pw"_s); });
        auto window = openList(1);
        window->ABar_ToolClick(u"mnuAdd"_s);
        const int32_t gina = window->ListItem(window->SelectedPosition()).key().mid(1).toInt();
        // The row saves the same mask as frank's, but under account set 3 instead of 0.
        orb::NamedValuesPtr elsewhere =
            orb::test::MakeNamedValues({{u"FUserID"_s, gina},
                                        {u"FObjectID"_s, u"1"_s},
                                        {u"FAccessMask"_s, int32_t(16 + 128)},
                                        {u"FAcctAuth"_s, int16_t(0)},
                                        {u"FAcctID"_s, int16_t(3)}});
        QVERIFY(orb::CBool(m_store->users()->SaveUserPurview(elsewhere)));

        auto asGina = openList(gina);
        // Account set 3's grant gives gina no add right.
        QVERIFY(!asGina->ABar->isToolEnabled(u"mnuAdd"_s));

        orb::cUserMgr().UserID(1);
        orb::SetModalShowHook([](QDialog* shown) {
            auto* dialog = qobject_cast<orb::frmWarrant*>(shown);
            QVERIFY(dialog);
            // The dialog reads account set 0 only, so gina's stored set 3 grant shows as 0 with
            // nothing checked.
            QCOMPARE(dialog->lStoredMask, 0);
            QCOMPARE(dialog->Node(u"P5"_s)->checkState(0), Qt::Unchecked);
            dialog->Node(u"P2"_s)->setCheckState(0, Qt::Checked);  // checks its parent too
            dialog->cmdWarrant->click();
            dialog->cmdExit->click();
        });
        window->SelectPosition(positionOf(*window, u"gina"_s));
        window->lstUser_ItemClick(window->SelectedPosition());
        window->ABar_ToolClick(u"mnuWarrant"_s);
        QVERIFY(m_messages.isEmpty());
        const auto grants = orb::test::ReadRows(orb::cUserMgr().GetUserPurview(gina, 1),
                                                {u"FAcctID"_s, u"FAccessMask"_s});
        // The dialog's save adds a set 0 row with mask 1 + 2 = 3 and leaves the set 3 row as it
        // was, so two rows come back with set 0 first.
        QCOMPARE(grants.size(), 2);
        QCOMPARE(grants[0].value(u"FAcctID"_s), Variant(int16_t(0)));
        QCOMPARE(grants[0].value(u"FAccessMask"_s), Variant(int32_t(1 + 2)));
        QCOMPARE(grants[1].value(u"FAccessMask"_s), Variant(int32_t(16 + 128)));
    }
};

// The test class is declared in this source file, so its moc output is included below and
// QTEST_MAIN provides main.
QTEST_MAIN(TestWindowsOnStore)
#include "tst_windows_on_store.moc"
