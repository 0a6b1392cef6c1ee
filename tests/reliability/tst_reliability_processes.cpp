// Eight workstations at once on one store, each a process of its own: every answer a process
// was given must be borne out by what the store holds at the end.

#include <QHash>
#include <QSet>
#include <QTest>

#include "reliability_support.h"
#include "store/user_name.h"
#include "store_test_support.h"

using namespace Qt::Literals::StringLiterals;
using orb::test::DriverProcess;
using orb::test::TemporaryStore;

namespace {

// The number of worker processes; the mix test also adds one shared user common-j for each of
// them.
constexpr int kWorkers = 8;
// How many operations each worker runs and reports in the mix test, one line each.
constexpr int kOperations = 150;

// One reported line of a worker: which worker, its running index, the kind of operation, its
// target, the value written, and the answer, plus the error's number and description when the
// answer is "error".
struct Operation {
    int worker = 0;
    int index = 0;
    QString kind;
    QString target;
    QString value;
    QString answer;  // "error" for an error
    int errorNumber = 0;
    QString errorDescription;
};

// Lines split on tabs must have 6 fields, or 8 when they report an error. An error line with only
// 6 fields, or any other count, gives nullopt and fails the test. On a non-error line, fields 7
// and 8 are ignored.
std::optional<Operation> parse(const QString& line) {
    const QStringList parts = line.split(u'\t');
    if (parts.size() != 6 && parts.size() != 8) {
        return std::nullopt;
    }
    Operation operation{parts.at(0).toInt(), parts.at(1).toInt(), parts.at(2), parts.at(3),
                        parts.at(4),         parts.at(5),         0,           {}};
    if (operation.answer == u"error"_s) {
        if (parts.size() != 8) {
            return std::nullopt;
        }
        operation.errorNumber = parts.at(6).toInt();
        operation.errorDescription = parts.at(7);
    }
    return operation;
}

// One user row as stored; fields holds the kSharedFields values as text.
struct UserRow {
    int64_t id = 0;
    QString name;
    QHash<QString, QString> fields;  // the fields the workers change, as text
};

// The two grant values that are checked: the access mask and the FAcctAuth flag.
struct GrantRow {
    int64_t mask = 0;
    int64_t acctAuth = 0;
};

// (user id, object, account set) as one key.
QString grantKey(int64_t user, const QString& object, const QString& acctId) {
    // For example, user 5, object "2" and account set "0" give "5/2/0".
    return u"%1/%2/%3"_s.arg(user).arg(object, acctId);
}

// In the same order as columns 3 to 8 of the query in usersByKey, which reads them by position.
const QStringList kSharedFields{u"FDescription"_s, u"FLastUpdatedTime"_s, u"FLastUpdatedUser"_s,
                                u"FSafeMode"_s,    u"FForbidden"_s,       u"FAcctAuth"_s};

// Keyed by FNameKey, not by the name as given, so lookups must use that form; for example, NameKey
// of an own user's name.
QHash<QString, UserRow> usersByKey(orb::store::Connection& connection) {
    QHash<QString, UserRow> users;
    const auto rows = connection.prepare(
        u"SELECT FUserID, FName, FNameKey, FDescription, FLastUpdatedTime, FLastUpdatedUser,"
        u" FSafeMode, FForbidden, FAcctAuth FROM users");
    while (rows->step()) {
        UserRow user{rows->integer(0), rows->text(1), {}};
        for (int i = 0; i < kSharedFields.size(); ++i) {
            user.fields.insert(kSharedFields.at(i), rows->text(3 + i));
        }
        users.insert(rows->text(2), user);
    }
    return users;
}

// Keyed as grantKey builds it, so expected and stored grants can be matched by text.
QHash<QString, GrantRow> grantsByKey(orb::store::Connection& connection) {
    QHash<QString, GrantRow> grants;
    const auto rows = connection.prepare(
        u"SELECT FUserID, FObjectID, FAcctID, FAccessMask, FAcctAuth FROM grants");
    while (rows->step()) {
        grants.insert(grantKey(rows->integer(0), rows->text(1), rows->text(2)),
                      GrantRow{rows->integer(3), rows->integer(4)});
    }
    return grants;
}

// What a kind of operation may answer, besides a clear error.
bool isExpectedAnswer(const Operation& operation) {
    // The answers each kind may give when it did not raise an error. A kind missing from the table
    // gets an empty set, so any answer it gives is counted as a problem.
    static const QHash<QString, QSet<QString>> expected{
        {u"add-own"_s, {u"0"_s}},
        {u"update-own"_s, {u"0"_s}},
        {u"delete-own"_s, {u"true"_s}},
        {u"grant-own"_s, {u"true"_s}},
        {u"update-shared"_s, {u"0"_s}},
        {u"grant-shared"_s, {u"true"_s}},
        // Another worker may hold the name: NameInUse (1) is the clear answer then.
        {u"add-pool"_s, {u"0"_s, u"1"_s}},
        {u"delete-pool"_s, {u"true"_s, u"false"_s, u"absent"_s}},
    };
    return expected.value(operation.kind).contains(operation.answer);
}

}  // namespace

class TestReliabilityProcesses : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ORB_REQUIRE_TEST_ENGINE(); }
    void workstationsAtOnceLoseNothingAndDuplicateNothing();
    void savesMadeFromWhatWasReadNeverUndoAnAcknowledgedChange();
};

// Eight workstations save over the same three users and their grants, each save made from
// the version just read. A save acknowledged is never undone: every acknowledged save
// advanced the version by one, and what is stored is what the save made from the version
// before the last wrote.
void TestReliabilityProcesses::savesMadeFromWhatWasReadNeverUndoAnAcknowledgedChange() {
    // The second test: versioned saves contend over three users and their object-2 grants.
    TemporaryStore store;
    QStringList ids;
    {
        const auto users = store.users();
        for (int j = 0; j < 3; ++j) {
            orb::NamedValuesPtr user = orb::test::MakeNamedValues(
                orb::test::NewUserFields(u"'contested-%1'"_s.arg(j), u"x"_s));
            QCOMPARE(orb::CInt(users->NewUser(user)), int16_t(0));
            int32_t byName = 0;
            QString name = u"contested-%1"_s.arg(j);
            ids << QString::number(orb::CLng(users->GetUsers(byName, name)->fields(u"FUserID"_s)));
        }
    }
    // How many rounds of saves each worker is asked to run.
    constexpr int kRounds = 40;
    // One deadline for every wait in the test, so the whole run is bounded at four minutes, not
    // four minutes per worker.
    QDeadlineTimer deadline(std::chrono::minutes(4));
    std::vector<std::unique_ptr<DriverProcess>> workers;
    for (int k = 0; k < kWorkers; ++k) {
        // Each driver is given the mode, the store, its worker number, the rounds and the
        // contested ids, separated by commas.
        workers.push_back(std::make_unique<DriverProcess>(
            QStringList{u"versioned"_s, store.location(), QString::number(k),
                        QString::number(kRounds), ids.join(u',')}));
    }
    for (const auto& worker : workers) {
        // Every worker must report ready, with its store open, before any is started.
        QVERIFY2(worker->waitForLine(u"ready"_s, deadline), qPrintable(worker->errors()));
    }
    for (const auto& worker : workers) {
        // Each gets "go" and then end of input, so all the workers start their saves at about the
        // same time.
        worker->write("go\n");
        worker->closeInput();
    }
    // kind/id -> how many saves were acknowledged, and what each wrote by the version it read.
    QHash<QString, int> acknowledged;
    // For each key, the value each acknowledged save wrote, by the version it read.
    QHash<QString, QHash<qint64, QString>> writtenFrom;
    int refused = 0;
    for (const auto& worker : workers) {
        QVERIFY2(worker->waitForEnd(deadline), "a worker did not finish in time");
        QVERIFY2(worker->endedNormally(), qPrintable(worker->errors()));
        // The first line is the ready line and is skipped. After it, the fields are kind, id,
        // version read, value written, answer, and for an error its number.
        for (const QString& line : worker->lines().mid(1)) {
            const QStringList parts = line.split(u'\t');
            QVERIFY2(parts.size() >= 5, qPrintable(line));
            const QString key = parts.at(0) + u'/' + parts.at(1);
            const QString& answer = parts.at(4);
            // Only one save can be acknowledged from any one version; a second from the same
            // version would have overwritten the first without seeing it.
            if (answer == u"0"_s || answer == u"saved"_s) {
                ++acknowledged[key];
                QVERIFY2(!writtenFrom[key].contains(parts.at(2).toLongLong()),
                         qPrintable(u"two saves acknowledged from one version: "_s + line));
                writtenFrom[key].insert(parts.at(2).toLongLong(), parts.at(3));
            } else if (answer == u"9"_s || answer == u"refused"_s) {
                ++refused;
            } else {
                // Only a store busy beyond its wait may answer otherwise; it changed nothing.
                QVERIFY2(answer == u"error"_s && parts.value(5) == u"3102"_s, qPrintable(line));
            }
        }
    }
    const auto inspect = store.inspect();
    for (const QString& id : ids) {
        const auto user = inspect->prepare(
            u"SELECT FVersion, FDescription FROM users WHERE FUserID = $1", {id.toLongLong()});
        QVERIFY(user->step());
        const QString key = u"user/"_s + id;
        // A user starts at version 1, and each acknowledged save adds one. For example, 12
        // acknowledged saves give FVersion 13, and the description must be what the save that read
        // version 12 wrote.
        QCOMPARE(user->integer(0), qint64(1 + acknowledged.value(key)));
        QCOMPARE(user->text(1), writtenFrom.value(key).value(user->integer(0) - 1));

        const auto grant = inspect->prepare(
            u"SELECT FVersion, FAccessMask FROM grants WHERE FUserID = $1 AND FObjectID = 2",
            {id.toLongLong()});
        QVERIFY(grant->step());
        const QString grantKey = u"grant/"_s + id;
        // The grant's version equals the number of acknowledged grant saves, and its mask must be
        // the value written from the version before. step() fails if the grant row does not exist.
        QCOMPARE(grant->integer(0), qint64(acknowledged.value(grantKey)));
        QCOMPARE(QString::number(grant->integer(1)),
                 writtenFrom.value(grantKey).value(grant->integer(0) - 1));
    }
    // Without a single refusal, no two saves met on one version, and the checks above would hold
    // trivially.
    QVERIFY2(refused > 0, "no two saves ever met: the test proved nothing");
    QCOMPARE(orb::test::ConsistencyProblems(*inspect), QStringList());
}

void TestReliabilityProcesses::workstationsAtOnceLoseNothingAndDuplicateNothing() {
    // The first test: eight workers mix adds, updates, deletes and grants on their own users,
    // shared users and pooled names.
    TemporaryStore store;
    {
        const auto users = store.users();
        // The shared users common-0 to common-7 are made before the workers start.
        for (int j = 0; j < kWorkers; ++j) {
            orb::NamedValuesPtr user = orb::test::MakeNamedValues(
                orb::test::NewUserFields(u"'common-%1'"_s.arg(j), u"x"_s));
            QCOMPARE(orb::CInt(users->NewUser(user)), int16_t(0));
        }
    }
    // The starting values, used for every shared field that no acknowledged update changed.
    const QHash<QString, UserRow> initial = usersByKey(*store.inspect());

    QDeadlineTimer deadline(std::chrono::minutes(4));
    std::vector<std::unique_ptr<DriverProcess>> workers;
    for (int k = 0; k < kWorkers; ++k) {
        workers.push_back(std::make_unique<DriverProcess>(
            QStringList{u"mix"_s, store.location(), QString::number(k), QString::number(kWorkers),
                        QString::number(kOperations)}));
    }
    // Every process has its store open before any starts: they run at once.
    for (const auto& worker : workers) {
        QVERIFY2(worker->waitForLine(u"ready"_s, deadline), qPrintable(worker->errors()));
    }
    for (const auto& worker : workers) {
        worker->write("go\n");
        worker->closeInput();
    }
    QList<Operation> operations;
    for (const auto& worker : workers) {
        QVERIFY2(worker->waitForEnd(deadline), "a worker did not finish in time");
        QVERIFY2(worker->endedNormally(), qPrintable(worker->errors()));
        for (const QString& line : worker->lines().mid(1)) {
            const auto operation = parse(line);
            QVERIFY2(operation, qPrintable(line));
            operations.append(*operation);
        }
    }
    // Every worker must have reported every one of its operations; a line that could not be parsed
    // has already failed the test.
    QCOMPARE(operations.size(), kWorkers * kOperations);

    QStringList problems;
    int errors = 0;
    int refusals = 0;
    // Expected final state, from the answers alone. Each worker's lines are in its own order.
    QHash<QString, QString> ownDescription;              // live own user -> description
    QHash<QString, QHash<QString, GrantRow>> ownGrants;  // own user -> object -> grant
    QHash<QString, QString> sharedValue;                 // "common-j/field" -> value
    QHash<QString, GrantRow> sharedGrants;               // "common-j/object/acct" -> grant
    QHash<QString, int> poolBalance;                     // key -> adds - deletes
    QHash<QString, QSet<QString>> poolSpellings;         // key -> names added
    for (const Operation& operation : operations) {
        // An error must have a number from 3100 to 3199 and a description that contains the
        // store's location. Otherwise it is reported as unclear.
        if (operation.answer == u"error"_s) {
            ++errors;
            // A refusal must say what happened and where.
            if (operation.errorNumber < 3100 || operation.errorNumber > 3199 ||
                !operation.errorDescription.contains(store.location())) {
                problems.append(u"unclear error for %1 %2: %3 %4"_s.arg(
                    operation.kind, operation.target, QString::number(operation.errorNumber),
                    operation.errorDescription));
            }
            continue;
        }
        if (!isExpectedAnswer(operation)) {
            problems.append(u"%1 of %2 was answered %3"_s.arg(operation.kind, operation.target,
                                                              operation.answer));
            continue;
        }
        // For grants the value is object/account/mask/acctAuth; own grants use the object, mask
        // and flag only, and are checked under account "0".
        const auto slash = operation.value.split(u'/');
        if (operation.kind == u"add-own"_s) {
            // According to the expected state built here, a newly added own user has an empty
            // description and no grants.
            ownDescription.insert(operation.target, QString());
            ownGrants.insert(operation.target, {});
        } else if (operation.kind == u"update-own"_s) {
            ownDescription.insert(operation.target, operation.value);
        } else if (operation.kind == u"delete-own"_s) {
            ownDescription.remove(operation.target);
            ownGrants.remove(operation.target);
        } else if (operation.kind == u"grant-own"_s) {
            ownGrants[operation.target].insert(
                slash.at(0), GrantRow{slash.at(2).toLongLong(), slash.at(3).toLongLong()});
        } else if (operation.kind == u"update-shared"_s) {
            // The value is field=value; for example, "FDescription=x" on common-3 sets the
            // expected value of "common-3/FDescription" to x.
            const qsizetype equals = operation.value.indexOf(u'=');
            sharedValue.insert(operation.target + u'/' + operation.value.left(equals),
                               operation.value.mid(equals + 1));
        } else if (operation.kind == u"grant-shared"_s) {
            sharedGrants.insert(operation.target + u'/' + slash.at(0) + u'/' + slash.at(1),
                                GrantRow{slash.at(2).toLongLong(), slash.at(3).toLongLong()});
        } else if (operation.kind == u"add-pool"_s) {
            // Answer "1" means NameInUse: the add changed nothing and is only counted.
            if (operation.answer == u"0"_s) {
                ++poolBalance[operation.target];
                poolSpellings[operation.target].insert(operation.value);
            } else {
                ++refusals;
            }
        } else if (operation.kind == u"delete-pool"_s && operation.answer == u"true"_s) {
            --poolBalance[operation.target];
        }
    }

    const auto inspect = store.inspect();
    const QHash<QString, UserRow> users = usersByKey(*inspect);
    const QHash<QString, GrantRow> grants = grantsByKey(*inspect);
    QSet<QString> grantsAccountedFor;
    // Marks the key as accounted for even when it is missing, then checks that it exists and that
    // both the mask and the flag match; the message reports the mask only.
    const auto checkGrant = [&](const QString& key, const GrantRow& expected) {
        grantsAccountedFor.insert(key);
        if (!grants.contains(key)) {
            problems.append(u"grant %1 is missing"_s.arg(key));
        } else if (grants.value(key).mask != expected.mask ||
                   grants.value(key).acctAuth != expected.acctAuth) {
            problems.append(u"grant %1 has mask %2, expected %3"_s.arg(key)
                                .arg(grants.value(key).mask)
                                .arg(expected.mask));
        }
    };

    // Own users: exactly the live ones, each with its last description and grants.
    for (auto it = users.begin(); it != users.end(); ++it) {
        // Own users are those whose name key starts with 'w'. One that is stored but not live by
        // the answers means a lost delete or an add nobody acknowledged.
        if (it.key().startsWith(u'w') && !ownDescription.contains(it.value().name)) {
            problems.append(u"%1 exists but was deleted or never added"_s.arg(it.value().name));
        }
    }
    for (auto it = ownDescription.begin(); it != ownDescription.end(); ++it) {
        // A default UserRow has id 0, which means the lookup found no row.
        const UserRow user = users.value(orb::store::NameKey(it.key()));
        if (user.id == 0) {
            problems.append(u"%1 was added but is missing"_s.arg(it.key()));
            continue;
        }
        if (user.fields.value(u"FDescription"_s) != it.value()) {
            problems.append(u"%1 has the description '%2', expected '%3'"_s.arg(
                it.key(), user.fields.value(u"FDescription"_s), it.value()));
        }
        const auto& expected = ownGrants.value(it.key());
        for (auto grant = expected.begin(); grant != expected.end(); ++grant) {
            checkGrant(grantKey(user.id, grant.key(), u"0"_s), grant.value());
        }
    }
    // Shared users: every field holds its owner's last value; every grant its last save.
    for (int j = 0; j < kWorkers; ++j) {
        const QString name = u"common-%1"_s.arg(j);
        const UserRow user = users.value(name);
        for (const QString& field : kSharedFields) {
            // The last acknowledged value for the field, or the starting value if no update
            // touched it.
            const QString expected =
                sharedValue.value(name + u'/' + field, initial.value(name).fields.value(field));
            if (user.fields.value(field) != expected) {
                problems.append(u"%1.%2 is '%3', expected '%4' (a lost update)"_s.arg(
                    name, field, user.fields.value(field), expected));
            }
        }
    }
    for (auto it = sharedGrants.begin(); it != sharedGrants.end(); ++it) {
        const QStringList parts = it.key().split(u'/');
        checkGrant(grantKey(users.value(parts.at(0)).id, parts.at(1), parts.at(2)), it.value());
    }
    // A stored grant that no check accounted for was never saved by a live user, or it outlived
    // the user it belonged to.
    for (auto it = grants.begin(); it != grants.end(); ++it) {
        if (!grantsAccountedFor.contains(it.key())) {
            problems.append(u"grant %1 was never saved by anybody still there"_s.arg(it.key()));
        }
        // Mask and flag are written together or not at all.
        if (it.value().acctAuth != it.value().mask % 2) {
            problems.append(u"grant %1 is half written"_s.arg(it.key()));
        }
    }
    // Pooled names: never two at once, and each add or delete that answered success happened.
    for (int r = 0; r < 6; ++r) {
        const QString key = u"pool-%1"_s.arg(r);
        const int balance = poolBalance.value(key);
        const bool present = users.contains(key);
        if (balance != (present ? 1 : 0)) {
            problems.append(u"%1: %2 more adds than deletes succeeded, yet it is %3"_s.arg(
                key, QString::number(balance), present ? u"there"_s : u"absent"_s));
        }
        // The stored spelling must be one that some successful add actually used.
        if (present && !poolSpellings.value(key).contains(users.value(key).name)) {
            problems.append(
                u"%1 is stored as '%2', which nobody added"_s.arg(key, users.value(key).name));
        }
    }
    // The audit trail: every change that answered success and changed something has exactly
    // one record of its kind, and nothing else has one (the shared users were added before the
    // workers ran). A save that set a value the row already had changed nothing and has none:
    // a flag set to what it was, the last-update fields (not recorded), a grant of mask 0.
    const QHash<QString, QString> actionOf{
        {u"add-own"_s, u"add-user"_s},       {u"add-pool"_s, u"add-user"_s},
        {u"update-own"_s, u"change-user"_s}, {u"update-shared"_s, u"change-user"_s},
        {u"delete-own"_s, u"delete-user"_s}, {u"delete-pool"_s, u"delete-user"_s},
        {u"grant-own"_s, u"save-grant"_s},   {u"grant-shared"_s, u"save-grant"_s}};
    // Decides which successes must have left a record. Among shared updates only FDescription
    // counts, and grant saves with index 0 may change nothing; every other success counts.
    const auto alwaysChanges = [](const Operation& operation) {
        if (operation.kind == u"update-shared"_s) {
            return operation.value.startsWith(u"FDescription="_s);
        }
        if (operation.kind.startsWith(u"grant-"_s)) {
            return operation.index != 0;
        }
        return true;
    };
    // Both bounds start with one add-user for each shared user created before the workers ran.
    QHash<QString, int> fewestRecords{{u"add-user"_s, kWorkers}};
    QHash<QString, int> mostRecords{{u"add-user"_s, kWorkers}};
    // Every success raises the upper bound for its action, and only a sure change raises the lower
    // bound. The count of audit records must fall between the two.
    for (const Operation& operation : operations) {
        if (operation.answer == u"0"_s || operation.answer == u"true"_s) {
            const QString action = actionOf.value(operation.kind);
            ++mostRecords[action];
            if (alwaysChanges(operation)) {
                ++fewestRecords[action];
            }
        }
    }
    QHash<QString, int> records;
    const auto audit = inspect->prepare(u"SELECT FAction FROM audit");
    while (audit->step()) {
        QString action = audit->text(0);
        // Disabling or enabling comes from an update that changed the flag, so it is counted as
        // change-user.
        if (action == u"disable-user"_s || action == u"enable-user"_s) {
            action = u"change-user"_s;  // an update that changed the disabled flag
        }
        ++records[action];
    }
    // The union of keys checks actions that have records but no successes as well as successes
    // with no records; keys in both are checked twice.
    for (const QString& action : (records.keys() + mostRecords.keys())) {
        const int count = records.value(action);
        if (count < fewestRecords.value(action) || count > mostRecords.value(action)) {
            problems.append(u"%1: %2 audit records for %3 to %4 changes"_s.arg(action)
                                .arg(count)
                                .arg(fewestRecords.value(action))
                                .arg(mostRecords.value(action)));
        }
    }
    // Collapses the repeated messages that keys found in both lists produce.
    problems.removeDuplicates();
    problems += orb::test::ConsistencyProblems(*inspect);

    // Reports the run's counts whether or not it passes, so contention and refusals are visible in
    // the log.
    qInfo("%s: %d processes, %d operations, %d refused as a name in use, %d errors, %d problems",
          qPrintable(orb::test::EngineName(store.engine())), kWorkers, int(operations.size()),
          refusals, errors, int(problems.size()));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

QTEST_GUILESS_MAIN(TestReliabilityProcesses)
#include "tst_reliability_processes.moc"
