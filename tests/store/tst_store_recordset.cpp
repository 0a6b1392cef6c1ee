#include <QTest>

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

QTEST_GUILESS_MAIN(TestStoreRecordset)
#include "tst_store_recordset.moc"
