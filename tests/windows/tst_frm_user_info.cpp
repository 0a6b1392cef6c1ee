/*
 * Tests for the user dialog, which is opened in add mode (edit flag 1) or edit mode (edit flag 2).
 * A fake user service answers GetUsers, chkUserName, NewUser and UpdateUser. A message-box hook
 * records each message instead of showing it. Each test drives the dialog through its widgets,
 * keystrokes, input-method commits or the clipboard. It then checks widget states, the arguments
 * of the logged service calls, and the recorded messages. init rebuilds the fakes, the stored row
 * and the hook before every test function. cleanup removes the hook and both token factories, so
 * no test sees another's registrations.
 */
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>

#include "automation/object_factory.h"
#include "component/cusermgr.h"
#include "component/prog_ids.h"
#include "support/fake_services.h"
#include "support/memory_recordset.h"
#include "support/typing.h"
#include "text/password_encoding.h"
#include "windows/common/message_box.h"
#include "windows/user_info/frm_user_info.h"

using namespace Qt::Literals::StringLiterals;
using orb::Variant;
using orb::test::MemoryRecordset;
using orb::test::Row;

// Registering Variant lets it serve as a QFETCH column type, which addMessages_data needs for the
// chkUserName answer.
Q_DECLARE_METATYPE(orb::Variant)

namespace {

// An object with no members of its own. Registering a factory that returns it is enough for the
// dialog to offer the matching token method.
class TokenComponent : public orb::Object {};

// Lists a NamedValues object's names and values by index, so tests can check both the field order
// and each value. The argument must hold a NamedValues object.
QList<std::pair<QString, Variant>> entriesOf(const Variant& values) {
    const auto named = std::dynamic_pointer_cast<orb::NamedValues>(values.toObject());
    QList<std::pair<QString, Variant>> entries;
    for (int i = 0; i < named->Count(); ++i) {
        entries.append({named->NameAt(i), named->ValueAt(i)});
    }
    return entries;
}

// Keeps only the names, in the same order, for comparison with an expected field list.
QStringList namesOf(const Variant& values) {
    QStringList names;
    for (const auto& entry : entriesOf(values)) {
        names << entry.first;
    }
    return names;
}

// Text an input method commits, as a person's Chinese input arrives.
void commit(QWidget* box, const QString& text) {
    // The event carries only a commit string and no preedit. The whole text therefore reaches the
    // box in one event, and the byte limit must cut a long commit rather than refuse it key by
    // key.
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(box, &event);
}

// Typed keys, one event per character, as a keyboard delivers any character.
void typeText(QWidget* box, const QString& text) { orb::test::TypeCharacters(box, text); }

}  // namespace

// Each private slot is a test function that Qt Test runs between init and cleanup.
class TestFrmUserInfo : public QObject {
    Q_OBJECT

private:
    // Recreated in init and destroyed in cleanup. Its log keeps every call made on the fake
    // services, oldest first.
    std::unique_ptr<orb::test::FakeServices> m_fakes;
    // Every message the dialog showed through the hook, in order.
    QList<orb::ShownMessage> m_messages;
    // The row that GetUsers returns. The answer reads this field when it is called, not when it is
    // installed, so a test may change a column before calling open.
    Row m_stored;

    // The edit flag and user ID must be set before SetCaption, because the load happens there;
    // aStoredMethodOutOfRangeFailsTheLoad sees the load's exception come out of SetCaption. Only
    // the add-mode title is checked by any test.
    std::unique_ptr<orb::frmUserInfo> open(int32_t editFlag, int32_t userID = 0) {
        auto dialog = std::make_unique<orb::frmUserInfo>();
        dialog->lEditFlag = editFlag;
        dialog->lUserID = userID;
        dialog->SetCaption(editFlag == 1 ? u"新增用户"_s : u"用户属性 - x"_s);
        dialog->show();
        return dialog;
    }

    // Walks the log from its end, so the most recent call of that member wins. Returns nullptr
    // when the member was never called, which tests use to assert that no save happened.
    const orb::test::RecordedCall* lastCall(const QString& member) const {
        const auto& calls = m_fakes->log->calls();
        for (auto it = calls.crbegin(); it != calls.crend(); ++it) {
            if (it->member == member) {
                return &*it;
            }
        }
        return nullptr;
    }

private slots:
    void init() {
        m_fakes = std::make_unique<orb::test::FakeServices>();
        // The current user is 1, which is the FCreator value that addSendsTheValuesAndHides
        // expects.
        orb::cUserMgr().UserID(1);
        m_messages.clear();
        // FForbidden 1 makes the box open checked, FSafeMode 0 selects the password method, and
        // the stored password is empty.
        m_stored = {{u"FName"_s, u"bob"_s},
                    {u"FDescription"_s, u"出纳"_s},
                    {u"FForbidden"_s, int16_t(1)},
                    {u"FSafeMode"_s, int32_t(0)},
                    {u"FPassword"_s, u""_s}};
        m_fakes->user->answer(u"GetUsers"_s, [this](QList<Variant>&) {
            return Variant(MemoryRecordset::make({m_stored}));
        });
        // The defaults describe a free name and successful saves. NewUser and UpdateUser answering
        // 0 count as success, and any other number is a refusal (see
        // aRefusedSaveSaysWhyAndStaysOpen).
        m_fakes->user->answer(u"chkUserName"_s, orb::test::answerWith(true));
        m_fakes->user->answer(u"NewUser"_s, orb::test::answerWith(int16_t(0)));
        m_fakes->user->answer(u"UpdateUser"_s, orb::test::answerWith(int16_t(0)));
        // Every message is answered OK, so no modal box can block a test. The Yes/No test installs
        // its own hook.
        orb::SetMessageBoxHook([this](const orb::ShownMessage& message) {
            m_messages << message;
            return orb::mb::OK;
        });
    }

    void cleanup() {
        // The hook is cleared before the fakes go away. Unregistering both prog IDs keeps a token
        // method from staying enabled in the next test.
        orb::SetMessageBoxHook({});
        orb::ObjectFactoryRegistry::unregisterFactory(orb::progid::TokenAuthentication);
        orb::ObjectFactoryRegistry::unregisterFactory(orb::progid::SmartKey);
        m_fakes.reset();
    }

    void addModeOpensEmptyWithOkDisabled() {
        auto dialog = open(1);
        QVERIFY(dialog->txtUserName->isEnabled());
        QVERIFY(dialog->txtUserName->text().isEmpty());
        QVERIFY(dialog->txtPassword->text().isEmpty());
        QVERIFY(dialog->txtPassword->isEnabled());
        QVERIFY(dialog->optWarrant[0]->isChecked());
        QVERIFY(dialog->chkForbidden->isEnabled());
        QCOMPARE(dialog->chkForbidden->checkState(), Qt::Unchecked);
        QVERIFY(!dialog->chkAcctWarrant->isEnabled());
        QCOMPARE(dialog->chkAcctWarrant->checkState(), Qt::Unchecked);
        QVERIFY(!dialog->cmdOK->isEnabled());
        QVERIFY(!dialog->bResult);
        QCOMPARE(dialog->windowTitle(), u"新增用户"_s);
        // Because OK is neither default nor auto-default, Enter in a line edit cannot click it.
        QVERIFY(!dialog->cmdOK->isDefault() && !dialog->cmdOK->autoDefault());
        // Without the token components only the password method is offered.
        QVERIFY(!dialog->optWarrant[1]->isEnabled());
        QVERIFY(!dialog->optWarrant[2]->isEnabled());
        // Add mode makes no service call at all, and GetUsers is made only when editing.
        QVERIFY(m_fakes->log->calls().isEmpty());
    }

    // A method whose component is present is offered; one that is not is greyed and its tip
    // says why, as the account-set box (never offered) does.
    void tokenMethodsFollowTheComponentsPresent() {
        // Only TokenAuthentication is registered, so method 1 is offered while method 2, the smart
        // key, stays greyed with its tooltip.
        orb::ObjectFactoryRegistry::registerFactory(
            orb::progid::TokenAuthentication, [] { return std::make_shared<TokenComponent>(); });
        auto dialog = open(1);
        QVERIFY(dialog->optWarrant[1]->isEnabled());
        QVERIFY(dialog->optWarrant[1]->toolTip().isEmpty());
        QVERIFY(!dialog->optWarrant[2]->isEnabled());
        QCOMPARE(dialog->optWarrant[2]->toolTip(), u"未安装智能钥匙部件，不能选择此认证方式。"_s);
        QVERIFY(!dialog->chkAcctWarrant->isEnabled());
        QCOMPARE(dialog->chkAcctWarrant->toolTip(), u"本版本不提供账套授权。"_s);
        QVERIFY(dialog->chkForbidden->toolTip().isEmpty());
    }

    void editModeFillsFromTheStoredUser() {
        auto dialog = open(2, 5);
        // The user ID reaches GetUsers as a single 32-bit integer.
        QCOMPARE(lastCall(u"GetUsers"_s)->arguments, QList<Variant>({int32_t(5)}));
        QCOMPARE(dialog->txtUserName->text(), u"bob"_s);
        QVERIFY(!dialog->txtUserName->isEnabled());
        QCOMPARE(dialog->txtDescription->Text(), u"出纳"_s);
        QCOMPARE(dialog->chkForbidden->checkState(), Qt::Checked);
        QVERIFY(dialog->chkForbidden->isEnabled());
        // The box shows fifteen spaces instead of the stored value. Later tests treat this text as
        // meaning the password was left untouched.
        QCOMPARE(dialog->txtPassword->text(), QString(15, u' '));
        QVERIFY(dialog->txtPassword->isEnabled());
        // OK stays disabled until something changes; toggling the forbidden box is enough to
        // enable it.
        QVERIFY(!dialog->cmdOK->isEnabled());
        dialog->chkForbidden->click();
        QVERIFY(dialog->cmdOK->isEnabled());
    }

    void editModeKeepsTheBuiltInAdministratorEnabled() {
        // User ID 1 is treated as the built-in administrator, so the forbidden box is locked with
        // a tooltip.
        auto dialog = open(2, 1);
        QVERIFY(!dialog->chkForbidden->isEnabled());
        QCOMPARE(dialog->chkForbidden->toolTip(), u"内置的系统管理员不可禁用。"_s);
    }

    void editModeWithoutARowLeavesTheBoxes() {
        // An empty recordset is not an error. The boxes keep their defaults, the name stays locked
        // as in any edit, and the placeholder still appears.
        m_fakes->user->answer(u"GetUsers"_s,
                              [](QList<Variant>&) { return Variant(MemoryRecordset::make({})); });
        auto dialog = open(2, 99);
        QVERIFY(dialog->txtUserName->text().isEmpty());
        QVERIFY(!dialog->txtUserName->isEnabled());
        QCOMPARE(dialog->txtPassword->text(), QString(15, u' '));
    }

    void aStoredTokenMethodIsShownEvenWhenItsComponentIsMissing() {
        // Method 2 is stored but SmartKey is not registered. The radio shows the stored choice
        // checked yet disabled, and the password box is disabled while a token method is selected.
        m_stored[u"FSafeMode"_s] = int32_t(2);
        auto dialog = open(2, 5);
        QVERIFY(dialog->optWarrant[2]->isChecked());
        QVERIFY(!dialog->optWarrant[2]->isEnabled());
        QVERIFY(!dialog->txtPassword->isEnabled());
        QVERIFY(!dialog->cmdOK->isEnabled());
        // Switching back to the password method enables the box and still shows the placeholder.
        dialog->optWarrant[0]->click();
        QVERIFY(dialog->txtPassword->isEnabled());
        QCOMPARE(dialog->txtPassword->text(), QString(15, u' '));
    }

    void aStoredMethodOutOfRangeFailsTheLoad() {
        // Only indexes 0 to 2 of optWarrant are used, so 3 cannot be shown and the load throws
        // AutomationError.
        m_stored[u"FSafeMode"_s] = int32_t(3);
        orb::frmUserInfo dialog;
        dialog.lEditFlag = 2;
        dialog.lUserID = 5;
        QVERIFY_THROWS_EXCEPTION(orb::AutomationError, dialog.SetCaption(u"x"_s));
    }

    // The per-key filter keeps ASCII letters, digits and underscore and refuses all other ASCII.
    // The byte limit is 30, so thirty ASCII letters fill the box and the 31st is refused.
    void typingFilter_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("letters, digits, underscore") << u"Ab_09z"_s << u"Ab_09z"_s;
        QTest::newRow("space and punctuation refused") << u"a b-c.d'e\"f"_s << u"abcdef"_s;
        QTest::newRow("thirty letters, the 31st refused") << QString(31, u'q') << QString(30, u'q');
        QTest::newRow("other ASCII punctuation refused")
            << u"x!~@#$%^&*()+=[]{}|;:,<>/?"_s << u"x"_s;
        // GBK holds the pinyin letters as double-byte characters, which pass.
        QTest::newRow("pinyin letter is double-byte") << u"café"_s << u"café"_s;
    }

    void typingFilter() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        auto dialog = open(1);
        typeText(dialog->txtUserName, typed);
        QCOMPARE(dialog->txtUserName->text(), kept);
        // OK follows the name box: it is enabled exactly when at least one character was kept.
        QCOMPARE(dialog->cmdOK->isEnabled(), !kept.isEmpty());
    }

    // The name limit counts bytes, with a Chinese character counting two. Sixteen committed
    // characters would be 32 bytes, so 15 (30 bytes) are kept and the next commit is refused.
    void chineseThroughAnInputMethodCountsTwoBytes() {
        auto dialog = open(1);
        commit(dialog->txtUserName, QString(16, u'中'));
        QCOMPARE(dialog->txtUserName->text(), QString(15, u'中'));
        commit(dialog->txtUserName, u"文"_s);
        QCOMPARE(dialog->txtUserName->text(), QString(15, u'中'));
        // Backspace passes even when the box is full.
        QTest::keyClick(dialog->txtUserName, Qt::Key_Backspace);
        QCOMPARE(dialog->txtUserName->text(), QString(14, u'中'));
        // One more byte fits after two letters are gone: a Latin letter, not a Chinese one.
        commit(dialog->txtUserName, u"中"_s);
        typeText(dialog->txtUserName, u"x"_s);
        QCOMPARE(dialog->txtUserName->text(), QString(15, u'中'));
    }

    void copyPasteKeysPassAndCutUndoDoNot() {
        auto dialog = open(1);
        typeText(dialog->txtUserName, u"abc"_s);
        dialog->txtUserName->selectAll();
        // With the box full, Ctrl+X changes nothing, while Ctrl+C still copies the whole
        // selection.
        QTest::keyClick(dialog->txtUserName, Qt::Key_X, Qt::ControlModifier);  // cut: refused
        QCOMPARE(dialog->txtUserName->text(), u"abc"_s);
        QTest::keyClick(dialog->txtUserName, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"abc"_s);

        // Pasted text is not filtered, only bounded by the box's 30 characters.
        QGuiApplication::clipboard()->setText(u"x y-z.' "_s + QString(40, u'w'));
        dialog->txtUserName->clear();
        QTest::keyClick(dialog->txtUserName, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(dialog->txtUserName->text(), (u"x y-z.' "_s + QString(40, u'w')).left(30));
    }

    void enterStartsALineInTheDescriptionOnly() {
        auto dialog = open(1);
        typeText(dialog->txtUserName, u"ab"_s);
        // Enter neither adds to the name nor closes the dialog.
        QTest::keyClick(dialog->txtUserName, Qt::Key_Return);
        QCOMPARE(dialog->txtUserName->text(), u"ab"_s);
        QVERIFY(dialog->isVisible());  // no default button took the Enter
        typeText(dialog->txtDescription, u"one"_s);
        QTest::keyClick(dialog->txtDescription, Qt::Key_Return);
        typeText(dialog->txtDescription, u"two"_s);
        // The description is multi-line and stores the line break as CR LF.
        QCOMPARE(dialog->txtDescription->Text(), u"one\r\ntwo"_s);
    }

    void theDescriptionHoldsAHundredCharactersHoweverTheyArrive() {
        auto dialog = open(1);
        // For ASCII the description holds 100 characters. Typing 101 keeps 100, and a paste of 124
        // characters is cut to 100 with its spaces kept.
        typeText(dialog->txtDescription, QString(101, u'd'));
        QCOMPARE(dialog->txtDescription->Text(), QString(100, u'd'));
        dialog->txtDescription->clear();
        QGuiApplication::clipboard()->setText(u"a b "_s + QString(120, u'p'));
        dialog->txtDescription->paste();
        QCOMPARE(dialog->txtDescription->TextLength(), 100);
        QVERIFY(dialog->txtDescription->Text().startsWith(u"a b p"_s));
        // Fifty Chinese characters are a hundred bytes; the 51st is refused.
        dialog->txtDescription->clear();
        commit(dialog->txtDescription, QString(51, u'描'));
        QCOMPARE(dialog->txtDescription->Text(), QString(50, u'描'));
    }

    void addSendsTheValuesAndHides() {
        auto dialog = open(1);
        // The name, password and description are all given surrounding spaces to show which fields
        // are trimmed.
        dialog->txtUserName->setText(u"  carol "_s);  // as pasted
        dialog->txtDescription->SetText(u" 会计\r\nO'Neil "_s);
        dialog->txtPassword->setText(u" pw1 "_s);
        dialog->chkForbidden->click();
        dialog->cmdOK->click();

        QVERIFY(m_messages.isEmpty());
        // The name is trimmed before the free-name check and before it is quoted into FName.
        QCOMPARE(lastCall(u"chkUserName"_s)->arguments, QList<Variant>({u"carol"_s}));
        const auto entries = entriesOf(lastCall(u"NewUser"_s)->arguments.at(0));
        // NewUser gets one NamedValues object, and its field order is part of what is checked.
        QCOMPARE(
            namesOf(lastCall(u"NewUser"_s)->arguments.at(0)),
            QStringList({u"FName"_s, u"FType"_s, u"FSafeMode"_s, u"FPassword"_s, u"FDescription"_s,
                         u"FForbidden"_s, u"FAcctAuth"_s, u"FCreator"_s, u"FcreateTime"_s}));
        QCOMPARE(entries[0].second, Variant(u"'carol'"_s));
        QCOMPARE(entries[1].second, Variant(u"'u'"_s));
        QCOMPARE(entries[2].second, Variant(int32_t(0)));
        // The password is trimmed and then encoded, so " pw1 " is stored as the encoding of "pw1".
        QCOMPARE(entries[3].second, Variant(orb::EncodePassword(u"pw1"_s)));
        // The description is not trimmed: it keeps its outer spaces and line break, its apostrophe
        // is doubled, and the whole text is wrapped in single quotes.
        QCOMPARE(entries[4].second, Variant(u"' 会计\r\nO''Neil '"_s));
        // FForbidden is 1 after one click on the box, which opened unchecked, and FAcctAuth is 0
        // because account authorisation is never offered.
        QCOMPARE(entries[5].second, Variant(int16_t(1)));
        QCOMPARE(entries[6].second, Variant(int16_t(0)));
        QCOMPARE(entries[7].second, Variant(int32_t(1)));
        QVERIFY(orb::CStr(entries[8].second).startsWith(u'\''));
        // After a successful save the dialog only hides: isLoaded stays true, while Cancel unloads
        // it.
        QVERIFY(dialog->bResult);
        QCOMPARE(dialog->UserName, u"carol"_s);
        QVERIFY(!dialog->isVisible());
        QVERIFY(dialog->isLoaded());
    }

    void addMessages_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Variant>("nameFree");
        QTest::addColumn<bool>("newUserFails");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("details");
        // A name of spaces only counts as empty once trimmed. A chkUserName answer of false or of
        // int16 0 both mean the name is taken.
        QTest::newRow("empty name")
            << u"   "_s << Variant(true) << false << u"用户名称不可为空。"_s << QString();
        QTest::newRow("name in use") << u"bob"_s << Variant(false) << false
                                     << u"用户名称已使用，请重新输入。"_s << QString();
        QTest::newRow("name in use as 0") << u"bob"_s << Variant(int16_t(0)) << false
                                          << u"用户名称已使用，请重新输入。"_s << QString();
        // For a raised error, the text after the full-width colon moves into the details, and the
        // rest ends with a full stop after the add-failure prefix.
        QTest::newRow("store error")
            << u"bob"_s << Variant(true) << true
            << u"新增用户失败:用户存储是只读的，更改无法保存。"_s << u"users.sqlite"_s;
    }

    void addMessages() {
        QFETCH(QString, name);
        QFETCH(Variant, nameFree);
        QFETCH(bool, newUserFails);
        QFETCH(QString, message);
        QFETCH(QString, details);
        m_fakes->user->answer(u"chkUserName"_s, orb::test::answerWith(nameFree));
        if (newUserFails) {
            m_fakes->user->answer(
                u"NewUser"_s,
                orb::test::raiseError(3103, u"用户存储是只读的，更改无法保存：users.sqlite"_s));
        }
        auto dialog = open(1);
        dialog->txtUserName->setText(name);
        dialog->txtPassword->setText(u"pw"_s);
        dialog->cmdOK->click();
        // Each failure shows exactly one message. The dialog stays open with OK enabled and no
        // result, so the user can retry.
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text, message);
        QCOMPARE(m_messages[0].details, details);
        QCOMPARE(m_messages[0].title, u"诺凡提示"_s);
        // Nothing was saved: a warning, as every failed save is.
        QCOMPARE(m_messages[0].icon(), orb::mb::Exclamation);
        QCOMPARE(m_messages[0].buttons(), orb::mb::OKOnly);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->cmdOK->isEnabled());
        QVERIFY(!dialog->bResult);
    }

    // The service's refusal is said in words; the dialog stays open with what was typed.
    void aRefusedSaveSaysWhyAndStaysOpen_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("said");
        QTest::newRow("name in use") << 1 << u"用户名称已使用，请重新输入。"_s;
        QTest::newRow("only white space") << 2 << u"用户名称不可为空。"_s;
        QTest::newRow("hidden characters")
            << 3 << u"用户名称含有控制字符、格式字符或未分配的字符，请重新输入。"_s;
        QTest::newRow("a field missing") << 4 << u"用户服务没有收到保存所需的全部字段，未保存。"_s;
        QTest::newRow("out of range") << 7 << u"有一个值超出了用户服务允许的范围，未保存。"_s;
        QTest::newRow("unknown answer") << 42 << u"用户服务拒绝保存，本程序不认识其回答。"_s;
    }
    // NewUser answers 1, 2, 3, 4 and 7 each have their own message, and any other nonzero answer,
    // such as 42, gets the generic one. The typed name survives the refusal, and UserName stays
    // empty.
    void aRefusedSaveSaysWhyAndStaysOpen() {
        QFETCH(int, answer);
        QFETCH(QString, said);
        m_fakes->user->answer(u"NewUser"_s, orb::test::answerWith(int16_t(answer)));
        auto dialog = open(1);
        dialog->txtUserName->setText(u"dave"_s);
        dialog->txtPassword->setText(u"pw"_s);
        dialog->cmdOK->click();
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text, said);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->txtUserName->text(), u"dave"_s);
        QVERIFY(!dialog->bResult);
        QVERIFY(dialog->UserName.isEmpty());
    }

    void updateSendsThePasswordOnlyWhenTouched_data() {
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("typed");  // empty: the box is left as it opened
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("stored");
        // An empty typed value leaves the placeholder. In the changed row the trailing space is
        // trimmed before encoding, and a token method sends FPassword as an empty value.
        QTest::newRow("untouched") << 0 << QString() << false << QString();
        QTest::newRow("changed") << 0 << u"s3cret "_s << true << orb::EncodePassword(u"s3cret"_s);
        QTest::newRow("token method") << 1 << QString() << true << QString();
    }

    void updateSendsThePasswordOnlyWhenTouched() {
        QFETCH(int, method);
        QFETCH(QString, typed);
        QFETCH(bool, sent);
        QFETCH(QString, stored);
        // The token factory is registered so that method 1 is clickable in every row.
        orb::ObjectFactoryRegistry::registerFactory(
            orb::progid::TokenAuthentication, [] { return std::make_shared<TokenComponent>(); });
        auto dialog = open(2, 5);
        if (!typed.isEmpty()) {
            dialog->txtPassword->setText(typed);
        }
        // In the password rows this clicks an already-checked radio. The description change below
        // is what enables OK in the untouched row.
        dialog->optWarrant[method]->click();
        dialog->txtDescription->SetText(u"出纳 "_s);
        dialog->cmdOK->click();
        QVERIFY(lastCall(u"UpdateUser"_s));
        const Variant values = lastCall(u"UpdateUser"_s)->arguments.at(0);
        // FPassword sits between FSafeMode and FDescription only when it is sent. FUserID is the
        // user ID that was opened, 5 here.
        QStringList expected{u"FUserID"_s, u"FSafeMode"_s};
        if (sent) {
            expected << u"FPassword"_s;
        }
        expected << u"FDescription"_s << u"FForbidden"_s << u"FLastUpdatedUser"_s
                 << u"FLastUpdatedTime"_s;
        QCOMPARE(namesOf(values), expected);
        const auto named = std::dynamic_pointer_cast<orb::NamedValues>(values.toObject());
        QCOMPARE(named->Value(u"FUserID"_s), Variant(int32_t(5)));
        QCOMPARE(named->Value(u"FSafeMode"_s), Variant(int32_t(method)));
        if (sent) {
            QCOMPARE(named->Value(u"FPassword"_s), Variant(stored));
        }
        // As in add mode, the description keeps its trailing space and is sent quoted.
        QCOMPARE(named->Value(u"FDescription"_s), Variant(u"'出纳 '"_s));
        QVERIFY(dialog->bResult);
        QVERIFY(!dialog->isVisible());
    }

    // A service that answers the stored password's form: emptying the box would empty the
    // password, so it is asked first, No the default; No saves nothing, Yes sends the empty one.
    void emptyingAStoredPasswordIsAskedAbout_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("no") << int(orb::mb::No);
        QTest::newRow("yes") << int(orb::mb::Yes);
    }
    void emptyingAStoredPasswordIsAskedAbout() {
        QFETCH(int, answer);
        m_stored[u"FPassword"_s] = u"stored-form"_s;
        // This replaces init's hook so the question gets the row's answer.
        orb::SetMessageBoxHook([&](const orb::ShownMessage& message) {
            m_messages << message;
            return answer;
        });
        auto dialog = open(2, 5);
        dialog->txtPassword->setText(u"stored-form"_s);  // as a service with the tag shows it
        dialog->txtPassword->setFocus();
        // The box is emptied with real keystrokes, select-all then Delete, rather than with
        // setText.
        QTest::keyClick(dialog->txtPassword, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(dialog->txtPassword, Qt::Key_Delete);
        QVERIFY(dialog->txtPassword->text().isEmpty());
        QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text,
                 u"密码为空：知道用户名称的任何人都可以以该用户身份登录。仍要保存吗？"_s);
        QCOMPARE(m_messages[0].buttons(), orb::mb::YesNo);
        // The second button is No, so Enter or a careless click saves nothing.
        QVERIFY(m_messages[0].secondButtonIsDefault());
        if (answer == orb::mb::No) {
            QVERIFY(!lastCall(u"UpdateUser"_s));
            QVERIFY(dialog->isVisible());
            // On No the dialog sends no update and returns focus to the password box for a new
            // entry.
            QCOMPARE(dialog->focusWidget(), dialog->txtPassword);
        } else {
            const auto named = std::dynamic_pointer_cast<orb::NamedValues>(
                lastCall(u"UpdateUser"_s)->arguments.at(0).toObject());
            // On Yes the encoding of the empty string is sent, not an omitted field.
            QCOMPARE(named->Value(u"FPassword"_s), Variant(orb::EncodePassword(QString())));
            QVERIFY(dialog->bResult);
        }
    }

    void anUpdateErrorIsReported() {
        // An update error gets its own prefix, and the text after the colon again moves into the
        // details.
        m_fakes->user->answer(u"UpdateUser"_s,
                              orb::test::raiseError(3104, u"用户存储已满：users.sqlite"_s));
        auto dialog = open(2, 5);
        dialog->chkForbidden->click();
        dialog->cmdOK->click();
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text, u"更新用户信息失败:用户存储已满。"_s);
        QCOMPARE(m_messages[0].details, u"users.sqlite"_s);
        QCOMPARE(m_messages[0].icon(), orb::mb::Exclamation);
        QVERIFY(dialog->isVisible());
    }

    void cancelClosesWithoutSaving() {
        auto dialog = open(1);
        dialog->txtUserName->setText(u"erin"_s);
        // Cancel unloads the dialog, discards the typed name and calls no service.
        dialog->cmdCancel->click();
        QVERIFY(!dialog->bResult);
        QVERIFY(!dialog->isLoaded());
        QCOMPARE(m_fakes->log->count(u"NewUser"_s), 0);
    }

    void escapeDoesNotCloseTheDialog() {
        auto dialog = open(1);
        // Escape is sent to the dialog itself, which still stays open.
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        QVERIFY(dialog->isVisible());
    }
};

// QTEST_MAIN creates the application object that the widgets need. The moc include is required
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestFrmUserInfo)
#include "tst_frm_user_info.moc"
