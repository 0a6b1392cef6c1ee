// Who may change what, asked of the user service directly, as any program that loads it (or a
// server in front of it) can: each kind of operator against each rule, on each engine. The
// service decides, in the change's own transaction; a refusal names its rule, changes nothing
// and leaves no record; and what GetOperatorRights answers is what the changes then do.

#include <QTest>

#include "component/operator_rights.h"
#include "store/store_codes.h"
#include "store_test_support.h"
#include "text/password_encoding.h"

using namespace Qt::Literals::StringLiterals;
using orb::Variant;
using orb::test::MakeNamedValues;

namespace {

// The sentences the service refuses with (the details after "：" vary).
const QString kUnknown = u"操作员不是现有的用户"_s;
const QString kDisabled = u"操作员已被停用"_s;
const QString kNoManage = u"操作员没有“用户维护”权限"_s;
const QString kNoAuthorize = u"操作员没有“用户授权”权限"_s;
const QString kOnlyAdministrator = u"只有系统管理员本人可以更改系统管理员"_s;
const QString kMoreRights = u"操作员没有该用户拥有的全部用户权限，不能更改或删除该用户"_s;
const QString kHimself = u"当前用户不可删除。"_s;
const QString kAdministrator = u"系统管理员不可删除"_s;

// The operators, in the order of each rule's row of answers below.
const QStringList kOperators{u"administrator"_s, u"manager"_s, u"authorizer"_s, u"both"_s,
                             u"disabled"_s,      u"deleted"_s, u"unknown"_s,    u"elsewhere"_s};

// Bits of object 1: 16 user management, 128 maintain users, 256 authorize users, 1 the first
// entry that is not about users.
constexpr int32_t kManage = 128;
constexpr int32_t kAuthorize = 256;
constexpr int32_t kUserManagement = 16;

int32_t idOf(orb::store::cUser& users, const QString& name) {
    int32_t none = 0;
    QString wanted = name;
    const auto rows = users.GetUsers(none, wanted);
    return rows->isEOF() ? 0 : orb::CLng(rows->fields(u"FUserID"_s));
}

Variant saveGrant(orb::store::cUser& users, int32_t userId, int32_t objectId, int32_t mask,
                  int16_t ledger = 0) {
    orb::NamedValuesPtr values = MakeNamedValues({{u"FUserID"_s, userId},
                                                  {u"FObjectID"_s, QString::number(objectId)},
                                                  {u"FAccessMask"_s, mask},
                                                  {u"FAcctAuth"_s, int16_t(0)},
                                                  {u"FAcctID"_s, ledger}});
    return users.SaveUserPurview(values);
}

int32_t storedMask(orb::store::Connection& connection, int32_t userId, int32_t objectId) {
    const auto row = connection.prepare(
        u"SELECT FAccessMask FROM grants WHERE FUserID = $1 AND FObjectID = $2 AND FAcctID = 0",
        {int64_t(userId), int64_t(objectId)});
    return row->step() ? int32_t(row->integer(0)) : 0;
}

int64_t auditCount(orb::store::Connection& connection) {
    const auto row = connection.prepare(u"SELECT count(*) FROM audit");
    return row->step() ? row->integer(0) : -1;
}

int64_t lastAuditOperator(orb::store::Connection& connection) {
    const auto row =
        connection.prepare(u"SELECT FOperatorID FROM audit ORDER BY FAuditID DESC LIMIT 1");
    return row->step() ? row->integer(0) : -1;
}

// A store with one user of each kind, made by the administrator: the operators, an ordinary
// clerk and a boss who holds every right over users.
struct Cast {
    orb::test::TemporaryStore store;
    QHash<QString, int32_t> ids;

    Cast() {
        const auto admin = store.users();
        const auto add = [&](const QString& name) {
            orb::NamedValuesPtr values = MakeNamedValues(
                orb::test::NewUserFields(u"'"_s + name + u"'"_s, orb::EncodePassword(u"pw"_s)));
            QCOMPARE(orb::CInt(admin->NewUser(values)), int16_t(0));
            ids.insert(name, idOf(*admin, name));
        };
        for (const QString& name : {u"manager"_s, u"authorizer"_s, u"both"_s, u"disabled"_s,
                                    u"deleted"_s, u"elsewhere"_s, u"clerk"_s, u"boss"_s}) {
            add(name);
        }
        const int32_t every = kManage + kAuthorize + kUserManagement;
        saveGrant(*admin, ids[u"manager"_s], 1, kManage);
        saveGrant(*admin, ids[u"authorizer"_s], 1, kAuthorize + kUserManagement);
        for (const QString& name : {u"both"_s, u"disabled"_s, u"deleted"_s, u"boss"_s}) {
            saveGrant(*admin, ids[name], 1, every);
        }
        // Every right over users, but for account set 3: none over users.
        saveGrant(*admin, ids[u"elsewhere"_s], 1, every, 3);
        orb::NamedValuesPtr disable =
            MakeNamedValues({{u"FUserID"_s, ids[u"disabled"_s]}, {u"FForbidden"_s, int16_t(1)}});
        QCOMPARE(orb::CInt(admin->UpdateUser(disable)), int16_t(0));
        int32_t deleted = ids[u"deleted"_s];
        QVERIFY(orb::CBool(admin->DeleteUser(deleted)));
        // A failed password check each for the boss and the administrator, for an unlock to end.
        orb::NamedValuesPtr password =
            MakeNamedValues({{u"FUserID"_s, orb::kAdministratorId},
                             {u"FPassword"_s, orb::EncodePassword(u"pw"_s)}});
        QCOMPARE(orb::CInt(admin->UpdateUser(password)), int16_t(0));
        for (QString name : {u"boss"_s, u"admin"_s}) {
            QString wrong = orb::EncodePassword(u"wrong"_s);
            QVERIFY(!orb::CBool(admin->VerifyPassword(name, wrong)));
        }
        ids.insert(u"administrator"_s, orb::kAdministratorId);
        ids.insert(u"unknown"_s, 99999);
    }

    // The user service acting for the operator of that name.
    std::shared_ptr<orb::store::cUser> actingAs(const QString& name) const {
        return store.users(ids.value(name));
    }
};

// A change asked of the service for the operator; throws what the service raises.
using Change = std::function<void(orb::store::cUser&, const Cast&, int32_t operatorId)>;

void expectSaved(const Variant& answer) {
    if (answer.type() == orb::VariantType::Boolean) {
        QVERIFY(orb::CBool(answer));
    } else {
        QCOMPARE(orb::CInt(answer), int16_t(0));
    }
}

Change update(const QString& target, const QString& field, const Variant& value) {
    return [=](orb::store::cUser& users, const Cast& cast, int32_t) {
        orb::NamedValuesPtr values =
            MakeNamedValues({{u"FUserID"_s, cast.ids.value(target)}, {field, value}});
        expectSaved(users.UpdateUser(values));
    };
}

Change deleteUser(const QString& target) {
    return [=](orb::store::cUser& users, const Cast& cast, int32_t operatorId) {
        int32_t id = target.isEmpty() ? operatorId : cast.ids.value(target);
        expectSaved(users.DeleteUser(id));
    };
}

}  // namespace

Q_DECLARE_METATYPE(Change)

class TestStoreOperatorRules : public QObject {
    Q_OBJECT

private:
    // One rule: the change, what the rights answer predicts it by (empty: nothing), and each
    // operator's outcome in the order of kOperators, an empty text where the change is made.
    static void addRule(const char* name, const Change& change, const QString& predictedBy,
                        const QStringList& outcomes) {
        QCOMPARE(outcomes.size(), kOperators.size());
        for (qsizetype i = 0; i < kOperators.size(); ++i) {
            QTest::addRow("%s, %s", name, qPrintable(kOperators[i]))
                << kOperators[i] << change << predictedBy << outcomes[i];
        }
    }

private slots:
    void initTestCase() { ORB_REQUIRE_TEST_ENGINE(); }

    void everyRuleForEveryOperator_data() {
        QTest::addColumn<QString>("operatorName");
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("predictedBy");  // manage, authorize, change:NAME
        QTest::addColumn<QString>("refusal");      // empty: made

        const QStringList onlyManagers{QString(), QString(), kNoManage, QString(),
                                       kDisabled, kUnknown,  kUnknown,  kNoManage};
        addRule(
            "add a user",
            [](orb::store::cUser& users, const Cast&, int32_t) {
                orb::NamedValuesPtr values = MakeNamedValues(
                    orb::test::NewUserFields(u"'newbie'"_s, orb::EncodePassword(u"pw"_s)));
                expectSaved(users.NewUser(values));
            },
            u"manage"_s, onlyManagers);
        addRule("describe a user", update(u"clerk"_s, u"FDescription"_s, u"'x'"_s), u"manage"_s,
                onlyManagers);
        addRule("disable a user", update(u"clerk"_s, u"FForbidden"_s, int16_t(1)), u"manage"_s,
                onlyManagers);
        addRule("delete a user", deleteUser(u"clerk"_s), u"manage"_s, onlyManagers);
        addRule("reset an ordinary password",
                update(u"clerk"_s, u"FPassword"_s, orb::EncodePassword(u"new"_s)),
                u"change:clerk"_s, onlyManagers);
        // A manager stays below the users he manages: every change of a user who holds a
        // right over users the operator lacks is refused, and only the administrator acts on
        // the administrator.
        const QStringList onlyAboveTheTarget{QString(), kMoreRights, kNoManage, QString(),
                                             kDisabled, kUnknown,    kUnknown,  kNoManage};
        const QStringList onlyTheAdministrator{QString(),          kOnlyAdministrator, kNoManage,
                                               kOnlyAdministrator, kDisabled,          kUnknown,
                                               kUnknown,           kNoManage};
        addRule("describe a user with every right", update(u"boss"_s, u"FDescription"_s, u"'x'"_s),
                u"change:boss"_s, onlyAboveTheTarget);
        addRule("disable a user with every right", update(u"boss"_s, u"FForbidden"_s, int16_t(1)),
                u"change:boss"_s, onlyAboveTheTarget);
        addRule("unlock a user with every right", update(u"boss"_s, u"FUnlock"_s, int16_t(1)),
                u"change:boss"_s, onlyAboveTheTarget);
        addRule("delete a user with every right", deleteUser(u"boss"_s), u"change:boss"_s,
                onlyAboveTheTarget);
        addRule("delete an authorizer", deleteUser(u"authorizer"_s), u"change:authorizer"_s,
                onlyAboveTheTarget);
        addRule("describe the administrator",
                update(u"administrator"_s, u"FDescription"_s, u"'x'"_s), u"change:administrator"_s,
                onlyTheAdministrator);
        addRule("unlock the administrator", update(u"administrator"_s, u"FUnlock"_s, int16_t(1)),
                u"change:administrator"_s, onlyTheAdministrator);
        addRule("reset the password of a user with every right",
                update(u"boss"_s, u"FPassword"_s, orb::EncodePassword(u"new"_s)), u"change:boss"_s,
                onlyAboveTheTarget);
        addRule("change the login method of a user with every right",
                update(u"boss"_s, u"FSafeMode"_s, int32_t(1)), u"change:boss"_s,
                onlyAboveTheTarget);
        addRule("reset the administrator's password",
                update(u"administrator"_s, u"FPassword"_s, orb::EncodePassword(u"new"_s)),
                u"change:administrator"_s, onlyTheAdministrator);
        addRule("delete himself", deleteUser(QString()), QString(),
                {kAdministrator, kHimself, kNoManage, kHimself, kDisabled, kUnknown, kUnknown,
                 kNoManage});
        addRule("delete the administrator", deleteUser(u"administrator"_s), QString(),
                {kAdministrator, kAdministrator, kNoManage, kAdministrator, kDisabled, kUnknown,
                 kUnknown, kNoManage});
        addRule("grant on another object",
                [](orb::store::cUser& users, const Cast& cast, int32_t) {
                    expectSaved(saveGrant(users, cast.ids.value(u"clerk"_s), 2, 4));
                },
                u"authorize"_s,
                {QString(), kNoAuthorize, QString(), QString(), kDisabled, kUnknown, kUnknown,
                 kNoAuthorize});
    }

    void everyRuleForEveryOperator() {
        QFETCH(QString, operatorName);
        QFETCH(Change, change);
        QFETCH(QString, predictedBy);
        QFETCH(QString, refusal);
        const Cast cast;
        const int32_t operatorId = cast.ids.value(operatorName);
        const auto users = cast.actingAs(operatorName);

        // What the service answers beforehand is what the change then does.
        if (!predictedBy.isEmpty()) {
            int32_t target = predictedBy.startsWith(u"change:"_s)
                                 ? cast.ids.value(predictedBy.section(u':', 1))
                                 : 0;
            const orb::OperatorRights rights =
                orb::ReadOperatorRights(users->GetOperatorRights(target));
            const bool allowed = predictedBy == u"manage"_s      ? rights.manageUsers
                                 : predictedBy == u"authorize"_s ? rights.authorizeUsers
                                                                 : rights.changeUser;
            const QString why = predictedBy == u"manage"_s      ? rights.manageRefusal
                                : predictedBy == u"authorize"_s ? rights.authorizeRefusal
                                                                : rights.changeUserRefusal;
            QCOMPARE(allowed, refusal.isEmpty());
            QVERIFY2(refusal.isEmpty() ? why.isEmpty() : why.startsWith(refusal), qPrintable(why));
        }

        const auto inspect = cast.store.inspect();
        const int64_t recordsBefore = auditCount(*inspect);
        const QByteArray before = orb::test::StoreContents(cast.store);
        const auto error = orb::test::ErrorOf([&] { change(*users, cast, operatorId); });
        if (refusal.isEmpty()) {
            QVERIFY2(!error, qPrintable(error ? error->description() : QString()));
            QVERIFY(auditCount(*inspect) > recordsBefore);
            QCOMPARE(lastAuditOperator(*inspect), int64_t(operatorId));
            return;
        }
        QVERIFY2(error, "the change was made");
        QCOMPARE(error->number(), int(orb::store::StoreError::NotPermitted));
        QVERIFY2(error->description().startsWith(refusal), qPrintable(error->description()));
        QCOMPARE(orb::test::StoreContents(cast.store), before);
    }

    // Saves by anyone but the administrator keep the user-management entries of object 1 as
    // stored, whatever mask arrives: an authorizer cannot make himself, or anybody, a manager,
    // nor take the rights over users from one.
    void grantSavesKeepTheUserManagementEntries_data() {
        QTest::addColumn<QString>("operatorName");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int32_t>("requested");
        QTest::addColumn<int32_t>("stored");
        const int32_t every = kManage + kAuthorize + kUserManagement;
        QTest::newRow("administrator gives a clerk the rights over users")
            << u"administrator"_s << u"clerk"_s << every + 1 << every + 1;
        QTest::newRow("authorizer gives a clerk the rights over users")
            << u"authorizer"_s << u"clerk"_s << every + 1 << 1;
        QTest::newRow("authorizer makes himself a manager")
            << u"authorizer"_s << u"authorizer"_s << every << kAuthorize + kUserManagement;
        QTest::newRow("both gives a clerk the rights over users")
            << u"both"_s << u"clerk"_s << every + 1 << 1;
        QTest::newRow("administrator takes the rights over users from the boss")
            << u"administrator"_s << u"boss"_s << 1 << 1;
        QTest::newRow("authorizer takes the rights over users from the boss")
            << u"authorizer"_s << u"boss"_s << 1 << every + 1;
    }

    void grantSavesKeepTheUserManagementEntries() {
        QFETCH(QString, operatorName);
        QFETCH(QString, target);
        QFETCH(int32_t, requested);
        QFETCH(int32_t, stored);
        const Cast cast;
        const auto users = cast.actingAs(operatorName);
        int32_t noTarget = 0;
        const bool shown =
            orb::ReadOperatorRights(users->GetOperatorRights(noTarget)).changesUserRightsEntries;
        QCOMPARE(shown, operatorName == u"administrator"_s);
        const auto inspect = cast.store.inspect();
        const int32_t targetId = cast.ids.value(target);
        const int32_t old = storedMask(*inspect, targetId, 1);
        const int64_t recordsBefore = auditCount(*inspect);
        QVERIFY(orb::CBool(saveGrant(*users, targetId, 1, requested)));
        QCOMPARE(storedMask(*inspect, targetId, 1), stored);
        // The trail records what was saved, not what was asked; a save that kept everything
        // changed nothing and leaves no record.
        QCOMPARE(auditCount(*inspect), recordsBefore + (stored != old ? 1 : 0));
        if (stored != old) {
            const auto last =
                inspect->prepare(u"SELECT FDetails FROM audit ORDER BY FAuditID DESC LIMIT 1");
            QVERIFY(last->step());
            QVERIFY2(last->text(0).contains(u"\"newMask\":%1"_s.arg(stored)),
                     qPrintable(last->text(0)));
        }
        // The rights over users follow what is stored.
        if (target == operatorName) {
            QVERIFY(!orb::ReadOperatorRights(users->GetOperatorRights(noTarget)).manageUsers);
        }
    }
};

QTEST_GUILESS_MAIN(TestStoreOperatorRules)
#include "tst_store_operator_rules.moc"
