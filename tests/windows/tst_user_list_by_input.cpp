// The user list on a store of more users than it reads at a time, driven by keys, the scroll
// bar and typing, on a real store. What the list shows is checked against the store's whole
// list; what it reads, through a user service that counts the rows it hands out.

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include "../support/memory_recordset.h"
#include "../support/typing.h"
#include "automation/object_factory.h"
#include "component/answer_columns.h"
#include "component/component_state.h"
#include "component/cusermgr.h"
#include "component/prog_ids.h"
#include "providers/register_providers.h"
#include "store/register_store.h"
#include "store_test_support.h"
#include "windows/common/message_box.h"
#include "windows/common/modal_show.h"
#include "windows/user_list/frm_user.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kUsers = 1500;

// The store's user service, counting the users it hands out and how.
class CountingUsers : public orb::UserService {
public:
    explicit CountingUsers(std::shared_ptr<orb::UserService> inner) : m_inner(std::move(inner)) {}

    static inline int wholeLists = 0;
    static inline int pageRows = 0;
    static inline bool pagesFail = false;  // every page asked for fails, as a lost link does

    void BindOperator(int32_t id) override { m_inner->BindOperator(id); }
    orb::RecordsetPtr GetUsers(int32_t& id, QString& name) override {
        if (id == 0 && name.isEmpty()) {
            ++wholeLists;
        }
        return m_inner->GetUsers(id, name);
    }
    orb::RecordsetPtr GetUsers(int32_t& id) override { return m_inner->GetUsers(id); }
    orb::RecordsetPtr GetUserPurview(int32_t& id, int32_t& object) override {
        return m_inner->GetUserPurview(id, object);
    }
    orb::Variant DeleteUser(int32_t& id) override { return m_inner->DeleteUser(id); }
    orb::Variant NewUser(orb::NamedValuesPtr& values) override { return m_inner->NewUser(values); }
    orb::Variant UpdateUser(orb::NamedValuesPtr& values) override {
        return m_inner->UpdateUser(values);
    }
    orb::Variant UpdateDB() override { return m_inner->UpdateDB(); }
    orb::Variant chkUserName(QString& name) override { return m_inner->chkUserName(name); }
    orb::Variant SaveUserPurview(orb::NamedValuesPtr& values) override {
        return m_inner->SaveUserPurview(values);
    }
    orb::Variant VerifyPassword(QString& name, QString& form) override {
        return m_inner->VerifyPassword(name, form);
    }
    orb::Variant CheckPassword(QString& name, QString& form) override {
        return m_inner->CheckPassword(name, form);
    }
    orb::RecordsetPtr GetOperatorRights(int32_t& id) override {
        return m_inner->GetOperatorRights(id);
    }
    int32_t CountUsers(int32_t& after, int32_t& before) override {
        return m_inner->CountUsers(after, before);
    }
    orb::RecordsetPtr GetUserPage(int32_t& from, bool& backward, int32_t& skip,
                                  int32_t& count) override {
        if (pagesFail) {
            throw orb::AutomationError(3150, u"无法连接用户管理服务器：test"_s, u"VTSUsrMgr"_s);
        }
        auto rows = orb::test::ReadRows(m_inner->GetUserPage(from, backward, skip, count),
                                        orb::columns::Users());
        pageRows += int(rows.size());
        return orb::test::MemoryRecordset::make(std::move(rows));
    }
    int32_t FindUserByName(QString& start, int32_t& from) override {
        return m_inner->FindUserByName(start, from);
    }

private:
    std::shared_ptr<orb::UserService> m_inner;
};

// Users u0001, u0002, ... written straight into the store, as another workstation would.
void insertUsers(const orb::test::TemporaryStore& store, int first, int last) {
    QList<orb::test::DirectUser> users;
    for (int i = first; i <= last; ++i) {
        users.append({u"u%1"_s.arg(i, 4, 10, QChar(u'0')), u"第 %1 号"_s.arg(i)});
    }
    orb::test::InsertUsers(store, users);
}

QStringList storedNames(orb::test::TemporaryStore& store) {
    QStringList names;
    for (const orb::Variant& name : orb::test::RawColumn(
             *store.inspect(), u"SELECT FName AS value FROM users ORDER BY FUserID")) {
        names << orb::CStr(name);
    }
    return names;
}

}  // namespace

class TestUserListByInput : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<orb::test::TemporaryStore> m_store;
    QList<orb::ShownMessage> m_messages;

    std::unique_ptr<orb::frmUser> openList() {
        auto window = std::make_unique<orb::frmUser>();
        window->Load();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) {
            qWarning("the user list was not exposed");
        }
        window->lstUser->setFocus();
        return window;
    }

    static QString selectedName(const orb::frmUser& window) {
        return window.lstUser->currentIndex().siblingAtColumn(0).data().toString();
    }

    // The selected row is the one the store's list has at its place, and it is on screen.
    void checkSelectedIsShownAt(const orb::frmUser& window, const QString& name) {
        const QStringList names = storedNames(*m_store);
        const int position = window.SelectedPosition();
        QVERIFY(position > 0);
        QCOMPARE(selectedName(window), name);
        QCOMPARE(names.value(position - 1), name);
        QCOMPARE(window.ListItem(position).text, name);
        const QRect shown = window.lstUser->visualRect(window.lstUser->currentIndex());
        QVERIFY(window.lstUser->viewport()->rect().contains(shown));
    }

    // Every row on screen shows what the store has at its place.
    void checkRowsOnScreen(const orb::frmUser& window) {
        const QStringList names = storedNames(*m_store);
        QAbstractItemView* view = window.lstUser;
        for (int y = 1; y < view->viewport()->height(); y += 4) {
            const QModelIndex row = view->indexAt({2, y});
            if (row.isValid()) {
                QCOMPARE(row.data().toString(), names.value(row.row()));
            }
        }
    }

private slots:
    void initTestCase() { ORB_REQUIRE_TEST_ENGINE(); }

    void init() {
        m_store = std::make_unique<orb::test::TemporaryStore>();
        orb::ReleaseComponentState();
        orb::RegisterProviders();
        orb::store::RegisterStoreServices(m_store->options());
        const auto options = m_store->options();
        orb::ObjectFactoryRegistry::registerFactory(orb::progid::UserService, [options] {
            return std::make_shared<CountingUsers>(std::make_shared<orb::store::cUser>(options));
        });
        m_store->users();
        insertUsers(*m_store, 1, kUsers);
        CountingUsers::wholeLists = 0;
        CountingUsers::pageRows = 0;
        CountingUsers::pagesFail = false;
        orb::cUserMgr().UserID(1);
        m_messages.clear();
        orb::SetMessageBoxHook([this](const orb::ShownMessage& message) {
            m_messages << message;
            return int(orb::mb::Yes);
        });
    }

    void cleanup() {
        orb::SetMessageBoxHook({});
        orb::SetModalShowHook({});
        orb::ReleaseComponentState();
        m_store.reset();
    }

    // Opening, End, Home, Page Down and a drag of the scroll bar to the middle show the rows
    // the store has there; the list reads what it shows, never the whole list.
    void keysAndTheScrollBarShowTheStoresRows() {
        auto window = openList();
        QCOMPARE(window->ListCount(), kUsers + 1);
        QCOMPARE(window->lstUser->verticalScrollBar()->maximum() > kUsers / 2, true);
        checkSelectedIsShownAt(*window, u"admin"_s);
        checkRowsOnScreen(*window);

        QTest::keyClick(window->lstUser, Qt::Key_End);
        checkSelectedIsShownAt(*window, u"u%1"_s.arg(kUsers));
        checkRowsOnScreen(*window);
        QTest::keyClick(window->lstUser, Qt::Key_Up);
        checkSelectedIsShownAt(*window, u"u%1"_s.arg(kUsers - 1));
        QTest::keyClick(window->lstUser, Qt::Key_Home);
        checkSelectedIsShownAt(*window, u"admin"_s);
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(window->lstUser, Qt::Key_PageDown);
        }
        checkSelectedIsShownAt(*window,
                               storedNames(*m_store).value(window->SelectedPosition() - 1));
        QVERIFY(window->SelectedPosition() > 10);
        QScrollBar* bar = window->lstUser->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        QCoreApplication::processEvents();
        window->lstUser->viewport()->repaint();
        checkRowsOnScreen(*window);

        QCOMPARE(CountingUsers::wholeLists, 0);
        QVERIFY2(CountingUsers::pageRows < kUsers / 2,
                 qPrintable(QString::number(CountingUsers::pageRows)));
        QVERIFY(m_messages.isEmpty());
    }

    // Typing the start of a name finds users in pages never read, from the selected one on
    // and round to the start, whatever column the selection was made in.
    void typingFindsUsersNotYetRead() {
        auto window = openList();
        const auto pause = [] { QTest::qWait(QApplication::keyboardInputInterval() + 100); };
        orb::test::TypeCharacters(window->lstUser, u"u12"_s);
        checkSelectedIsShownAt(*window, u"u1200"_s);
        orb::test::TypeCharacters(window->lstUser, u"5"_s);
        checkSelectedIsShownAt(*window, u"u1250"_s);
        pause();
        orb::test::TypeCharacters(window->lstUser, u"U00"_s);
        checkSelectedIsShownAt(*window, u"u0001"_s);  // round to the start
        pause();
        // Typed with the description's column current: still the names.
        window->lstUser->setCurrentIndex(window->lstUser->currentIndex().siblingAtColumn(1));
        orb::test::TypeCharacters(window->lstUser, u"u09"_s);
        checkSelectedIsShownAt(*window, u"u0900"_s);
        pause();
        orb::test::TypeCharacters(window->lstUser, u"x"_s);
        checkSelectedIsShownAt(*window, u"u0900"_s);
        checkRowsOnScreen(*window);
        QCOMPARE(CountingUsers::wholeLists, 0);
        QVERIFY(m_messages.isEmpty());
    }

    // Another workstation adds and deletes users: a refresh keeps the selected user, at his
    // new place; users gone before rows not yet read make the list read itself again, with
    // nothing said.
    void changesOfOtherWorkstationsAppearAtTheRefresh() {
        auto window = openList();
        orb::test::TypeCharacters(window->lstUser, u"u0800"_s);
        checkSelectedIsShownAt(*window, u"u0800"_s);
        m_store->inspect()->execute(u"DELETE FROM users WHERE FName < 'u0011' AND FUserID > 1");
        insertUsers(*m_store, kUsers + 1, kUsers + 2);
        QCOMPARE(window->ListCount(), kUsers + 1);
        window->ABar_ToolClick(u"mnuRefresh"_s);
        QCOMPARE(window->ListCount(), kUsers + 1 - 10 + 2);
        checkSelectedIsShownAt(*window, u"u0800"_s);

        // Rows read before stay as they were read until the next refresh; rows placed by
        // counting past users gone meanwhile would be out of place: the list reads itself
        // again, keeping the selected user.
        m_store->inspect()->execute(u"DELETE FROM users WHERE FName BETWEEN 'u0300' AND 'u0499'");
        QScrollBar* bar = window->lstUser->verticalScrollBar();
        bar->setValue(bar->maximum() / 3);
        window->lstUser->viewport()->repaint();
        QTRY_COMPARE(window->ListCount(), storedNames(*m_store).size());
        checkSelectedIsShownAt(*window, u"u0800"_s);
        checkRowsOnScreen(*window);
        bar->setValue(bar->maximum() / 3);
        window->lstUser->viewport()->repaint();
        checkRowsOnScreen(*window);
        QVERIFY(m_messages.isEmpty());
    }

    // Rows that cannot be read are empty, and said once, in the service's words; a command on
    // such a row says it again; once the link is back, a refresh shows the rows.
    void rowsThatCannotBeReadAreSaidOnce() {
        auto window = openList();
        CountingUsers::pagesFail = true;
        QScrollBar* bar = window->lstUser->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        window->lstUser->viewport()->repaint();
        bar->setValue(bar->maximum() / 2 + 300);
        window->lstUser->viewport()->repaint();
        QTRY_COMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text, u"无法连接用户管理服务器。"_s);
        const QModelIndex shown = window->lstUser->indexAt({2, 2});
        QVERIFY(shown.isValid() && shown.row() > 0);
        QCOMPARE(shown.data().toString(), QString());

        window->lstUser->setCurrentIndex(shown);
        QTRY_COMPARE(m_messages.size(), 2);
        QCOMPARE(m_messages[1].text, u"无法连接用户管理服务器。"_s);

        CountingUsers::pagesFail = false;
        window->ABar_ToolClick(u"mnuRefresh"_s);
        QCoreApplication::processEvents();
        bar->setValue(bar->maximum() / 2);
        window->lstUser->viewport()->repaint();
        checkRowsOnScreen(*window);
        QCOMPARE(m_messages.size(), 2);
    }
};

QTEST_MAIN(TestUserListByInput)
#include "tst_user_list_by_input.moc"
