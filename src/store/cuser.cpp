#include "store/cuser.h"

#include <algorithm>
#include <limits>

#include <QJsonArray>

#include "automation/runtime_error.h"
#include "store/audit_trail.h"
#include "store/login_throttle.h"
#include "store/operator_check.h"
#include "store/store_recordset.h"
#include "store/store_sql.h"
#include "store/user_input.h"
#include "store/user_name.h"
#include "text/password_encoding.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::store {

namespace {

// Above every id: an open end of a window of the list.
constexpr int64_t kPastEveryId = int64_t(std::numeric_limits<int32_t>::max()) + 1;

// The first column of the one row a query answers; 0 for none.
int64_t firstNumber(Connection& connection, QStringView sql,
                    std::initializer_list<SqlValue> values = {}) {
    const auto row = connection.prepare(sql, values);
    return row->step() ? row->integer(0) : 0;
}

Variant answer(SaveResult result) { return Variant(static_cast<int16_t>(result)); }

const NamedValues& argument(const NamedValuesPtr& values) {
    if (!values) {
        throw AutomationError(ErrorNumber::ObjectNotSet);
    }
    return *values;
}

// Refuses a name that looks like a stored one, naming that user.
void refuseLookAlike(Connection& connection, const QString& name, const QString& skeleton) {
    const auto similar = connection.prepare(sql::kFindNameSkeleton, {skeleton});
    if (similar->step()) {
        throw StoreFailure(
            StoreError::NameTooSimilar,
            u"用户名称与已有用户的名称过于相似，请另选名称"_s +
                u"：'%1' / '%2' (%3)"_s.arg(name, similar->text(1)).arg(similar->integer(0)));
    }
}

// A user's fields as the audit trail compares them; the password only as its hash.
struct AuditedUser {
    QString name;
    QJsonObject fields;
    QString hash;
};

std::optional<AuditedUser> auditedUser(Connection& connection, int64_t userId) {
    const auto row = connection.prepare(sql::kSelectUserForAudit, {userId});
    if (!row->step()) {
        return std::nullopt;
    }
    return AuditedUser{row->text(0),
                       QJsonObject{{u"FDescription"_s, row->text(1)},
                                   {u"FForbidden"_s, qint64(row->integer(2))},
                                   {u"FSafeMode"_s, qint64(row->integer(3))},
                                   {u"FAcctAuth"_s, qint64(row->integer(4))},
                                   {u"FType"_s, row->text(6)}},
                       row->text(5)};
}

// Which fields a change made, each with its old and new value; for the password only that it
// changed.
QJsonObject changesBetween(const AuditedUser& before, const AuditedUser& after) {
    QJsonObject changes;
    for (auto field = after.fields.begin(); field != after.fields.end(); ++field) {
        const QJsonValue old = before.fields.value(field.key());
        if (old != field.value()) {
            changes.insert(field.key(), QJsonObject{{u"old"_s, old}, {u"new"_s, field.value()}});
        }
    }
    if (before.hash != after.hash) {
        changes.insert(u"FPassword"_s, u"changed"_s);
    }
    return changes;
}

// The names of the object's entries a new mask grants and the old did not ("added"), and
// the other way round ("removed"); an entry is granted by every bit of its own mask.
QJsonObject entriesChanged(Connection& connection, int64_t objectId, int64_t oldMask,
                           int64_t newMask) {
    QJsonArray added;
    QJsonArray removed;
    const auto entries = connection.prepare(sql::kSelectEntryMasks, {objectId});
    while (entries->step()) {
        const int64_t entryMask = entries->integer(1);
        const bool before = entryMask != 0 && (oldMask & entryMask) == entryMask;
        const bool after = entryMask != 0 && (newMask & entryMask) == entryMask;
        if (before != after) {
            (after ? added : removed).append(entries->text(0));
        }
    }
    return {{u"added"_s, added}, {u"removed"_s, removed}};
}

// How the audit trail names a password that was set: an empty one as empty.
QString passwordRecord(const QString& storedForm, const QString& otherwise) {
    return storedForm.isEmpty() || storedForm == EncodePassword(QString()) ? u"empty"_s : otherwise;
}

}  // namespace

cUser::cUser(StoreOptions options)
    : m_store(std::move(options)), m_reader(m_store.openReadConnection()) {}

RecordsetPtr cUser::list(QStringView sql, std::initializer_list<SqlValue> values) {
    m_store.requireCurrentSchema();
    return std::make_shared<StoreRecordset>(m_reader->prepare(sql, values));
}

RecordsetPtr cUser::GetUsers(int32_t& lUserID, QString& strUserName) {
    const auto users = [this](QStringView end) {
        return sql::WithStoreClock(sql::kSelectUsers, m_reader->engine(), sql::Clock::Milliseconds)
            .append(end);
    };
    if (lUserID != 0) {
        return list(users(sql::kUserWithId), {int64_t(lUserID)});
    }
    if (!strUserName.isEmpty()) {
        // A name no engine can store belongs to nobody; id 0 is nobody's either.
        if (!IsStorableText(strUserName)) {
            return list(users(sql::kUserWithId), {int64_t(0)});
        }
        return list(users(sql::kUserWithNameKey), {NameKey(strUserName)});
    }
    return list(users(sql::kAllUsersInOrder), {});
}

RecordsetPtr cUser::GetUsers(int32_t& lUserID) {
    QString noName;
    return GetUsers(lUserID, noName);
}

Connection& cUser::countingConnection() {
    // SQLite counts and looks names up on the lists' own connection, whose small cache a pass
    // over many keys does not grow; PostgreSQL on the thread's connection, where a query runs
    // as a plain statement rather than through the lists' cursors.
    return m_reader->engine() == Engine::Sqlite ? *m_reader : m_store.connection();
}

int32_t cUser::CountUsers(int32_t& lAfterUserID, int32_t& lBeforeUserID) {
    m_store.requireCurrentSchema();
    Connection& connection = countingConnection();
    if (lAfterUserID <= 0 && lBeforeUserID == 0) {
        return int32_t(firstNumber(connection, sql::kCountUsers));
    }
    const int64_t after = std::max<int64_t>(lAfterUserID, 0);
    const int64_t before = lBeforeUserID == 0 ? kPastEveryId : int64_t(lBeforeUserID);
    if (before <= after + 1) {
        return 0;  // no id lies between
    }
    return int32_t(firstNumber(connection, sql::kCountUsersBetween, {after, before}));
}

RecordsetPtr cUser::GetUserPage(int32_t& lFromUserID, bool& bBackward, int32_t& lSkip,
                                int32_t& lCount) {
    if (lSkip < 0 || lCount < 0) {
        throw AutomationError(ErrorNumber::InvalidProcedureCall);
    }
    const QString users =
        sql::WithStoreClock(sql::kSelectUsers, m_reader->engine(), sql::Clock::Milliseconds);
    const int64_t count = std::min(lCount, kUserPageLimit);
    if (!bBackward) {
        return list(QString(users).append(sql::kUsersAfter),
                    {int64_t(lFromUserID), count, int64_t(lSkip)});
    }
    const int64_t before = lFromUserID == 0 ? kPastEveryId : int64_t(lFromUserID);
    return list(sql::kPageInListOrder.toString().arg(QString(users).append(sql::kUsersBefore)),
                {before, count, int64_t(lSkip)});
}

int32_t cUser::FindUserByName(QString& strStart, int32_t& lFromUserID) {
    const QString start = NameKeyStart(strStart);
    if (start.isEmpty() || !IsStorableText(start)) {
        return 0;
    }
    const QString end = NameKeyStartEnd(start);
    const int64_t from = std::max<int64_t>(lFromUserID, 0);
    m_store.requireCurrentSchema();
    Connection& connection = countingConnection();
    Transaction transaction(connection, TransactionKind::Read);
    const NameSearch& search = m_store.nameSearch();
    int64_t found =
        firstNumber(connection, sql::kFindNameStartNearby, {from, start, end, search.nearbyRows});
    if (found == 0) {
        const auto byKey =
            connection.prepare(sql::kFindNameStartByKey, {from, start, end, search.fewKeys});
        if (byKey->step() && byKey->integer(0) < search.fewKeys) {
            found = byKey->integer(1);
        } else {
            found = firstNumber(connection, sql::kFindNameStartInOrder, {from, start});
            if (found == 0) {
                found = firstNumber(connection, sql::kFindNameStartInOrder, {int64_t(0), start});
            }
        }
    }
    transaction.commit();
    return int32_t(found);
}

RecordsetPtr cUser::GetUserPurview(int32_t& lUserID, int32_t& lObjectID) {
    if (lObjectID == 0) {
        return list(sql::kSelectGrantsOfUser, {int64_t(lUserID)});
    }
    return list(sql::kSelectGrant, {int64_t(lUserID), int64_t(lObjectID)});
}

Variant cUser::DeleteUser(int32_t& lUserID) {
    m_store.requireCurrentSchema();
    Connection& connection = m_store.connection();
    Transaction transaction(connection, TransactionKind::Write);
    const StoreOperator op = RequireOperator(connection, m_operator, UserRight::ManageUsers);
    for (const QString& refusal :
         {DeletionRefusal(op, lUserID), ActingOnUserRefusal(connection, op, lUserID)}) {
        if (!refusal.isEmpty()) {
            throw StoreFailure(StoreError::NotPermitted, refusal);
        }
    }
    const auto before = auditedUser(connection, lUserID);
    const bool deleted = connection.yieldsRow(sql::kDeleteUser, {int64_t(lUserID)});
    if (deleted && before) {
        WriteAuditRecord(
            connection, op.id,
            {u"delete-user"_s, lUserID, before->name,
             QJsonObject{{u"FDescription"_s, before->fields.value(u"FDescription"_s)}}});
    }
    transaction.commit();
    return deleted;
}

Variant cUser::NewUser(NamedValuesPtr& oUserInfo) {
    m_store.requireCurrentSchema();
    NewUserRequest user;
    if (const SaveResult refusal = ReadNewUser(argument(oUserInfo), user);
        refusal != SaveResult::Saved) {
        return answer(refusal);
    }
    // The empty form (token logins) is kept empty: there is no password to check.
    const QString hash =
        user.storedForm.isEmpty() ? QString() : m_store.hasher().hash(user.storedForm);

    const QString key = NameKey(user.name);
    const QString skeleton = NameSkeleton(user.name);
    Connection& connection = m_store.connection();
    Transaction transaction(connection, TransactionKind::Write);
    const StoreOperator op = RequireOperator(connection, m_operator, UserRight::ManageUsers);
    try {
        connection.execute(sql::kInsertUser,
                           {user.name, key, skeleton, user.type, user.description, hash,
                            int64_t(user.forbidden), int64_t(user.safeMode), int64_t(user.acctAuth),
                            int64_t(user.creator), user.createTime, int64_t(0), QString()});
    } catch (const EngineError& error) {
        // The database decides: of two workstations adding one name, the second lands here.
        if (error.constraint() != ConstraintKind::Unique) {
            throw;
        }
        connection.rollback();
        if (connection.yieldsRow(sql::kFindNameKey, {key})) {
            return answer(SaveResult::NameInUse);
        }
        refuseLookAlike(connection, user.name, skeleton);
        throw;
    }
    const auto added = connection.prepare(sql::kSelectUserIdByNameKey, {key});
    if (added->step()) {
        const int64_t id = added->integer(0);
        if (const auto stored = auditedUser(connection, id)) {
            QJsonObject details = stored->fields;
            details.insert(u"FPassword"_s, passwordRecord(user.storedForm, u"set"_s));
            WriteAuditRecord(connection, op.id, {u"add-user"_s, id, stored->name, details});
        }
    }
    transaction.commit();
    return answer(SaveResult::Saved);
}

Variant cUser::UpdateUser(NamedValuesPtr& oUserInfo) {
    m_store.requireCurrentSchema();
    UserUpdateRequest update;
    if (const SaveResult refusal = ReadUserUpdate(argument(oUserInfo), update);
        refusal != SaveResult::Saved) {
        return answer(refusal);
    }
    std::optional<QString> hash = update.storedForm;
    if (hash && !hash->isEmpty()) {
        hash = m_store.hasher().hash(*hash);
    }

    Connection& connection = m_store.connection();
    Transaction transaction(connection, TransactionKind::Write);
    const StoreOperator op = RequireOperator(connection, m_operator, UserRight::ManageUsers);
    // A manager stays below the users he manages: whatever the change, also an unlock.
    if (const QString refusal = ActingOnUserRefusal(connection, op, update.userId);
        !refusal.isEmpty()) {
        throw StoreFailure(StoreError::NotPermitted, refusal);
    }
    const auto before = auditedUser(connection, update.userId);
    const bool found = connection.yieldsRow(
        sql::kUpdateUser,
        {int64_t(update.userId), OrNull(update.safeMode), OrNull(hash), OrNull(update.description),
         OrNull(update.forbidden), OrNull(update.acctAuth), OrNull(update.lastUpdatedUser),
         OrNull(update.lastUpdatedTime), OrNull(update.version)});
    if (!found) {
        // Saved over a change made since the caller read the user, it would undo that change.
        return answer(connection.yieldsRow(sql::kFindUser, {int64_t(update.userId)})
                          ? SaveResult::ChangedMeanwhile
                          : SaveResult::UnknownUser);
    }
    if (const auto after = auditedUser(connection, update.userId); before && after) {
        QJsonObject changes = changesBetween(*before, *after);
        if (changes.contains(u"FPassword"_s)) {
            changes.insert(u"FPassword"_s, passwordRecord(*update.storedForm, u"changed"_s));
        }
        const QJsonValue forbidden = changes.value(u"FForbidden"_s);
        const QString action =
            forbidden.isObject()
                ? (forbidden[u"new"_s].toInteger() != 0 ? u"disable-user"_s : u"enable-user"_s)
                : u"change-user"_s;
        // A save that changes nothing is no change: it leaves no record.
        if (!changes.isEmpty()) {
            WriteAuditRecord(connection, op.id, {action, update.userId, after->name, changes});
        }
        // A new password, set by an operator who may set it, ends a lock guessing had set.
        if (update.unlock || changes.contains(u"FPassword"_s)) {
            ClearLoginFailures(connection, op.id, update.userId, after->name,
                               update.unlock ? u"unlock"_s : u"password changed"_s);
        }
    }
    transaction.commit();
    return answer(SaveResult::Saved);
}

Variant cUser::UpdateDB() {
    m_store.upgrade();
    return true;
}

Variant cUser::chkUserName(QString& strUserName) {
    m_store.requireCurrentSchema();
    if (!IsStorableText(strUserName)) {
        return true;
    }
    return !m_store.connection().yieldsRow(sql::kFindNameKey, {NameKey(strUserName)});
}

Variant cUser::SaveUserPurview(NamedValuesPtr& oPurview) {
    m_store.requireCurrentSchema();
    GrantRequest grant = ReadGrant(argument(oPurview));

    Connection& connection = m_store.connection();
    Transaction transaction(connection, TransactionKind::Write);
    const StoreOperator op = RequireOperator(connection, m_operator, UserRight::AuthorizeUsers);
    if (!connection.yieldsRow(sql::kFindUser, {int64_t(grant.userId)})) {
        throw StoreFailure(StoreError::UnknownUser,
                           u"该用户已不存在（可能已被其他管理员删除），权限未保存"_s +
                               u"：%1"_s.arg(grant.userId));
    }
    if (!connection.yieldsRow(sql::kFindObject, {int64_t(grant.objectId)})) {
        throw StoreFailure(StoreError::InvalidValue,
                           u"没有该编号的系统对象，权限未保存"_s + u"：%1"_s.arg(grant.objectId));
    }
    if (grant.version) {
        const auto current = connection.prepare(
            sql::kGrantVersion,
            {int64_t(grant.userId), int64_t(grant.objectId), int64_t(grant.acctId)});
        const int64_t stored = current->step() ? current->integer(0) : 0;
        if (stored != *grant.version) {
            return false;  // changed since it was read: nothing is written
        }
    }
    const auto stored =
        connection.prepare(sql::kSelectGrantMask,
                           {int64_t(grant.userId), int64_t(grant.objectId), int64_t(grant.acctId)});
    const int64_t oldMask = stored->step() ? stored->integer(0) : 0;
    if (grant.objectId == kUserRightsObject && !ChangesUserRightsEntries(op.id)) {
        grant.accessMask = MaskKeepingHiddenBits(grant.accessMask, int32_t(oldMask),
                                                 UserRightsEntryBits(connection));
    }
    connection.execute(sql::kSaveGrant,
                       {int64_t(grant.userId), int64_t(grant.objectId), int64_t(grant.acctId),
                        int64_t(grant.accessMask), int64_t(grant.acctAuth)});
    const QJsonObject changed =
        entriesChanged(connection, grant.objectId, oldMask, grant.accessMask);
    const auto user = connection.prepare(sql::kSelectUserName, {int64_t(grant.userId)});
    if (oldMask == grant.accessMask) {
        transaction.commit();  // the same rights as before: no change to record
        return true;
    }
    WriteAuditRecord(connection, op.id,
                     {u"save-grant"_s, grant.userId, user->step() ? user->text(0) : QString(),
                      QJsonObject{{u"FObjectID"_s, grant.objectId},
                                  {u"FAcctID"_s, grant.acctId},
                                  {u"oldMask"_s, qint64(oldMask)},
                                  {u"newMask"_s, qint64(grant.accessMask)},
                                  {u"added"_s, changed[u"added"_s]},
                                  {u"removed"_s, changed[u"removed"_s]}}});
    transaction.commit();
    return true;
}

Variant cUser::VerifyPassword(QString& strUserName, QString& strStoredForm) {
    return CInt(CheckPassword(strUserName, strStoredForm)) == int16_t(PasswordCheck::Matches);
}

Variant cUser::CheckPassword(QString& strUserName, QString& strStoredForm) {
    m_store.requireCurrentSchema();
    const auto answer = [](PasswordCheck check) { return Variant(int16_t(check)); };
    Connection& connection = m_store.connection();
    CheckedLogin login;
    QString hash;
    int64_t forbidden = 0;
    int64_t safeMode = 0;
    bool found = false;
    const bool storableForm = IsStorableText(strStoredForm);
    if (IsStorableText(strUserName) && storableForm) {
        const auto row = connection.prepare(sql::kSelectPasswordHash, {NameKey(strUserName)});
        if (row->step()) {
            found = true;
            login.userId = row->integer(0);
            hash = row->text(1);
            forbidden = row->integer(2);
            safeMode = row->integer(3);
            login.userName = row->text(4);
        }
    }
    // A check that could let the user in is counted before the password is looked at, in a
    // write transaction: checks running alongside see the count and the lock it set, and a
    // check the store cannot count is not made (the store's error is raised).
    const bool checkable = found && !hash.isEmpty() && forbidden == 0 && safeMode == 0;
    const bool locked = checkable && CountAttempt(connection, m_operator, m_store.lockout(),
                                                  login) == Attempt::Locked;
    // Every "no" costs what a real check costs: how long the answer takes says nothing of
    // whether the name exists, what kind of user it is, or whether it is locked.
    const bool usable = checkable && !locked;
    const bool matches = m_store.hasher().verify(usable ? hash : m_store.hasher().decoyHash(),
                                                 storableForm ? strStoredForm : QString()) &&
                         usable;
    if (!found) {
        return answer(PasswordCheck::UnknownUser);
    }
    if (forbidden != 0) {
        return answer(PasswordCheck::Disabled);
    }
    if (safeMode != 0) {
        return answer(PasswordCheck::NotPasswordLogin);
    }
    if (hash.isEmpty()) {
        return answer(PasswordCheck::NoPassword);
    }
    // A locked user gets the answer a wrong password gets.
    if (locked) {
        return answer(PasswordCheck::Mismatch);
    }
    if (!matches) {
        RecordLoginFailure(connection, m_operator, login);
        return answer(PasswordCheck::Mismatch);
    }
    AcceptLogin(connection, login);
    if (m_store.hasher().needsRehash(hash)) {
        try {
            const QString stronger = m_store.hasher().hash(strStoredForm);
            Transaction transaction(connection, TransactionKind::Write);
            connection.execute(sql::kReplacePasswordHash, {login.userId, hash, stronger});
            transaction.commit();
        } catch (const AutomationError&) {
            // The password did match; a store that cannot take the new hash now (read-only,
            // busy) keeps the old one and the next login tries again.
        }
    }
    return answer(PasswordCheck::Matches);
}

RecordsetPtr cUser::GetOperatorRights(int32_t& lUserID) {
    m_store.requireCurrentSchema();
    Connection& connection = m_store.connection();
    Transaction transaction(connection, TransactionKind::Read);
    const OperatorRights rights = DecideOperatorRights(connection, m_operator, lUserID);
    transaction.commit();
    return OperatorRightsRow(rights);
}

}  // namespace orb::store
