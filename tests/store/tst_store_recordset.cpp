#include <QTest>

#include "store/open_connection.h"
#include "store/store_recordset.h"
#include "store_test_support.h"

using namespace Qt::Literals::StringLiterals;
using orb::Variant;
using orb::store::StoreRecordset;
using orb::test::ErrorOf;

namespace {

// A connection to an empty store of the engine under test, kept while the test runs.
struct Scratch {
    orb::test::TemporaryStore store;
    std::shared_ptr<orb::store::Connection> connection = store.scratch();
};

std::shared_ptr<orb::store::Connection> scratchConnection() {
    auto scratch = std::make_shared<Scratch>();
    return std::shared_ptr<orb::store::Connection>(scratch, scratch->connection.get());
}

}  // namespace

class TestStoreRecordset : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ORB_REQUIRE_TEST_ENGINE(); }
    void convertsAColumnByWhatTheEngineHolds_data();
    void convertsAColumnByWhatTheEngineHolds();
    void integersBeyondTheirTypeOverflow_data();
    void integersBeyondTheirTypeOverflow();
    void aColumnIsConvertedOnlyWhenRead();
    void fieldNamesAreMatchedIgnoringCase();
    void unknownFieldsAndReadsPastTheEndRaise();
    void rowsComeInTheStatementsOrder();
    void anEmptyResultIsAtItsEndAtOnce();
    void aStatementRunsAgainAfterReset();
    void aLongListComesWholeAndInOrder();
    void listsReadTogetherEachKeepTheirPlace();
    void aListLeftHalfReadFreesTheConnection();
    void anErrorHalfWayThroughAListIsReported();
    void aRefusedListLeavesTheConnectionListing();
};

void TestStoreRecordset::convertsAColumnByWhatTheEngineHolds_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("column");
    QTest::addColumn<Variant>("expected");

    QTest::newRow("integer") << u"SELECT 5 AS v"_s << u"v"_s << Variant(int32_t(5));
    QTest::newRow("smallest Long")
        << u"SELECT -2147483648 AS v"_s << u"v"_s << Variant(int32_t(-2147483647 - 1));
    QTest::newRow("account set") << u"SELECT 3 AS FAcctID"_s << u"FAcctID"_s << Variant(int16_t(3));
    QTest::newRow("text") << u"SELECT 'x' AS v"_s << u"v"_s << Variant(u"x"_s);
    QTest::newRow("empty text") << u"SELECT '' AS v"_s << u"v"_s << Variant(u""_s);
    QTest::newRow("Chinese text") << u"SELECT '系统管理员' AS v"_s << u"v"_s
                                  << Variant(u"系统管理员"_s);
    QTest::newRow("null") << u"SELECT NULL AS v"_s << u"v"_s << Variant::null();
    QTest::newRow("null account set")
        << u"SELECT NULL AS FAcctID"_s << u"FAcctID"_s << Variant::null();
    QTest::newRow("real") << u"SELECT 1.5 AS v"_s << u"v"_s << Variant(1.5);
}

void TestStoreRecordset::convertsAColumnByWhatTheEngineHolds() {
    QFETCH(QString, sql);
    QFETCH(QString, column);
    QFETCH(Variant, expected);

    const auto connection = scratchConnection();
    StoreRecordset rows(connection->prepare(sql));
    QCOMPARE(rows.fields(column), expected);
    QCOMPARE(rows(column).Value, expected);
}

void TestStoreRecordset::integersBeyondTheirTypeOverflow_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("column");

    QTest::newRow("above Long") << u"SELECT 2147483648 AS v"_s << u"v"_s;
    QTest::newRow("below Long") << u"SELECT -2147483649 AS v"_s << u"v"_s;
    QTest::newRow("account set above Integer") << u"SELECT 32768 AS FAcctID"_s << u"FAcctID"_s;
}

void TestStoreRecordset::integersBeyondTheirTypeOverflow() {
    QFETCH(QString, sql);
    QFETCH(QString, column);

    const auto connection = scratchConnection();
    StoreRecordset rows(connection->prepare(sql));
    const auto error = ErrorOf([&] { rows.fields(column); });
    QVERIFY(error);
    QCOMPARE(error->number(), int(orb::ErrorNumber::Overflow));
}

void TestStoreRecordset::aColumnIsConvertedOnlyWhenRead() {
    const auto connection = scratchConnection();
    StoreRecordset rows(connection->prepare(u"SELECT 1 AS small, 1099511627776 AS big"));
    // The column no Variant can hold fails only the read that asks for it.
    QCOMPARE(rows.fields(u"small"_s), Variant(int32_t(1)));
    QVERIFY(ErrorOf([&] { rows.fields(u"big"_s); }));
    QCOMPARE(rows.fields(u"small"_s), Variant(int32_t(1)));
}

void TestStoreRecordset::fieldNamesAreMatchedIgnoringCase() {
    const auto connection = scratchConnection();
    StoreRecordset rows(connection->prepare(u"SELECT 7 AS FUserID, 8 AS facctid"));
    QCOMPARE(rows.fields(u"FUserID"_s), Variant(int32_t(7)));
    QCOMPARE(rows.fields(u"fuserid"_s), Variant(int32_t(7)));
    QCOMPARE(rows.fields(u"FUSERID"_s), Variant(int32_t(7)));
    QCOMPARE(rows.fields(u"FAcctID"_s), Variant(int16_t(8)));
}

void TestStoreRecordset::unknownFieldsAndReadsPastTheEndRaise() {
    const auto connection = scratchConnection();
    StoreRecordset rows(connection->prepare(u"SELECT 1 AS v"));
    const auto unknown = ErrorOf([&] { rows.fields(u"w"_s); });
    QVERIFY(unknown);
    QCOMPARE(unknown->number(), int(orb::ErrorNumber::InvalidProcedureCall));
    QVERIFY(unknown->description().contains(u"w"_s));

    rows.movenext();
    QVERIFY(rows.isEOF());
    for (const auto& read : std::initializer_list<std::function<void()>>{
             [&] { rows.fields(u"v"_s); }, [&] { rows.movenext(); }}) {
        const auto error = ErrorOf(read);
        QVERIFY(error);
        QCOMPARE(error->number(), 3021);
    }
}

void TestStoreRecordset::rowsComeInTheStatementsOrder() {
    const auto connection = scratchConnection();
    connection->execute(u"CREATE TABLE t (n INTEGER, s TEXT)");
    for (const int n : {3, 1, 2}) {
        connection->execute(u"INSERT INTO t VALUES ($1, $2)", {int64_t(n), QString(n, u'x')});
    }
    const auto rows = std::make_shared<StoreRecordset>(
        connection->prepare(u"SELECT s, n FROM t WHERE n > $1 ORDER BY n DESC", {int64_t(1)}));
    QCOMPARE(orb::test::ReadColumn(rows, u"s"_s), (QList<Variant>{u"xxx"_s, u"xx"_s}));
}

void TestStoreRecordset::anEmptyResultIsAtItsEndAtOnce() {
    const auto connection = scratchConnection();
    StoreRecordset rows(connection->prepare(u"SELECT 1 AS v WHERE 1 = 0"));
    QVERIFY(rows.isEOF());
}

void TestStoreRecordset::aStatementRunsAgainAfterReset() {
    const auto connection = scratchConnection();
    connection->execute(u"CREATE TABLE t (n INTEGER)");
    const auto insert = connection->prepare(u"INSERT INTO t VALUES ($1)");
    for (const int n : {4, 5}) {
        insert->bind(1, int64_t(n));
        QVERIFY(!insert->step());
        insert->reset();
    }
    const auto rows =
        std::make_shared<StoreRecordset>(connection->prepare(u"SELECT n FROM t ORDER BY n"));
    QCOMPARE(orb::test::ReadColumn(rows, u"n"_s), (QList<Variant>{int32_t(4), int32_t(5)}));
}

namespace {

// The numbers 1 to last, one per row, in both engines' SQL; the value at failAt (if any)
// cannot be computed, so the statement fails when it reaches that row.
QString numbersUpTo(int last, int failAt = 0) {
    const QString value =
        failAt == 0
            ? u"n"_s
            : u"CASE WHEN n < %1 THEN n ELSE abs(-9223372036854775807 + (%2 - n)) END"_s.arg(failAt)
                  .arg(failAt - 1);
    return u"WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < %1)"
           u" SELECT %2 AS v FROM g"_s.arg(last)
               .arg(value);
}

// A store's connection for lists, as the services open it: rows come a chunk at a time.
struct ListReader {
    orb::test::TemporaryStore store;
    std::shared_ptr<orb::store::Connection> writer = store.scratch();
    std::shared_ptr<orb::store::Connection> reader = orb::store::OpenConnection(
        store.location(), {.create = false, .queryOnly = true, .streamRows = true});
};

}  // namespace

// More rows than one chunk holds, several times over: none lost or repeated at the seams.
void TestStoreRecordset::aLongListComesWholeAndInOrder() {
    ListReader lists;
    const auto statement = lists.reader->prepare(numbersUpTo(65001));
    int64_t expected = 0;
    while (statement->step()) {
        QCOMPARE(statement->integer(0), ++expected);
    }
    QCOMPARE(expected, 65001);
}

void TestStoreRecordset::listsReadTogetherEachKeepTheirPlace() {
    ListReader lists;
    lists.writer->execute(u"CREATE TABLE t (n INTEGER)");
    lists.writer->execute(u"INSERT INTO t VALUES (1), (2)");
    const auto outer = lists.reader->prepare(numbersUpTo(45000));
    for (int64_t n = 1; n <= 30000; ++n) {
        QVERIFY(outer->step());
        QCOMPARE(outer->integer(0), n);
    }
    {
        const auto inner = lists.reader->prepare(u"SELECT n FROM t ORDER BY n");
        QVERIFY(inner->step());
        QCOMPARE(inner->integer(0), 1);
        // Dropped half-read while the outer list is still open.
    }
    const auto other = lists.reader->prepare(u"SELECT count(*) FROM t");
    QVERIFY(other->step());
    QCOMPARE(other->integer(0), 2);
    QVERIFY(!other->step());
    for (int64_t n = 30001; n <= 45000; ++n) {
        QVERIFY(outer->step());
        QCOMPARE(outer->integer(0), n);
    }
    QVERIFY(!outer->step());
}

// A caller that stops reading a list does not keep the store from changing, nor the
// connection from seeing the change.
void TestStoreRecordset::aListLeftHalfReadFreesTheConnection() {
    ListReader lists;
    lists.writer->execute(u"CREATE TABLE t (n INTEGER)");
    {
        const auto statement = lists.reader->prepare(numbersUpTo(45000));
        QVERIFY(statement->step());
    }
    lists.writer->execute(u"INSERT INTO t VALUES (7)");
    const auto after = lists.reader->prepare(u"SELECT n FROM t");
    QVERIFY(after->step());
    QCOMPARE(after->integer(0), 7);
    QVERIFY(!after->step());
}

void TestStoreRecordset::anErrorHalfWayThroughAListIsReported() {
    ListReader lists;
    const auto failing = lists.reader->prepare(numbersUpTo(45000, 30000));
    int64_t read = 0;
    const auto error = ErrorOf([&] {
        while (failing->step()) {
            QCOMPARE(failing->integer(0), ++read);
        }
    });
    QVERIFY(error);
    QVERIFY2(read < 30000, qPrintable(QString::number(read)));
    // The connection reads the next list as if nothing had happened.
    const auto next = lists.reader->prepare(numbersUpTo(25000));
    int64_t count = 0;
    while (next->step()) {
        ++count;
    }
    QCOMPARE(count, 25000);
}

// A list the server refuses (a table the role may not read) ends the read transaction it began,
// and the same connection lists again, as often as asked; so it does after a refusal while
// another list was open.
void TestStoreRecordset::aRefusedListLeavesTheConnectionListing() {
    if (orb::test::TestEngine() != orb::store::Engine::Postgres) {
        QSKIP("roles and their rights are the server's");
    }
    if (orb::test::Pooled()) {
        QSKIP("the pooler lets in the tests' own role only");
    }
    orb::test::TemporaryStore store;
    store.users();  // makes the tables
    const auto owner = store.inspect();
    owner->execute(
        u"DO $$ BEGIN CREATE ROLE orb_clerk LOGIN; EXCEPTION WHEN duplicate_object THEN NULL;"
        u" END $$");
    owner->execute(u"GRANT USAGE ON SCHEMA %1 TO orb_clerk"_s.arg(store.schema()));
    owner->execute(u"GRANT SELECT ON users TO orb_clerk"_s);
    QString asClerk = store.location();
    asClerk.replace(u"postgresql://orb@"_s, u"postgresql://orb_clerk@"_s);
    QVERIFY(asClerk != store.location());
    const auto reader = orb::store::OpenConnection(
        asClerk, {.create = false, .queryOnly = true, .streamRows = true});

    const auto refusedThenListed = [&] {
        const auto refused = reader->prepare(u"SELECT FUserID FROM grants");
        QVERIFY(ErrorOf([&] { refused->step(); }));
        const auto listed = reader->prepare(u"SELECT FName FROM users ORDER BY FUserID");
        QVERIFY(listed->step());
        QCOMPARE(listed->text(0), u"admin"_s);
        QVERIFY(!listed->step());
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        refusedThenListed();
    }
    const auto open = reader->prepare(numbersUpTo(45000));
    QVERIFY(open->step());
    refusedThenListed();
}

QTEST_GUILESS_MAIN(TestStoreRecordset)
#include "tst_store_recordset.moc"
