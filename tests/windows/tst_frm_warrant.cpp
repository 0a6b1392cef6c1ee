/*
 * Tests the user-rights dialog against fake services, with no store behind it. The fixture answers
 * the object list, each object's entry catalogue and the user's stored grant from in-memory rows,
 * records every message box through a hook, and picks the edition through the product-path
 * sources. Each test calls open() to set the current user and the rights answer, then drives the
 * object combo box, the check boxes and the buttons. It then checks the tree's keys and check
 * states, the computed mask, and the SaveUserPurview calls in the fakes' log. init rebuilds all of
 * this for each test, and cleanup removes the hooks and the path state.
 */
#include <QTest>

#include "automation/object_factory.h"
#include "component/cusermgr.h"
#include "component/save_refusal.h"
#include "support/fake_services.h"
#include "support/memory_recordset.h"
#include "sys/product_path.h"
#include "windows/common/message_box.h"
#include "windows/common/modal_show.h"
#include "windows/warrant/frm_warrant.h"

using namespace Qt::Literals::StringLiterals;
using orb::Variant;
using orb::test::MemoryRecordset;
using orb::test::Row;

namespace {

// The tests address each row's tree node by its key, "P" followed by the FPurviewID, so entry(1,
// 5, 4, ...) becomes P5 under P4. A parent of 0 makes the row a root.
Row entry(int32_t object, int32_t id, int32_t parent, const QString& name, int32_t mask) {
    return {{u"FObjectID"_s, object},
            {u"FPurviewID"_s, id},
            {u"FParentPurviewID"_s, parent},
            {u"FName"_s, name},
            {u"FAccessMask"_s, mask}};
}

// Object 1 with the user-management branch and the names some installations hide; object 4
// with the entries the smaller editions leave out.
QHash<int32_t, QList<Row>> catalogue() {
    // Object 1 includes one entry with mask 0 (P11). Object 4 nests P37 two levels deep, under P36
    // and P20, which the cascade tests rely on.
    return {
        {1,
         {entry(1, 4, 0, u"用户管理"_s, 16), entry(1, 5, 4, u"管理用户"_s, 128),
          entry(1, 6, 4, u"用户授权"_s, 256), entry(1, 7, 4, u"结转到新账套"_s, 512),
          entry(1, 2, 0, u"系统设置"_s, 1), entry(1, 9, 2, u"更新统一认证账套列表"_s, 2),
          entry(1, 10, 2, u"启用农垦管理系统"_s, 4), entry(1, 11, 2, u"查看日志"_s, 0),
          entry(1, 8, 0, u"数据备份"_s, 8)}},
        {4,
         {entry(4, 20, 0, u"账务处理"_s, 1), entry(4, 22, 20, u"凭证录入"_s, 2),
          entry(4, 28, 20, u"凭证审核"_s, 4), entry(4, 29, 20, u"记账"_s, 8),
          entry(4, 35, 20, u"结账"_s, 16), entry(4, 36, 20, u"报表"_s, 32),
          entry(4, 37, 36, u"打印"_s, 64), entry(4, 38, 20, u"结转到新账套"_s, 128)}},
    };
}

// A host in the edition's folder, so the edition walk finds it.
void useEdition(const QString& folder) {
    orb::ProductPathSources sources;
    // The dialog reads the edition from the folder name in the executable's path, for example
    // /opt/Q7EXPRESS/bin/host.
    sources.executablePath = [folder] { return u"/opt/"_s + folder + u"/bin/host"_s; };
    sources.ownFolder = [] { return u"/opt/lib"_s; };
    // Every registry read returns the caller's fallback, so only the folder decides the edition.
    sources.readRegistry = [](const QString&, const QString&, const Variant& fallback) {
        return fallback;
    };
    // These sources stay in force until cleanup calls ReleaseProductPathState. A test can call
    // this again after init to switch editions before it calls open().
    orb::SetProductPathSources(sources);
}

// Keys come back in the dialog's Nodes() order, and the tests compare whole lists, so order is
// part of what they check.
QStringList keysOf(const orb::frmWarrant& dialog) {
    QStringList keys;
    for (const QTreeWidgetItem* node : dialog.Nodes()) {
        keys << orb::frmWarrant::NodeKey(node);
    }
    return keys;
}

// Only nodes in the Qt::Checked state count; any other state is left out.
QStringList checkedKeys(const orb::frmWarrant& dialog) {
    QStringList keys;
    for (const QTreeWidgetItem* node : dialog.Nodes()) {
        if (node->checkState(0) == Qt::Checked) {
            keys << orb::frmWarrant::NodeKey(node);
        }
    }
    return keys;
}

// As a person's click on a node's check box: the tree sets the new state and tells.
void toggle(orb::frmWarrant& dialog, const QString& key) {
    QTreeWidgetItem* node = dialog.Node(key);
    QVERIFY(node);
    // The check state is changed on the item itself rather than through a dialog method. The
    // dialog's reaction to the tree's change signal is what the cascade tests exercise.
    node->setCheckState(0, node->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

}  // namespace

// Each private slot is a test, and Qt Test runs init before each one and cleanup after it.
class TestFrmWarrant : public QObject {
    Q_OBJECT

private:
    // Recreated in init for each test. Its log records every call the dialog makes, and
    // savedGrants and the call counts read from it.
    std::unique_ptr<orb::test::FakeServices> m_fakes;
    QList<orb::ShownMessage> m_messages;
    // The button the message-box hook returns; init resets it to Yes.
    int m_answer = orb::mb::Yes;
    // The catalogue lambda reads this at call time, so a test may replace an object's rows before
    // open() or before switching objects.
    QHash<int32_t, QList<Row>> m_catalogue;
    // An object with no entry here gets an empty recordset, which the dialog shows as mask 0 with
    // nothing checked.
    QHash<int32_t, int32_t> m_grants;  // object -> mask
    // The rows GetObjects returns. Emptying it before open() makes the dialog fail to load.
    QList<Row> m_objects;

    // The current user and the rights answer are set before the dialog is created, so whatever it
    // reads while loading sees them. The checks right after open() already find the tree filled.
    std::unique_ptr<orb::frmWarrant> open(int32_t currentUser, int32_t userID = 9) {
        orb::cUserMgr().UserID(currentUser);
        // The service's answer, as the store gives it: only the administrator's saves change
        // the user-management entries. The dialog follows the answer, not the id.
        orb::OperatorRights rights = orb::test::AllRights();
        rights.changesUserRightsEntries = currentUser == 1;
        m_fakes->user->answer(u"GetOperatorRights"_s, orb::test::answerRights(rights));
        auto dialog = std::make_unique<orb::frmWarrant>();
        // The user whose rights are edited. It is the first argument the dialog passes to
        // GetUserPurview (9 by default, as opensOnTheFirstObjectWithTheGrantShown checks).
        dialog->lUserID = userID;
        dialog->SetCaption(u"授权用户 - carol"_s);
        return dialog;
    }

    // The result has one list per logged SaveUserPurview call, holding that call's NamedValues
    // pairs in their order. The tests index into it, with [1] as FObjectID and [2] as FAccessMask.
    QList<QList<std::pair<QString, Variant>>> savedGrants() const {
        QList<QList<std::pair<QString, Variant>>> saved;
        for (const auto& call : m_fakes->log->calls()) {
            if (call.member != u"SaveUserPurview"_s) {
                continue;
            }
            const auto values =
                std::dynamic_pointer_cast<orb::NamedValues>(call.arguments[0].toObject());
            QList<std::pair<QString, Variant>> entries;
            for (int i = 0; i < values->Count(); ++i) {
                entries.append({values->NameAt(i), values->ValueAt(i)});
            }
            saved << entries;
        }
        return saved;
    }

private slots:
    void init() {
        m_fakes = std::make_unique<orb::test::FakeServices>();
        useEdition(u"Q7ULTIMATE"_s);
        m_messages.clear();
        m_answer = orb::mb::Yes;
        m_catalogue = catalogue();
        m_grants.clear();
        m_objects = {{{u"FObjectID"_s, int32_t(1)}, {u"FName"_s, u"系统管理"_s}},
                     {{u"FObjectID"_s, int32_t(4)}, {u"FName"_s, u"总账"_s}}};
        // Each answer captures this, so a test that changes m_objects, m_catalogue or m_grants
        // changes the answers without registering them again.
        m_fakes->object->answer(u"GetObjects"_s, [this](QList<Variant>&) {
            return Variant(MemoryRecordset::make(m_objects));
        });
        m_fakes->object->answer(u"GetPurviews"_s, [this](QList<Variant>& arguments) {
            // The first argument is the object id. QHash::value gives an empty list for an object
            // the catalogue lacks.
            return Variant(MemoryRecordset::make(m_catalogue.value(orb::CLng(arguments[0]))));
        });
        m_fakes->user->answer(u"GetUserPurview"_s, [this](QList<Variant>& arguments) {
            QList<Row> rows;
            // The second argument is the object; the first is the user.
            const int32_t object = orb::CLng(arguments[1]);
            if (m_grants.contains(object)) {
                rows.append(
                    {{u"FAccessMask"_s, m_grants.value(object)}, {u"FAcctID"_s, int16_t(0)}});
            }
            return Variant(MemoryRecordset::make(rows));
        });
        // The hook returns m_answer for every box it is handed, so a test sets m_answer before the
        // action that asks.
        orb::SetMessageBoxHook([this](const orb::ShownMessage& message) {
            m_messages << message;
            return m_answer;
        });
    }

    void cleanup() {
        // Both hooks are cleared before m_fakes is reset, so a later test cannot reach a lambda
        // that captured this test's fixture.
        orb::SetMessageBoxHook({});
        orb::SetModalShowHook({});
        orb::ReleaseProductPathState();
        m_fakes.reset();
    }

    void opensOnTheFirstObjectWithTheGrantShown() {
        // The grant is 1 | 8 = 9: P2 (mask 1) and P8 (mask 8) are granted, while P4 (mask 16) is
        // not.
        m_grants[1] = 1 | 8;
        auto dialog = open(1);
        QCOMPARE(dialog->cboObjects->count(), 2);
        QCOMPARE(dialog->cboObjects->itemText(1), u"总账"_s);
        QCOMPARE(dialog->cboObjects->currentIndex(), 0);
        QCOMPARE(dialog->TreeTag(), u"1"_s);
        QCOMPARE(keysOf(*dialog),
                 QStringList({u"P4"_s, u"P5"_s, u"P6"_s, u"P7"_s, u"P2"_s, u"P11"_s, u"P8"_s}));
        QCOMPARE(dialog->Node(u"P5"_s)->parent(), dialog->Node(u"P4"_s));
        QVERIFY(!dialog->Node(u"P4"_s)->isExpanded());
        // The mask-0 entry is granted whatever the grant holds.
        QCOMPARE(checkedKeys(*dialog), QStringList({u"P2"_s, u"P11"_s, u"P8"_s}));
        QCOMPARE(dialog->lStoredMask, 9);
        QVERIFY(!dialog->cmdWarrant->isEnabled());
        QCOMPARE(dialog->windowTitle(), u"授权用户 - carol"_s);
        const auto calls = m_fakes->log->calls();
        QCOMPARE(m_fakes->log->count(u"GetUserPurview"_s), 2);  // once per selection, once more
        QCOMPARE(calls.last().arguments, QList<Variant>({int32_t(9), int32_t(1)}));
    }

    // Compared with the first row: an operator (user 7) loses the branch from P4 to P7, and
    // Express drops P8 on object 1. On object 4, Ultimate hides P38, Standard also hides P29 and
    // P35, and Express shows only P20.
    void hidingRules_data() {
        QTest::addColumn<QString>("edition");
        QTest::addColumn<int32_t>("currentUser");
        QTest::addColumn<int>("object");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("ultimate, administrator, object 1")
            << u"Q7ULTIMATE"_s << 1 << 1
            << QStringList{u"P4"_s, u"P5"_s, u"P6"_s, u"P7"_s, u"P2"_s, u"P11"_s, u"P8"_s};
        QTest::newRow("ultimate, operator, object 1")
            << u"Q7ULTIMATE"_s << 7 << 1 << QStringList{u"P2"_s, u"P11"_s, u"P8"_s};
        QTest::newRow("express, administrator, object 1")
            << u"Q7EXPRESS"_s << 1 << 1
            << QStringList{u"P4"_s, u"P5"_s, u"P6"_s, u"P7"_s, u"P2"_s, u"P11"_s};
        QTest::newRow("ultimate, object 4")
            << u"Q7ULTIMATE"_s << 1 << 4
            << QStringList{u"P20"_s, u"P22"_s, u"P28"_s, u"P29"_s, u"P35"_s, u"P36"_s, u"P37"_s};
        QTest::newRow("standard, object 4")
            << u"Q7STANDARD"_s << 7 << 4
            << QStringList{u"P20"_s, u"P22"_s, u"P28"_s, u"P36"_s, u"P37"_s};
        QTest::newRow("express, object 4") << u"Q7EXPRESS"_s << 1 << 4 << QStringList{u"P20"_s};
    }

    void hidingRules() {
        QFETCH(QString, edition);
        QFETCH(int32_t, currentUser);
        QFETCH(int, object);
        QFETCH(QStringList, shown);
        useEdition(edition);
        auto dialog = open(currentUser);
        // If loading failed, the first recorded message is printed with the failure. value(0)
        // gives an empty message when none was shown.
        QVERIFY2(dialog->isLoaded(), qPrintable(m_messages.value(0).text));
        // Object 1 is already index 0, so only the object 4 rows actually change the selection.
        dialog->cboObjects->setCurrentIndex(object == 1 ? 0 : 1);
        QCOMPARE(keysOf(*dialog), shown);
        QVERIFY(m_messages.isEmpty());
    }

    void noGrantRowShowsNothingCheckedAndZero() {
        // Only object 1 has a grant. Switching to object 4 must replace the stored mask with 0
        // rather than keep 1.
        m_grants[1] = 1;
        auto dialog = open(1);
        QCOMPARE(dialog->lStoredMask, 1);
        dialog->cboObjects->setCurrentIndex(1);
        QCOMPARE(checkedKeys(*dialog), QStringList());
        QCOMPARE(dialog->lStoredMask, 0);
        QCOMPARE(dialog->TreeTag(), u"4"_s);
    }

    void checkCascadeGoesOneLevelEachWay() {
        auto dialog = open(1);
        dialog->cboObjects->setCurrentIndex(1);
        // Checking a parent checks its children, not its grandchildren.
        toggle(*dialog, u"P20"_s);
        QCOMPARE(checkedKeys(*dialog),
                 QStringList({u"P20"_s, u"P22"_s, u"P28"_s, u"P29"_s, u"P35"_s, u"P36"_s}));
        QVERIFY(dialog->cmdWarrant->isEnabled());
        // Unchecking one of several checked children leaves the parent.
        toggle(*dialog, u"P22"_s);
        QVERIFY(dialog->Node(u"P20"_s)->checkState(0) == Qt::Checked);
        // Checking a grandchild checks its parent but not the grandparent.
        dialog->setSelectd(false);
        toggle(*dialog, u"P37"_s);
        QCOMPARE(checkedKeys(*dialog), QStringList({u"P36"_s, u"P37"_s}));
        // Unchecking the last checked child unchecks the parent.
        toggle(*dialog, u"P37"_s);
        QCOMPARE(checkedKeys(*dialog), QStringList());
    }

    void checksSetByCodeRaiseNoEvent() {
        auto dialog = open(1);
        // Checks set through these methods leave the save button disabled. The two buttons clicked
        // next count as the user's changes and enable it.
        dialog->setSelectd(true);
        dialog->ShowAccessMask(0);
        QVERIFY(!dialog->cmdWarrant->isEnabled());
        dialog->cmdAllSelect->click();
        QCOMPARE(checkedKeys(*dialog), keysOf(*dialog));
        dialog->cmdAllClear->click();
        QCOMPARE(checkedKeys(*dialog), QStringList());
        QVERIFY(dialog->cmdWarrant->isEnabled());
    }

    // Worked case for the administrator: all four branch bits (16 + 128 + 256 + 512) plus 1 and 8
    // make 921. The stored 2 and 4 of the hidden P9 and P10 are added only when they were stored.
    void accessMask_data() {
        QTest::addColumn<int32_t>("currentUser");
        QTest::addColumn<int32_t>("stored");
        QTest::addColumn<int32_t>("expected");
        // The operator sees P2 (1), P11 (0) and P8 (8) of object 1; all are checked.
        QTest::newRow("administrator: the checked entries only")
            << 1 << 16 + 128 + 256 + 9 << 16 + 128 + 256 + 512 + 9;
        // The operator cannot see P4 to P7, so their stored 16 and 128 are kept and the visible 9
        // is added: 153 + 0 = 153. In the same way, 400 becomes 409 and 128 becomes 137.
        QTest::newRow("operator: 16 and 128 carried over") << 7 << 16 + 128 + 9 << 16 + 128 + 9;
        QTest::newRow("operator: 16, 128 and 256 carried over")
            << 7 << 16 + 128 + 256 << 16 + 128 + 256 + 9;
        // Every entry the dialog hides keeps its stored bits, whatever else is stored.
        QTest::newRow("operator: 128 without 16 is kept as stored") << 7 << 128 << 128 + 9;
        QTest::newRow("operator: hidden-by-name bits are kept") << 7 << 2 + 4 << 2 + 4 + 9;
        QTest::newRow("administrator: hidden-by-name bits are kept")
            << 1 << 2 + 4 << 16 + 128 + 256 + 512 + 2 + 4 + 9;
    }

    void accessMask() {
        QFETCH(int32_t, currentUser);
        QFETCH(int32_t, stored);
        QFETCH(int32_t, expected);
        m_grants[1] = stored;
        auto dialog = open(currentUser);
        // Every visible entry is checked first, so the result is the visible masks plus the bits
        // kept for hidden entries.
        dialog->cmdAllSelect->click();
        QCOMPARE(dialog->GetAccessMask(), expected);
    }

    // The five fields, then the version of the grant that was shown: 0 where there was none.
    void saveSendsTheFieldsAndClearsTheFlag() {
        auto dialog = open(1, 12);
        dialog->cboObjects->setCurrentIndex(1);
        // P36 (mask 32) checks its child P37 (64) and its parent P20 (1), giving 97.
        toggle(*dialog, u"P36"_s);
        dialog->cmdWarrant->click();
        QCOMPARE(savedGrants().size(), 1);
        const QList<std::pair<QString, Variant>> expected{
            {u"FUserID"_s, int32_t(12)},     {u"FObjectID"_s, u"4"_s},
            {u"FAccessMask"_s, int32_t(97)},  // the entry, its child and its parent
            {u"FAcctAuth"_s, int16_t(0)},    {u"FAcctID"_s, int16_t(0)},
            {u"FVersion"_s, int32_t(0)}};
        QCOMPARE(savedGrants().first(), expected);
        QVERIFY(!dialog->cmdWarrant->isEnabled());
        // Nothing checked saves 0.
        dialog->cmdAllClear->click();
        dialog->cmdWarrant->click();
        QCOMPARE(savedGrants().last()[2].second, Variant(int32_t(0)));
    }

    void changingObjectWithChangesAsksAndSavesThePreviousObject_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("saves");
        QTest::newRow("yes") << orb::mb::Yes << 1;
        QTest::newRow("no") << orb::mb::No << 0;
    }

    // A pending change on object 1 is asked about when the selection changes. Yes saves it under
    // object "1" before object 4 loads, and No drops it. Either way, object 4 then shows with
    // nothing pending.
    void changingObjectWithChangesAsksAndSavesThePreviousObject() {
        QFETCH(int, answer);
        QFETCH(int, saves);
        m_answer = answer;
        auto dialog = open(1);
        toggle(*dialog, u"P2"_s);
        dialog->cboObjects->setCurrentIndex(1);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text, u"权限已更改，是否保存？"_s);
        QCOMPARE(m_messages[0].title, u"诺凡提示"_s);
        QCOMPARE(m_messages[0].buttons(), orb::mb::YesNo);
        QCOMPARE(m_messages[0].icon(), orb::mb::Question);
        QVERIFY(!m_messages[0].secondButtonIsDefault());
        QCOMPARE(savedGrants().size(), saves);
        if (saves) {
            QCOMPARE(savedGrants().first()[1].second, Variant(u"1"_s));
        }
        QVERIFY(!dialog->cmdWarrant->isEnabled());
        QCOMPARE(dialog->TreeTag(), u"4"_s);
        // Without pending changes, nothing is asked.
        dialog->cboObjects->setCurrentIndex(0);
        QCOMPARE(m_messages.size(), 1);
    }

    void exitAsksOnlyWithChanges() {
        // Answering No closes the dialog without saving. The second dialog has no change, so it
        // closes without asking and the message count stays at 1.
        m_answer = orb::mb::No;
        auto dialog = open(1);
        toggle(*dialog, u"P2"_s);
        dialog->cmdExit->click();
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(savedGrants().isEmpty());
        QVERIFY(!dialog->isLoaded());

        auto unchanged = open(1);
        unchanged->cmdExit->click();
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(!unchanged->isLoaded());
    }

    // A save the service refuses (the user deleted meanwhile, a read-only store) is said, and
    // the change stays pending: it never looks saved.
    void aFailedSaveIsReportedAndStaysPending() {
        // The service raises an error on every save, so the save path has to report it through the
        // shared user-gone text and keep the change pending.
        m_fakes->user->answer(u"SaveUserPurview"_s,
                              orb::test::raiseError(3116,
                                                    u"该用户已不存在（可能已被其他管理员删除），"
                                                    u"权限未保存：7"_s));
        auto dialog = open(1);
        toggle(*dialog, u"P2"_s);
        dialog->cmdWarrant->click();
        QCOMPARE(m_messages.size(), 1);
        // The sentence the list and the properties dialog use; the service's words are details.
        QCOMPARE(m_messages.first().text, orb::UserGoneText());
        QCOMPARE(m_messages.first().icon(), orb::mb::Exclamation);
        QVERIFY2(m_messages.first().details.contains(u"权限未保存"_s),
                 qPrintable(m_messages.first().details));
        QVERIFY(dialog->cmdWarrant->isEnabled());
        QCOMPARE(dialog->Node(u"P2"_s)->checkState(0), Qt::Checked);
        m_answer = orb::mb::No;
        dialog->cmdExit->click();  // still pending: asked whether to save
        QCOMPARE(m_messages.size(), 2);
        QVERIFY(!dialog->isLoaded());
    }

    void aMaskSumBeyondTheRangeIsAFailedSave() {
        // Checked together, 0x7FFFFFFF + 1 goes past the int32 range. GetAccessMask throws rather
        // than wrap, and the save button turns that into one message and no call.
        m_catalogue[4] = {entry(4, 20, 0, u"甲"_s, 0x7FFFFFFF), entry(4, 21, 0, u"乙"_s, 1)};
        auto dialog = open(1);
        dialog->cboObjects->setCurrentIndex(1);
        dialog->cmdAllSelect->click();
        QVERIFY_THROWS_EXCEPTION(orb::AutomationError, dialog->GetAccessMask());
        dialog->cmdWarrant->click();
        QVERIFY(savedGrants().isEmpty());
        QCOMPARE(m_messages.size(), 1);
        // The failed save leaves the change pending, the same as a refused save.
        QVERIFY(dialog->cmdWarrant->isEnabled());
    }

    void anOpeningFailureIsReportedAndCloses() {
        // The raised message's text before its colon becomes the box's text and what follows
        // becomes its details, as the next checks show.
        m_fakes->object->answer(u"GetObjects"_s,
                                orb::test::raiseError(3102, u"用户存储被其他连接锁定：x"_s));
        int shown = 0;
        // This counts dialogs that reach the modal show. A load that failed must close without
        // ever being shown.
        orb::SetModalShowHook([&](QDialog*) { ++shown; });
        auto dialog = open(1);
        dialog->ShowModal();
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text, u"用户存储被其他连接锁定。"_s);
        QCOMPARE(m_messages[0].details, u"x"_s);
        QCOMPARE(m_messages[0].icon(), orb::mb::Exclamation);
        QVERIFY(!dialog->isLoaded());
        QCOMPARE(shown, 0);
    }

    void noObjectsIsAnOpeningFailure() {
        // An empty object list is treated like a raised error: reported, and the dialog does not
        // load.
        m_objects.clear();
        auto dialog = open(1);
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(!dialog->isLoaded());
    }

    void aMissingParentWhileChangingObjectIsReportedAndStaysOpen() {
        // P22 names a parent, 20, that is not in the rows. While switching objects this is
        // reported and the dialog stays open. When the same rows come first at opening, the dialog
        // does not load.
        m_catalogue[4] = {entry(4, 22, 20, u"凭证录入"_s, 2)};
        auto dialog = open(1);
        dialog->cboObjects->setCurrentIndex(1);
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(dialog->isLoaded());

        m_catalogue[1] = m_catalogue[4];
        auto failing = open(1);
        QCOMPARE(m_messages.size(), 2);
        QVERIFY(!failing->isLoaded());
    }

    void aLargeCatalogueBuildsByKey() {
        QList<Row> rows;
        // Ids 101 to 110 are roots, and each later id hangs under 100 + (id + 9) / 10. For id
        // 10000 that is 100 + 1000, so P10100 sits under P1100, and a parent always comes before
        // its child.
        for (int32_t id = 1; id <= 10000; ++id) {
            rows.append(
                entry(4, 100 + id, id <= 10 ? 0 : 100 + (id + 9) / 10, u"项"_s, 1 << (id % 30)));
        }
        m_catalogue[4] = rows;
        // The masks cycle through bits 0 to 29, and 0x3FFFFFFF sets all 30 of them, so all 10000
        // nodes come up checked.
        m_grants[4] = 0x3FFFFFFF;
        auto dialog = open(1);
        dialog->cboObjects->setCurrentIndex(1);
        QCOMPARE(dialog->Nodes().size(), 10000);
        QCOMPARE(checkedKeys(*dialog).size(), 10000);
        QCOMPARE(dialog->Node(u"P10100"_s)->parent(), dialog->Node(u"P1100"_s));
    }
};

QTEST_MAIN(TestFrmWarrant)
#include "tst_frm_warrant.moc"
