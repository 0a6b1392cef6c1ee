// The user list read a window at a time: pages from any known user in either direction, the
// counts that place a user in the list, and finding a user by the start of a name, checked
// against the whole list read at once.

#include <algorithm>
#include <limits>

#include <QTest>

#include "automation/runtime_error.h"
#include "component/answer_columns.h"
#include "store/schema.h"
#include "store_test_support.h"

using namespace Qt::Literals::StringLiterals;
using orb::test::TemporaryStore;

namespace {

void insertUsers(const TemporaryStore& store, const QStringList& names) {
    QList<orb::test::DirectUser> users;
    for (const QString& name : names) {
        users.append({name, u"描述 "_s + name});
    }
    orb::test::InsertUsers(store, users);
}

QStringList numberedNames(const QString& stem, int count) {
    QStringList names;
    for (int i = 1; i <= count; ++i) {
        names << stem + u"%1"_s.arg(i, 4, 10, QChar(u'0'));
    }
    return names;
}

QList<int32_t> ids(const orb::RecordsetPtr& rows) {
    QList<int32_t> found;
    for (const orb::Variant& id : orb::test::ReadColumn(rows, u"FUserID"_s)) {
        found << orb::CLng(id);
    }
    return found;
}

QList<int32_t> wholeList(orb::UserService& users) {
    int32_t everyone = 0;
    QString anyName;
    return ids(users.GetUsers(everyone, anyName));
}

QList<int32_t> page(orb::UserService& users, int32_t from, bool backward, int32_t skip,
                    int32_t count) {
    return ids(users.GetUserPage(from, backward, skip, count));
}

int32_t countBetween(orb::UserService& users, int32_t after, int32_t before) {
    return users.CountUsers(after, before);
}

int32_t find(orb::UserService& users, const QString& start, int32_t from) {
    QString typed = start;
    return users.FindUserByName(typed, from);
}

// What a page must hold, worked out from the whole list.
QList<int32_t> expectedPage(const QList<int32_t>& list, int32_t from, bool backward, int skip,
                            int count) {
    QList<int32_t> side;
    for (const int32_t id : list) {
        if (backward ? (from == 0 || id < from) : id > from) {
            side << id;
        }
    }
    if (backward) {
        std::ranges::reverse(side);
    }
    side = side.mid(skip, count);
    if (backward) {
        std::ranges::reverse(side);
    }
    return side;
}

}  // namespace

class TestStoreUserPages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ORB_REQUIRE_TEST_ENGINE(); }

    // Every window of the list, from the ends or from any user (present or deleted), in
    // either direction, holds the users the whole list has there, in its order; the counts
    // between two users are the list's.
    void pagesAndCountsAreThoseOfTheWholeList() {
        TemporaryStore store;
        insertUsers(store, numberedNames(u"p"_s, 40));
        const auto users = store.users();
        // Gaps in the ids: users deleted one by one and many in one statement.
        for (int32_t id : {5, 6, 20}) {
            QVERIFY(orb::CBool(users->DeleteUser(id)));
        }
        store.inspect()->execute(u"DELETE FROM users WHERE FUserID BETWEEN 30 AND 33");
        const QList<int32_t> list = wholeList(*users);
        QCOMPARE(list.size(), 41 - 3 - 4);

        struct Case {
            int32_t from;
            bool backward;
            int skip;
            int count;
        };
        for (const Case& c : {Case{0, false, 0, 7}, Case{0, false, 10, 5}, Case{4, false, 0, 3},
                              Case{5, false, 2, 10}, Case{38, false, 0, 10}, Case{41, false, 0, 5},
                              Case{0, false, 500, 5}, Case{0, true, 0, 5}, Case{0, true, 7, 4},
                              Case{21, true, 0, 4}, Case{20, true, 2, 3}, Case{3, true, 0, 10},
                              Case{1, true, 0, 5}, Case{0, true, 500, 5}, Case{12, false, 0, 0}}) {
            QCOMPARE(page(*users, c.from, c.backward, c.skip, c.count),
                     expectedPage(list, c.from, c.backward, c.skip, c.count));
        }

        QCOMPARE(countBetween(*users, 0, 0), list.size());
        for (const auto& [after, before] : {std::pair{0, 10}, std::pair{4, 21}, std::pair{29, 34},
                                            std::pair{35, 0}, std::pair{21, 4}}) {
            const auto between = std::ranges::count_if(
                list, [&](int32_t id) { return id > after && (before == 0 || id < before); });
            QCOMPARE(countBetween(*users, after, before), int32_t(between));
        }
    }

    // Counts over ids of many runs (the store keeps them counted by runs of 1,024 ids): from
    // and to every kind of place, a run's first and last ids, ids nobody has, the ends, after
    // deletions inside a run and across the border of two.
    void countsAcrossRunsOfIdsAreTheLists() {
        TemporaryStore store;
        insertUsers(store, numberedNames(u"r"_s, 2600));
        const auto users = store.users();
        store.inspect()->execute(u"DELETE FROM users WHERE FUserID BETWEEN 1000 AND 1100");
        store.inspect()->execute(u"DELETE FROM users WHERE FUserID IN (2047, 2048, 5)");
        const QList<int32_t> list = wholeList(*users);
        QCOMPARE(countBetween(*users, 0, 0), list.size());
        const QList<int32_t> places{0,    1,    4,    5,    1023, 1024, 1025, 1050,
                                    1101, 2046, 2047, 2048, 2049, 2601, 2602, 5000};
        for (const int32_t after : places) {
            for (const int32_t before : places) {
                const auto between = std::ranges::count_if(
                    list, [&](int32_t id) { return id > after && (before == 0 || id < before); });
                QVERIFY2(countBetween(*users, after, before) == int32_t(between),
                         qPrintable(u"after %1, before %2"_s.arg(after).arg(before)));
            }
        }
    }

    // A page's rows carry what the whole list gives for those users, the lock's end and the
    // empty password included.
    void aPagesRowsAreTheListsRows() {
        TemporaryStore store;
        insertUsers(store, {u"alpha"_s, u"beta"_s});
        const auto users = store.users();
        const QStringList& columns = orb::columns::Users();
        int32_t everyone = 0;
        QString anyName;
        const auto whole = orb::test::ReadRows(users->GetUsers(everyone, anyName), columns);
        int32_t from = 0;
        bool backward = true;
        int32_t skip = 0;
        int32_t count = 10;
        QCOMPARE(orb::test::ReadRows(users->GetUserPage(from, backward, skip, count), columns),
                 whole);
    }

    // The number of users stays right through every way users come and go: the service's
    // additions and deletions, statements of other programs, many rows at once.
    void theCountFollowsEveryChange() {
        TemporaryStore store;
        const auto users = store.users();
        const auto counted = [&] { return countBetween(*users, 0, 0); };
        const auto actual = [&] {
            return orb::CLng(
                orb::test::RawColumn(*store.inspect(), u"SELECT count(*) AS value FROM users")
                    .value(0));
        };
        QCOMPARE(counted(), 1);
        insertUsers(store, numberedNames(u"c"_s, 25));
        QCOMPARE(counted(), 26);
        orb::NamedValuesPtr values =
            orb::test::MakeNamedValues(orb::test::NewUserFields(u"'dora'"_s, u"x"_s));
        QCOMPARE(orb::CInt(users->NewUser(values)), 0);
        QCOMPARE(counted(), 27);
        int32_t second = 2;
        QVERIFY(orb::CBool(users->DeleteUser(second)));
        store.inspect()->execute(u"DELETE FROM users WHERE FName LIKE 'c001%'");
        QCOMPARE(counted(), actual());
        // A change that is rolled back leaves the count as it was.
        {
            const auto connection = store.inspect();
            orb::store::Transaction transaction(*connection, orb::store::TransactionKind::Write);
            connection->execute(u"DELETE FROM users WHERE FUserID > 1");
        }
        QCOMPARE(counted(), actual());
        QVERIFY(counted() > 1);
    }

    // A store of the layout before these reads, with users in it, counts and finds them once
    // UpdateDB has brought it up to date.
    void anUpgradedStoreCountsAndFindsItsUsers() {
        TemporaryStore store;
        orb::store::StoreOptions before = store.options();
        const auto product = orb::store::ProductSchema(store.engine());
        before.schema = product.first(product.size() - 1);
        {
            orb::store::cUser older(before);
            older.BindOperator(1);
            for (const QString& name : {u"kim"_s, u"lee"_s, u"Kai"_s}) {
                orb::NamedValuesPtr values = orb::test::MakeNamedValues(
                    orb::test::NewUserFields(u"'"_s + name + u"'"_s, u"x"_s));
                QCOMPARE(orb::CInt(older.NewUser(values)), 0);
            }
        }
        orb::store::cUser users(store.options());
        users.BindOperator(1);
        QCOMPARE(users.UpdateDB(), orb::Variant(true));
        QCOMPARE(countBetween(users, 0, 0), 4);
        QCOMPARE(find(users, u"ka"_s, 0), 4);
        QCOMPARE(find(users, u"k"_s, 3), 4);
        insertUsers(store, {u"kyle"_s});
        QCOMPARE(countBetween(users, 0, 0), 5);
    }

    // A window asked for wrongly is refused before the store is read; one larger than a page
    // answers a page.
    void aWindowOutsideTheRulesIsRefused() {
        TemporaryStore store;
        insertUsers(store, numberedNames(u"w"_s, orb::kUserPageLimit + 5));
        const auto users = store.users();
        for (const auto& [skip, count] : {std::pair{-1, 5}, std::pair{0, -1}}) {
            const auto error = orb::test::ErrorOf([&] { page(*users, 0, false, skip, count); });
            QVERIFY(error);
            QCOMPARE(error->number(), int(orb::ErrorNumber::InvalidProcedureCall));
        }
        QCOMPARE(page(*users, 0, false, 0, orb::kUserPageLimit * 3).size(), orb::kUserPageLimit);
        QCOMPARE(page(*users, 0, true, 0, std::numeric_limits<int32_t>::max()).size(),
                 orb::kUserPageLimit);
    }

    // The start of a name finds the first user from the given one on whose name begins so,
    // as names compare (case, width and the spaces before them aside), wrapping round to the
    // start; characters that mean something to SQL mean nothing here. Each way the store may
    // take (the users nearby, the key index, the list in order) gives the same answers.
    void aNameIsFoundByItsStart_data() {
        QTest::addColumn<qint64>("nearbyRows");
        QTest::addColumn<qint64>("fewKeys");
        QTest::newRow("as configured") << qint64(2000) << qint64(200'000);
        QTest::newRow("by the key index") << qint64(1) << qint64(200'000);
        QTest::newRow("in list order") << qint64(1) << qint64(1);
    }
    void aNameIsFoundByItsStart() {
        QFETCH(qint64, nearbyRows);
        QFETCH(qint64, fewKeys);
        TemporaryStore store;
        // Ids 2, 3, ... in this order.
        const QStringList names{u"Alice"_s, u"bob"_s,    u"alfred"_s, u"ＡＬＢＥＲＴ"_s,
                                u"张三"_s,  u"50%off"_s, u"5000"_s,   u"a_b"_s,
                                u"ab"_s,    u"Émile"_s,  u"emil"_s,   u"  spaced"_s};
        insertUsers(store, names);
        orb::store::StoreOptions options = store.options();
        options.nameSearch = {nearbyRows, fewKeys};
        orb::store::cUser users(options);
        users.BindOperator(1);
        const auto idOf = [&](const QString& name) { return int32_t(names.indexOf(name) + 2); };

        struct Case {
            QString typed;
            QString from;   // empty: from the first user
            QString found;  // empty: nobody
        };
        for (const Case& c : {
                 Case{u"al"_s, {}, u"Alice"_s},
                 Case{u"AL"_s, {}, u"Alice"_s},
                 Case{u"ａｌ"_s, {}, u"Alice"_s},
                 Case{u"  al"_s, {}, u"Alice"_s},
                 Case{u"al"_s, u"bob"_s, u"alfred"_s},
                 Case{u"alb"_s, u"bob"_s, u"ＡＬＢＥＲＴ"_s},
                 Case{u"al"_s, u"张三"_s, u"Alice"_s},     // round to the start
                 Case{u"al"_s, u"alfred"_s, u"alfred"_s},  // from him on, himself included
                 Case{u"张"_s, {}, u"张三"_s},
                 Case{u"50%"_s, {}, u"50%off"_s},
                 Case{u"5%"_s, {}, {}},
                 Case{u"a_"_s, {}, u"a_b"_s},
                 Case{u"é"_s, {}, u"Émile"_s},
                 Case{u"emil"_s, u"张三"_s, u"emil"_s},
                 Case{u"spa"_s, {}, u"  spaced"_s},
                 Case{u"zz"_s, {}, {}},
                 Case{u"alice "_s, {}, {}},
                 Case{QString(), {}, {}},
                 Case{u"   "_s, {}, {}},
                 Case{QString(QChar(0xD800)), {}, {}},
             }) {
            const int32_t from = c.from.isEmpty() ? 0 : idOf(c.from);
            const int32_t expected = c.found.isEmpty() ? 0 : idOf(c.found);
            QVERIFY2(find(users, c.typed, from) == expected,
                     qPrintable(u"\"%1\" from \"%2\""_s.arg(c.typed, c.from)));
        }
    }
};

QTEST_MAIN(TestStoreUserPages)
#include "tst_store_user_pages.moc"
