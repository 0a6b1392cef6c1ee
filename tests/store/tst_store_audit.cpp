// The audit trail on each engine: every change through the service leaves exactly one record,
// in the change's own transaction (a change whose record cannot be written is not made, a
// refused change leaves none), records name who did what from where, and the store refuses
// to change or delete them.

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <QTest>

#include "store/audit_trail.h"
#include "store_test_support.h"
#include "text/password_encoding.h"

using namespace Qt::Literals::StringLiterals;
using orb::Variant;
using orb::test::ErrorOf;
using orb::test::MakeNamedValues;
using orb::test::TemporaryStore;

namespace {

struct Record {
    QString time, operatorName, host, source, action, userName;
    int64_t operatorId = 0, userId = 0;
    QJsonObject details;
};

QList<Record> records(orb::store::Connection& connection) {
    QList<Record> result;
    const auto rows = connection.prepare(
        u"SELECT FTime, FOperatorID, FOperatorName, FHost, FSource, FAction, FUserID, FUserName,"
        u" FDetails FROM audit ORDER BY FAuditID");
    // Reads the audit table directly through a raw connection rather than through the service,
    // ordered by FAuditID; the tests treat that order as the order the changes were made and
    // compare actions by position.
    while (rows->step()) {
        // The initializer follows Record's member order (the six strings, then the two ids, then
        // details), so the column indexes jump: 0, 2, 3, 4, 5, 7, then 1 and 6, then 8. Reordering
        // the SELECT or the struct means changing these indexes with it. An FDetails value that is
        // not a JSON object parses to an empty QJsonObject, so missing details show up as empty
        // rather than as an error.
        result.append({rows->text(0), rows->text(2), rows->text(3), rows->text(4), rows->text(5),
                       rows->text(7), rows->integer(1), rows->integer(6),
                       QJsonDocument::fromJson(rows->text(8).toUtf8()).object()});
    }
    return result;
}

int16_t newUser(orb::store::cUser& users, const QString& name, const QString& password) {
    // The name goes in wrapped in single quotes as a literal, and the password goes in encoded;
    // the returned status is 0 on success, and 1 when the name is taken.
    orb::NamedValuesPtr values = MakeNamedValues(
        orb::test::NewUserFields(u"'"_s + name + u"'"_s, orb::EncodePassword(password)));
    return orb::CInt(users.NewUser(values));
}

int32_t idOf(orb::store::cUser& users, const QString& name) {
    int32_t none = 0;
    QString wanted = name;
    const auto rows = users.GetUsers(none, wanted);
    // An empty result gives 0, which later checks use to tell that no user has the name.
    return rows->isEOF() ? 0 : orb::CLng(rows->fields(u"FUserID"_s));
}

// A trigger of the test's own that makes writing the record of a change to `userName` fail.
void failRecordsOf(orb::store::Connection& connection, orb::store::Engine engine,
                   const QString& userName) {
    // The trigger matches only rows whose FUserName equals the given name, so changes to other
    // users are still recorded normally. RAISE(ABORT) aborts the insert into audit and, with it,
    // the statement that caused it.
    if (engine == orb::store::Engine::Sqlite) {
        connection.execute(
            u"CREATE TRIGGER test_fail BEFORE INSERT ON audit WHEN NEW.FUserName = '"_s + userName +
            u"' BEGIN SELECT RAISE(ABORT, 'injected'); END"_s);
        return;
    }
    // PostgreSQL triggers must call a function, so the plpgsql function is created before the
    // trigger that names it; RETURN NEW lets every other row through unchanged.
    connection.execute(
        u"CREATE FUNCTION test_fail() RETURNS trigger LANGUAGE plpgsql AS $$"
        u" BEGIN IF NEW.FUserName = '"_s +
        userName + u"' THEN RAISE EXCEPTION 'injected'; END IF; RETURN NEW; END $$"_s);
    connection.execute(
        u"CREATE TRIGGER test_fail BEFORE INSERT ON audit FOR EACH ROW"
        u" EXECUTE FUNCTION test_fail()");
}

}  // namespace

class TestStoreAudit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ORB_REQUIRE_TEST_ENGINE(); }
    // Each test sets the source that records carry in FSource, which the first test checks.
    // cleanup clears it so the value does not outlast this class's tests.
    void init() { orb::store::SetAuditSource(u"tst_store_audit"_s); }
    void cleanup() { orb::store::SetAuditSource({}); }

    void everyChangeLeavesOneRecordOfWhoWhatAndWhere() {
        TemporaryStore store;
        const auto users = store.users();
        // The one-second margin stops a record written in the same instant as this reading from
        // counting as earlier than the start.
        const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-1);
        QCOMPARE(newUser(*users, u"bob"_s, u"pw"_s), int16_t(0));
        const int32_t bob = idOf(*users, u"bob"_s);

        // FDescription is passed as a quoted literal; the record gives the new value unquoted (see
        // the check on trail[1]).
        orb::NamedValuesPtr change =
            MakeNamedValues({{u"FUserID"_s, bob},
                             {u"FDescription"_s, u"'出纳'"_s},
                             {u"FPassword"_s, orb::EncodePassword(u"new"_s)}});
        QCOMPARE(orb::CInt(users->UpdateUser(change)), int16_t(0));
        orb::NamedValuesPtr disable =
            MakeNamedValues({{u"FUserID"_s, bob}, {u"FForbidden"_s, int16_t(1)}});
        QCOMPARE(orb::CInt(users->UpdateUser(disable)), int16_t(0));
        // Mask 6 and then 2: the second save only drops bits, so trail[3] should hold only
        // additions and trail[4] only removals.
        for (const int32_t mask : {6, 2}) {
            orb::NamedValuesPtr grant = MakeNamedValues({{u"FUserID"_s, bob},
                                                         {u"FObjectID"_s, u"1"_s},
                                                         {u"FAccessMask"_s, mask},
                                                         {u"FAcctAuth"_s, int16_t(0)},
                                                         {u"FAcctID"_s, int16_t(0)}});
            QVERIFY(orb::CBool(users->SaveUserPurview(grant)));
        }
        int32_t id = bob;
        // The delete comes last, so every record is read back after bob is gone and must still
        // carry his id and name.
        QVERIFY(orb::CBool(users->DeleteUser(id)));

        const QList<Record> trail = records(*store.inspect());
        QStringList actions;
        for (const Record& record : trail) {
            actions << record.action;
            QCOMPARE(record.userId, bob);
            QCOMPARE(record.userName, u"bob"_s);  // also after the user is gone
            // Every record names operator 1, admin, because that is who the service acts for in
            // this store.
            QCOMPARE(record.operatorId, 1);
            QCOMPARE(record.operatorName, u"admin"_s);
            QCOMPARE(record.host, QSysInfo::machineHostName());
            QCOMPARE(record.source, u"tst_store_audit"_s);
            // ISODateWithMs yields Qt::UTC only for a stamp ending in Z, so a local time or a
            // numeric offset fails the check.
            const QDateTime time = QDateTime::fromString(record.time, Qt::ISODateWithMs);
            QVERIFY2(time.isValid() && time.timeSpec() == Qt::UTC, qPrintable(record.time));
            QVERIFY(time >= start && time <= QDateTime::currentDateTimeUtc());
        }
        QCOMPARE(actions, (QStringList{u"add-user"_s, u"change-user"_s, u"disable-user"_s,
                                       u"save-grant"_s, u"save-grant"_s, u"delete-user"_s}));
        // Creating a user records only that a password was set, never its value.
        QCOMPARE(trail[0].details[u"FPassword"_s].toString(), u"set"_s);
        // A change names the fields it changed, old and new; of the password only that.
        QCOMPARE(trail[1].details.keys(), (QStringList{u"FDescription"_s, u"FPassword"_s}));
        QCOMPARE(trail[1].details[u"FDescription"_s][u"new"_s].toString(), u"出纳"_s);
        QCOMPARE(trail[1].details[u"FPassword"_s].toString(), u"changed"_s);
        // Only the top-level detail values are searched for the encoded new password, which is
        // enough because a password change is recorded as the single string "changed".
        QVERIFY(!trail[1].details.toVariantMap().values().contains(orb::EncodePassword(u"new"_s)));
        QCOMPARE(trail[2].details[u"FForbidden"_s][u"old"_s].toInt(), 0);
        QCOMPARE(trail[2].details[u"FForbidden"_s][u"new"_s].toInt(), 1);
        // Grants: masks, and the entries each save gave and took, by name.
        QCOMPARE(trail[3].details[u"oldMask"_s].toInt(), 0);
        QCOMPARE(trail[3].details[u"newMask"_s].toInt(), 6);
        const QJsonArray given = trail[3].details[u"added"_s].toArray();
        QVERIFY(!given.isEmpty());
        QVERIFY(trail[3].details[u"removed"_s].toArray().isEmpty());
        QCOMPARE(trail[4].details[u"oldMask"_s].toInt(), 6);
        QVERIFY(trail[4].details[u"added"_s].toArray().isEmpty());
        for (const QJsonValue name : trail[4].details[u"removed"_s].toArray()) {
            QVERIFY(given.contains(name));
        }
    }

    void aRefusedChangeLeavesNoRecord() {
        TemporaryStore store;
        const auto users = store.users();
        QCOMPARE(newUser(*users, u"carol"_s, u"pw"_s), int16_t(0));
        // The count is taken after carol's own add-user record, so only the refused calls below
        // are measured.
        const qsizetype before = records(*store.inspect()).size();
        // CAROL differs from carol only in case, and it is still refused.
        QCOMPARE(newUser(*users, u"CAROL"_s, u"pw"_s), int16_t(1));  // the name is in use
        // FVersion 99 does not match the version stored for carol, so the update is refused as a
        // stale change.
        orb::NamedValuesPtr stale = MakeNamedValues({{u"FUserID"_s, idOf(*users, u"carol"_s)},
                                                     {u"FDescription"_s, u"'x'"_s},
                                                     {u"FVersion"_s, int32_t(99)}});
        QCOMPARE(orb::CInt(users->UpdateUser(stale)), int16_t(9));  // changed meanwhile
        int32_t nobody = 4242;
        QVERIFY(!orb::CBool(users->DeleteUser(nobody)));
        QCOMPARE(records(*store.inspect()).size(), before);
    }

    // The record is part of the change: when it cannot be written, the change is not made.
    void aChangeWhoseRecordFailsIsNotMade() {
        TemporaryStore store;
        const auto users = store.users();
        QCOMPARE(newUser(*users, u"dave"_s, u"pw"_s), int16_t(0));
        // The trigger is installed after dave's add-user record, so creating dave succeeds. The
        // snapshot is taken after the trigger, so the trigger itself is part of both snapshots
        // being compared.
        failRecordsOf(*store.inspect(), store.engine(), u"dave"_s);
        const QByteArray before = orb::test::StoreContents(store);
        int32_t dave = idOf(*users, u"dave"_s);
        QVERIFY(ErrorOf([&] { users->DeleteUser(dave); }));
        orb::NamedValuesPtr change =
            MakeNamedValues({{u"FUserID"_s, dave}, {u"FDescription"_s, u"'gone?'"_s}});
        QVERIFY(ErrorOf([&] { users->UpdateUser(change); }));
        // An unchanged store shows that neither the failed delete nor the failed update left any
        // row behind, in the audit table or anywhere else.
        QCOMPARE(orb::test::StoreContents(store), before);
        QVERIFY(idOf(*users, u"dave"_s) != 0);
    }

    // The trail as read: a person by the name the records give (a user deleted since) or, while
    // a user has the name as the store compares names, by that user's id; the operator is the
    // one the change was made for, not whoever this thread logged in.
    void readingFiltersByNameThenOrIdNowAndByTime() {
        TemporaryStore store;
        const auto users = store.users();
        QCOMPARE(newUser(*users, u"bob"_s, u"pw"_s), int16_t(0));
        QCOMPARE(newUser(*users, u"carol"_s, u"pw"_s), int16_t(0));
        const int32_t carol = idOf(*users, u"carol"_s);
        int32_t bob = idOf(*users, u"bob"_s);
        // Once bob is deleted, a filter on his name can match only through the names his records
        // carry.
        QVERIFY(orb::CBool(users->DeleteUser(bob)));
        // A store action names carol as the operator and carries no user, which is why its
        // expected line has two spaces: "backup  carol".
        orb::store::RecordStoreAction(store.location(), carol, u"backup"_s,
                                      QJsonObject{{u"to"_s, u"/tmp/x"_s}});

        const auto read = [&](const orb::store::AuditFilter& filter) {
            QStringList seen;
            // Records are read as the administrator, and each one is reduced to "action user
            // operator" so a whole case compares as one list.
            orb::store::ReadAuditRecords(store.location(), orb::kAdministratorId, filter,
                                         [&](const orb::store::AuditRecord& record) {
                                             seen << record.action + u' ' + record.userName + u' ' +
                                                         record.operatorName;
                                         });
            return seen;
        };
        // A lone high surrogate is not valid UTF-16, so no stored name can equal it; the case
        // expects an empty result and no error.
        const QString loneSurrogate(QChar(0xD800));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        using Name = std::optional<QString>;
        using Moment = std::optional<QDateTime>;
        // An unset optional leaves that field unfiltered, so filter({}) reads everything.
        const auto filter = [](Name user, Name op = {}, Moment since = {}, Moment until = {}) {
            orb::store::AuditFilter made;
            made.userName = std::move(user);
            made.operatorName = std::move(op);
            made.since = since;
            made.until = until;
            return made;
        };
        struct Case {
            const char* what;
            orb::store::AuditFilter filter;
            QStringList expected;
        };
        const QList<Case> cases{
            {"everything",
             filter({}),
             {u"add-user bob admin"_s, u"add-user carol admin"_s, u"delete-user bob admin"_s,
              u"backup  carol"_s}},
            {"a user deleted since, by the recorded name",
             filter(u"bob"_s),
             {u"add-user bob admin"_s, u"delete-user bob admin"_s}},
            {"a user by the store's key, through the id",
             filter(u"ＣＡＲＯＬ"_s),
             {u"add-user carol admin"_s}},
            {"an operator by the store's key", filter({}, u"Carol"_s), {u"backup  carol"_s}},
            {"both",
             filter(u"bob"_s, u"admin"_s),
             {u"add-user bob admin"_s, u"delete-user bob admin"_s}},
            {"nobody", filter(u"nobody"_s), {}},
            {"a name no store can hold", filter(loneSurrogate), {}},
            {"since a moment to come", filter({}, {}, now.addSecs(60)), {}},
            {"until a moment past", filter({}, {}, {}, now.addSecs(-3600)), {}},
            {"a span around now",
             filter(u"carol"_s, {}, now.addSecs(-3600), now.addSecs(60)),
             {u"add-user carol admin"_s}},
        };
        // Each case reports its own name and the lines it actually read when the comparison fails.
        for (const Case& c : cases) {
            QVERIFY2(
                read(c.filter) == c.expected,
                qPrintable(QString::fromLatin1(c.what) + u": "_s + read(c.filter).join(u", "_s)));
        }
    }

    void theStoreRefusesToChangeOrDeleteRecords() {
        TemporaryStore store;
        const auto users = store.users();
        QCOMPARE(newUser(*users, u"erin"_s, u"pw"_s), int16_t(0));
        const auto inspect = store.inspect();
        const QList<Record> before = records(*inspect);
        QVERIFY(!before.isEmpty());
        // UPDATE and DELETE are tried on both engines, but TRUNCATE only on PostgreSQL, since
        // SQLite has no TRUNCATE statement. Each attempt must raise an error.
        QStringList attempts{u"UPDATE audit SET FAction = 'nothing'"_s, u"DELETE FROM audit"_s};
        if (store.engine() == orb::store::Engine::Postgres) {
            attempts << u"TRUNCATE audit"_s;
        }
        for (const QString& attempt : attempts) {
            QVERIFY2(ErrorOf([&] { inspect->execute(attempt); }), qPrintable(attempt));
        }
        // Beyond the row count, the first record must still read add-user, so the UPDATE did not
        // quietly go through either.
        QCOMPARE(records(*inspect).size(), before.size());
        QCOMPARE(records(*inspect).first().action, u"add-user"_s);
    }
};

QTEST_GUILESS_MAIN(TestStoreAudit)
#include "tst_store_audit.moc"
