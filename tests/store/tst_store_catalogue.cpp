/*
 * Tests the seeded catalogue of objects and permission entries, and the saving of per-user grants,
 * each test on a fresh TemporaryStore. Object and entry listings from ObjectService are checked
 * against SeedObjects and SeedEntries: entries come in seed order among siblings, parents come
 * before children, and each entry has mask bits that no other entry of its object uses. hidingRule
 * mirrors the rules the permission tree uses to leave entries out. The tests use it to show that
 * each rule has something to act on, and that the entries left over can still be placed under a
 * parent that is shown. Grant tests save through SaveUserPurview and read back with
 * GetUserPurview, covering replacement, keys and bad input that must raise and save nothing.
 */
#include <QSet>
#include <QTest>

#include "store/seed_catalogue.h"
#include "store/store_codes.h"
#include "store/store_sql.h"
#include "store_test_support.h"

using namespace Qt::Literals::StringLiterals;
using orb::Variant;
using orb::test::Fields;
using orb::test::MakeNamedValues;
using orb::test::ReadRows;
using orb::test::RowValues;
using orb::test::TemporaryStore;

namespace {

// ReadRows keeps only these columns, so the row comparisons below see exactly these fields.
const QStringList kEntryColumns{u"FName"_s, u"FObjectID"_s, u"FPurviewID"_s, u"FParentPurviewID"_s,
                                u"FAccessMask"_s};
const QStringList kGrantColumns{u"FUserID"_s, u"FObjectID"_s, u"FAccessMask"_s, u"FAcctID"_s,
                                u"FAcctAuth"_s};

QList<RowValues> objectsOf(orb::ObjectService& objects) {
    return ReadRows(objects.GetObjects(), {u"FName"_s, u"FObjectID"_s});
}

QList<RowValues> entriesOf(orb::ObjectService& objects, int32_t objectId) {
    return ReadRows(objects.GetPurviews(objectId), kEntryColumns);
}

// Reads a column through orb::CLng, so ids, parents and masks compare as int32_t.
int32_t field(const RowValues& row, const QString& name) { return orb::CLng(row.value(name)); }

// How the permission tree decides what to leave out, for an edition and the operator.
enum class Rule { None, Edition, UnifiedAuthentication, UserManagement, ManagedElsewhere };

// Checks run in a fixed order and the first match wins, so an entry hidden by edition reports
// Edition even if a later rule would also match. For example, QEE with object 4 and entry 29 gives
// Edition, while QSE with object 4 and entry 22 falls through to the later rules. The
// user-management rule covers entry 4 of object 1 and its direct children only, and hides them
// from every operator except user 1.
Rule hidingRule(const RowValues& entry, const QString& edition, int32_t currentUser) {
    const int32_t object = field(entry, u"FObjectID"_s);
    const int32_t id = field(entry, u"FPurviewID"_s);
    const QString name = orb::CStr(entry.value(u"FName"_s));
    const QList<int32_t> enterpriseOnly{22, 28, 29, 35, 36, 37};
    if ((edition == u"QEE"_s &&
         ((object == 1 && id == 8) || (object == 4 && enterpriseOnly.contains(id)))) ||
        (edition == u"QSE"_s && object == 4 && (id == 29 || id == 35))) {
        return Rule::Edition;
    }
    // Names are matched by exact text, so renaming an entry in the catalogue silently turns off
    // its rule here.
    if (name == u"更新统一认证账套列表"_s) {
        return Rule::UnifiedAuthentication;
    }
    if (object == 1 && (id == 4 || field(entry, u"FParentPurviewID"_s) == 4)) {
        return currentUser == 1 ? Rule::None : Rule::UserManagement;
    }
    if (name == u"结转到新账套"_s || name == u"启用农垦管理系统"_s) {
        return Rule::ManagedElsewhere;
    }
    return Rule::None;
}

// Returns the service's result as a bool; an error raised by the service propagates to the caller,
// which badGrantsRaiseAndSaveNothing relies on.
bool saveGrant(orb::UserService& users, const Fields& fields) {
    orb::NamedValuesPtr values = MakeNamedValues(fields);
    return orb::CBool(users.SaveUserPurview(values));
}

// The caller passes the name already quoted. Slicing off the first and last character gives the
// bare name for the lookup, e.g. "'vera'" becomes "vera". The result of NewUser is not checked;
// the lookup is what returns the id.
int32_t newUser(orb::UserService& users, const QString& quotedName) {
    orb::NamedValuesPtr values = MakeNamedValues(orb::test::NewUserFields(quotedName, u"x"_s));
    users.NewUser(values);
    int32_t byName = 0;
    QString name = quotedName.sliced(1, quotedName.size() - 2);
    return orb::CLng(users.GetUsers(byName, name)->fields(u"FUserID"_s));
}

QList<RowValues> grantsOf(orb::UserService& users, int32_t user, int32_t object) {
    return ReadRows(users.GetUserPurview(user, object), kGrantColumns);
}

}  // namespace

class TestStoreCatalogue : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ORB_REQUIRE_TEST_ENGINE(); }
    void objectsAreListedInDisplayOrder();
    void everyEntryIsListedOnceWithParentsBeforeChildren();
    void parentsComeFirstWhateverTheDisplayOrder();
    void userManagementCarriesTheRightsTheUserListReads();
    void entriesOfAnObjectHaveBitsOfTheirOwn();
    void everyHidingRuleHasEntriesToActOn();
    void everyEditionAndOperatorGetsATreeThatCanBePlaced_data();
    void everyEditionAndOperatorGetsATreeThatCanBePlaced();
    void anUnknownObjectHasNoEntries();
    void aGrantIsInsertedThenReplaced();
    void grantsAreKeptPerObjectAndAccountSet();
    void badGrantsRaiseAndSaveNothing_data();
    void badGrantsRaiseAndSaveNothing();
};

// Objects must come in exactly the order of SeedObjects, which begins with object 1.
void TestStoreCatalogue::objectsAreListedInDisplayOrder() {
    TemporaryStore store;
    const auto rows = objectsOf(*store.objects());
    QCOMPARE(rows.size(), orb::store::SeedObjects().size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const auto& seeded = orb::store::SeedObjects().at(i);
        QCOMPARE(rows.at(i).value(u"FObjectID"_s), Variant(seeded.id));
        QCOMPARE(rows.at(i).value(u"FName"_s), Variant(seeded.name));
    }
    QCOMPARE(rows.first().value(u"FName"_s), Variant(u"系统管理"_s));
    QCOMPARE(rows.first().value(u"FObjectID"_s), Variant(int32_t(1)));
}

void TestStoreCatalogue::everyEntryIsListedOnceWithParentsBeforeChildren() {
    TemporaryStore store;
    const auto objects = store.objects();
    qsizetype listed = 0;
    // Within one object, each entry must match that object, appear once, and have either parent 0
    // (top level) or a parent already listed. childrenInOrder groups ids by parent in listing
    // order, so the comparison with SeedEntries checks sibling order, while the grouping itself
    // does not depend on order.
    for (const RowValues& object : objectsOf(*objects)) {
        const int32_t objectId = field(object, u"FObjectID"_s);
        QSet<int32_t> seen;
        QHash<int32_t, QList<int32_t>> childrenInOrder;
        for (const RowValues& entry : entriesOf(*objects, objectId)) {
            const int32_t id = field(entry, u"FPurviewID"_s);
            const int32_t parent = field(entry, u"FParentPurviewID"_s);
            QCOMPARE(field(entry, u"FObjectID"_s), objectId);
            QVERIFY2(parent == 0 || seen.contains(parent), qPrintable(QString::number(id)));
            QVERIFY(!seen.contains(id));
            seen.insert(id);
            childrenInOrder[parent].append(id);
            ++listed;
        }
        // Siblings come in the order the catalogue gives them.
        QHash<int32_t, QList<int32_t>> seededChildren;
        for (const auto& entry : orb::store::SeedEntries()) {
            if (entry.objectId == objectId) {
                seededChildren[entry.parentId].append(entry.id);
            }
        }
        QCOMPARE(childrenInOrder, seededChildren);
    }
    // Since ids are unique within each object, equal totals mean no seeded entry was dropped or
    // listed twice.
    QCOMPARE(listed, orb::store::SeedEntries().size());
}

void TestStoreCatalogue::parentsComeFirstWhateverTheDisplayOrder() {
    TemporaryStore store;
    const auto objects = store.objects();
    {
        const auto connection = store.inspect();
        // Object 9 is not in the seed, so the entries below are the only ones listed for it.
        connection->execute(orb::store::sql::kInsertObject, {int64_t(9), u"测试"_s, int64_t(99)});
        // Stored parent first (the rules require it), but displayed after its child.
        connection->execute(
            orb::store::sql::kInsertPurview,
            {int64_t(9), int64_t(1), orb::store::SqlValue(), u"parent"_s, int64_t(1), int64_t(20)});
        connection->execute(orb::store::sql::kInsertPurview, {int64_t(9), int64_t(2), int64_t(1),
                                                              u"child"_s, int64_t(2), int64_t(10)});
        connection->execute(orb::store::sql::kInsertPurview,
                            {int64_t(9), int64_t(3), orb::store::SqlValue(), u"second top"_s,
                             int64_t(4), int64_t(30)});
    }
    QStringList names;
    for (const RowValues& entry : entriesOf(*objects, 9)) {
        names.append(orb::CStr(entry.value(u"FName"_s)));
    }
    // child comes out last, after second top, even though its display value is the smallest of the
    // three: the listing puts parents before children regardless of display order.
    QCOMPARE(names, (QStringList{u"parent"_s, u"second top"_s, u"child"_s}));
}

void TestStoreCatalogue::userManagementCarriesTheRightsTheUserListReads() {
    TemporaryStore store;
    const auto entries = entriesOf(*store.objects(), 1);
    const auto find = [&](int32_t id) {
        const auto it = std::ranges::find_if(
            entries, [&](const RowValues& entry) { return field(entry, u"FPurviewID"_s) == id; });
        return it == entries.end() ? RowValues() : *it;
    };
    // find returns an empty row for a missing id, so the name and parent checks below fail instead
    // of crashing.
    const RowValues userManagement = find(4);
    QCOMPARE(userManagement.value(u"FName"_s), Variant(u"用户管理"_s));
    QCOMPARE(userManagement.value(u"FParentPurviewID"_s), Variant(int32_t(0)));
    QVERIFY(!find(8).isEmpty());

    int32_t childRights = 0;
    for (const RowValues& entry : entries) {
        if (field(entry, u"FParentPurviewID"_s) == 4) {
            childRights |= field(entry, u"FAccessMask"_s);
        }
    }
    // The OR of the children's masks must cover both 0x180 bits, while entry 4 itself must carry
    // neither.
    QCOMPARE(childRights & 0x180, 0x180);
    QCOMPARE(field(userManagement, u"FAccessMask"_s) & 0x180, 0);
}

void TestStoreCatalogue::entriesOfAnObjectHaveBitsOfTheirOwn() {
    TemporaryStore store;
    const auto objects = store.objects();
    for (const RowValues& object : objectsOf(*objects)) {
        int32_t used = 0;
        for (const RowValues& entry : entriesOf(*objects, field(object, u"FObjectID"_s))) {
            const int32_t mask = field(entry, u"FAccessMask"_s);
            QVERIFY(mask > 0);
            // Each mask must be positive and share no bit with the masks before it in the same
            // object: masks 1, 2 and 4 pass, but 3 after 1 fails.
            QCOMPARE(mask & used, 0);
            used |= mask;
        }
    }
}

void TestStoreCatalogue::everyHidingRuleHasEntriesToActOn() {
    TemporaryStore store;
    const auto objects = store.objects();
    QSet<int> acting;
    for (const QString& edition : {u"QEE"_s, u"QSE"_s}) {
        QSet<int32_t> hiddenByEdition;
        for (const RowValues& object : objectsOf(*objects)) {
            for (const RowValues& entry : entriesOf(*objects, field(object, u"FObjectID"_s))) {
                // Operator 2 is used so the user-management rule can apply; with operator 1 it
                // never fires.
                const Rule rule = hidingRule(entry, edition, 2);
                acting.insert(int(rule));
                if (rule == Rule::Edition) {
                    hiddenByEdition.insert(field(entry, u"FPurviewID"_s));
                }
            }
        }
        // Each edition's own entries are in the catalogue.
        const QSet<int32_t> expected =
            edition == u"QEE"_s ? QSet<int32_t>{8, 22, 28, 29, 35, 36, 37} : QSet<int32_t>{29, 35};
        QCOMPARE(hiddenByEdition, expected);
    }
    // Across both editions, each of the five rules must match at least one entry.
    QCOMPARE(acting,
             (QSet<int>{int(Rule::None), int(Rule::Edition), int(Rule::UnifiedAuthentication),
                        int(Rule::UserManagement), int(Rule::ManagedElsewhere)}));
}

void TestStoreCatalogue::everyEditionAndOperatorGetsATreeThatCanBePlaced_data() {
    QTest::addColumn<QString>("edition");
    QTest::addColumn<int32_t>("currentUser");

    // Six rows: each edition once for operator 1 and once for operator 2. QUE matches no edition
    // clause in hidingRule, so only the other rules apply to it.
    for (const QString& edition : {u"QEE"_s, u"QSE"_s, u"QUE"_s}) {
        QTest::addRow("%s, administrator", qPrintable(edition)) << edition << int32_t(1);
        QTest::addRow("%s, operator", qPrintable(edition)) << edition << int32_t(2);
    }
}

void TestStoreCatalogue::everyEditionAndOperatorGetsATreeThatCanBePlaced() {
    QFETCH(QString, edition);
    QFETCH(int32_t, currentUser);

    TemporaryStore store;
    const auto objects = store.objects();
    for (const RowValues& object : objectsOf(*objects)) {
        QSet<int32_t> shown;
        for (const RowValues& entry : entriesOf(*objects, field(object, u"FObjectID"_s))) {
            // Hidden entries are skipped before the parent check, so a shown entry whose parent is
            // hidden fails here.
            if (hidingRule(entry, edition, currentUser) != Rule::None) {
                continue;
            }
            const int32_t parent = field(entry, u"FParentPurviewID"_s);
            QVERIFY2(parent == 0 || shown.contains(parent),
                     qPrintable(orb::CStr(entry.value(u"FName"_s))));
            shown.insert(field(entry, u"FPurviewID"_s));
        }
        // Every object must keep at least one shown entry under each edition and operator.
        QVERIFY(!shown.isEmpty());
    }
}

void TestStoreCatalogue::anUnknownObjectHasNoEntries() {
    TemporaryStore store;
    // Object 999 is not seeded, so the listing must be empty rather than raise an error.
    QVERIFY(store.objects()->GetPurviews(999)->isEOF());
}

void TestStoreCatalogue::aGrantIsInsertedThenReplaced() {
    TemporaryStore store;
    const auto users = store.users();
    const int32_t vera = newUser(*users, u"'vera'"_s);

    QVERIFY(saveGrant(*users, {{u"FUserID"_s, vera},
                               {u"FObjectID"_s, u"4"_s},
                               {u"FAccessMask"_s, int32_t(6)},
                               {u"FAcctAuth"_s, int16_t(0)},
                               {u"FAcctID"_s, int16_t(0)}}));
    auto rows = grantsOf(*users, vera, 4);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value(u"FUserID"_s), Variant(vera));
    QCOMPARE(rows.first().value(u"FObjectID"_s), Variant(int32_t(4)));
    QCOMPARE(rows.first().value(u"FAccessMask"_s), Variant(int32_t(6)));
    // The expected types differ: FAcctID compares as int16_t and FAcctAuth as int32_t, because
    // that is how the rows return them and Variant equality here includes the type.
    QCOMPARE(rows.first().value(u"FAcctID"_s), Variant(int16_t(0)));
    QCOMPARE(rows.first().value(u"FAcctAuth"_s), Variant(int32_t(0)));

    // The result of this save is not checked; reading back a single row with the new mask and flag
    // is what shows the first row was replaced, not added to.
    saveGrant(*users, {{u"FUserID"_s, vera},
                       {u"FObjectID"_s, u"4"_s},
                       {u"FAccessMask"_s, int32_t(0x180)},
                       {u"FAcctAuth"_s, int16_t(1)},
                       {u"FAcctID"_s, int16_t(0)}});
    rows = grantsOf(*users, vera, 4);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value(u"FAccessMask"_s), Variant(int32_t(0x180)));
    QCOMPARE(rows.first().value(u"FAcctAuth"_s), Variant(int32_t(1)));
}

void TestStoreCatalogue::grantsAreKeptPerObjectAndAccountSet() {
    TemporaryStore store;
    const auto users = store.users();
    const int32_t walt = newUser(*users, u"'walt'"_s);
    const int32_t xena = newUser(*users, u"'xena'"_s);
    const auto grant = [&](int32_t user, const QString& object, int16_t acct, int32_t mask) {
        saveGrant(*users, {{u"FUserID"_s, user},
                           {u"FObjectID"_s, object},
                           {u"FAccessMask"_s, mask},
                           {u"FAcctAuth"_s, int16_t(0)},
                           {u"FAcctID"_s, acct}});
    };
    // walt gets two grants on object 3 that differ only in FAcctID (2 with mask 8, then 0 with
    // mask 1), so both rows must be kept.
    grant(walt, u"3"_s, 2, 8);
    grant(walt, u"1"_s, 0, 16);
    grant(walt, u"3"_s, 0, 1);
    grant(xena, u"1"_s, 0, 0x100);

    const auto masks = [](const QList<RowValues>& rows) {
        QList<Variant> values;
        for (const RowValues& row : rows) {
            values.append(row.value(u"FAccessMask"_s));
        }
        return values;
    };
    // The row for account set 0 comes first even though it was saved later.
    QCOMPARE(masks(grantsOf(*users, walt, 3)), (QList<Variant>{int32_t(1), int32_t(8)}));
    QCOMPARE(masks(grantsOf(*users, walt, 1)), QList<Variant>{int32_t(16)});
    // Object 0 returns all of walt's grants: object 1's first, then object 3's in account-set
    // order.
    QCOMPARE(masks(grantsOf(*users, walt, 0)),
             (QList<Variant>{int32_t(16), int32_t(1), int32_t(8)}));
    QCOMPARE(masks(grantsOf(*users, xena, 1)), QList<Variant>{int32_t(0x100)});
    // A user with no grant on an object gets an empty list, not an error.
    QCOMPARE(grantsOf(*users, xena, 3), QList<RowValues>());
}

void TestStoreCatalogue::badGrantsRaiseAndSaveNothing_data() {
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("mentioned");

    // Each row gives the fields to save, the error number expected and a text the error's
    // description must contain.
    const int invalid = int(orb::store::StoreError::InvalidValue);
    // -1 stands for the test user's id.
    QTest::newRow("unknown user") << Fields{{u"FUserID"_s, int32_t(999)},
                                            {u"FObjectID"_s, u"1"_s},
                                            {u"FAccessMask"_s, int32_t(1)}}
                                  << int(orb::store::StoreError::UnknownUser) << u"999"_s;
    QTest::newRow("unknown object") << Fields{{u"FUserID"_s, int32_t(-1)},
                                              {u"FObjectID"_s, u"77"_s},
                                              {u"FAccessMask"_s, int32_t(1)}}
                                    << invalid << u"77"_s;
    // A non-numeric object id gives error number 13 instead of InvalidValue, and the description
    // must name the field.
    QTest::newRow("object id no number") << Fields{{u"FUserID"_s, int32_t(-1)},
                                                   {u"FObjectID"_s, u"x"_s},
                                                   {u"FAccessMask"_s, int32_t(1)}}
                                         << 13 << u"FObjectID"_s;
    QTest::newRow("no mask") << Fields{{u"FUserID"_s, int32_t(-1)}, {u"FObjectID"_s, u"1"_s}}
                             << invalid << u"FAccessMask"_s;
    QTest::newRow("account-set flag 3") << Fields{{u"FUserID"_s, int32_t(-1)},
                                                  {u"FObjectID"_s, u"1"_s},
                                                  {u"FAccessMask"_s, int32_t(1)},
                                                  {u"FAcctAuth"_s, int16_t(3)}}
                                        << invalid << u"FAcctAuth"_s;
}

void TestStoreCatalogue::badGrantsRaiseAndSaveNothing() {
    QFETCH(Fields, fields);
    QFETCH(int, number);
    QFETCH(QString, mentioned);

    TemporaryStore store;
    const auto users = store.users();
    const int32_t yuri = newUser(*users, u"'yuri'"_s);
    if (fields.first().second == Variant(int32_t(-1))) {
        fields.first().second = yuri;
    }
    const auto error = orb::test::ErrorOf([&] { saveGrant(*users, fields); });
    QVERIFY(error);
    QCOMPARE(error->number(), number);
    QVERIFY2(error->description().contains(mentioned), qPrintable(error->description()));
    const auto connection = store.inspect();
    // yuri starts with no grants, so any row in grants would mean the failed save was partly
    // written.
    QCOMPARE(orb::test::RawColumn(*connection, u"SELECT count(*) AS value FROM grants"),
             QList<Variant>{int32_t(0)});
}

QTEST_GUILESS_MAIN(TestStoreCatalogue)
#include "tst_store_catalogue.moc"
