#include "store/login_throttle.h"

#include <algorithm>

#include <QDateTime>

#include "automation/runtime_error.h"
#include "store/audit_trail.h"
#include "store/store_sql.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::store {

namespace {

QString utcText(int64_t milliseconds) {
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC).toString(Qt::ISODateWithMs);
}

}  // namespace

std::chrono::milliseconds LockoutPolicy::lockFor(int64_t failures) const {
    if (threshold <= 0 || failures < threshold) {
        return std::chrono::milliseconds(0);
    }
    // Doubling past the longest lock would overflow long before it mattered.
    const int64_t doublings = std::min<int64_t>(failures - threshold, 40);
    const int64_t lock = first.count() << doublings;
    return std::chrono::milliseconds(std::min<int64_t>(lock, longest.count()));
}

int64_t NowMilliseconds() { return QDateTime::currentMSecsSinceEpoch(); }

Attempt CountAttempt(Connection& connection, const LockoutPolicy& policy, CheckedLogin& login) {
    Transaction transaction(connection, TransactionKind::Write);
    const int64_t now = NowMilliseconds();
    {
        const auto stored = connection.prepare(sql::kSelectLoginFailures, {login.userId});
        const bool any = stored->step();
        login.failures = any ? stored->integer(0) : 0;
        login.lockedUntil = any ? stored->integer(1) : 0;
    }
    if (login.lockedAt(now)) {
        transaction.commit();
        return Attempt::Locked;
    }
    auto counted = connection.prepare(sql::kCountLoginFailure, {login.userId});
    login.failures = counted->step() ? counted->integer(0) : login.failures + 1;
    counted.reset();  // a change still running would keep the transaction from committing
    login.lockedUntil = 0;
    if (const auto lock = policy.lockFor(login.failures); lock.count() > 0) {
        login.lockedUntil = now + lock.count();
        connection.execute(sql::kLockLogin, {login.userId, login.lockedUntil});
    }
    transaction.commit();
    return Attempt::Counted;
}

void RecordLoginFailure(Connection& connection, int64_t operatorId, const LockoutPolicy& policy,
                        const CheckedLogin& login) {
    try {
        Transaction transaction(connection, TransactionKind::Write);
        WriteAuditRecord(connection, operatorId,
                         {u"login-failed"_s, login.userId, login.userName,
                          QJsonObject{{u"failures"_s, qint64(login.failures)}}});
        if (login.lockedUntil != 0) {
            WriteAuditRecord(
                connection, operatorId,
                {u"lockout"_s, login.userId, login.userName,
                 QJsonObject{{u"failures"_s, qint64(login.failures)},
                             {u"seconds"_s, qint64(policy.lockFor(login.failures).count() / 1000)},
                             {u"until"_s, utcText(login.lockedUntil)}}});
        }
        transaction.commit();
    } catch (const AutomationError&) {
        // The answer stays "no", and the count and the lock are kept; only the records are
        // missing this time.
    }
}

void RecordLockedAttempt(Connection& connection, int64_t operatorId, const CheckedLogin& login) {
    try {
        Transaction transaction(connection, TransactionKind::Write);
        WriteAuditRecord(connection, operatorId,
                         {u"login-failed"_s, login.userId, login.userName,
                          QJsonObject{{u"failures"_s, qint64(login.failures)},
                                      {u"locked"_s, true},
                                      {u"until"_s, utcText(login.lockedUntil)}}});
        transaction.commit();
    } catch (const AutomationError&) {
        // Refused all the same.
    }
}

void AcceptLogin(Connection& connection, const CheckedLogin& login) {
    try {
        Transaction transaction(connection, TransactionKind::Write);
        connection.execute(sql::kClearLoginFailures, {login.userId});
        transaction.commit();
    } catch (const AutomationError&) {
        // The count this check added stays: one failure too many, never one too few.
    }
}

void ClearLoginFailures(Connection& connection, int64_t operatorId, int64_t userId,
                        const QString& userName, const QString& reason) {
    auto cleared = connection.prepare(sql::kClearLoginFailures, {userId});
    if (!cleared->step()) {
        return;
    }
    const int64_t failures = cleared->integer(0);
    cleared.reset();  // a change still running would keep the transaction from committing
    WriteAuditRecord(connection, operatorId,
                     {u"unlock"_s, userId, userName,
                      QJsonObject{{u"failures"_s, qint64(failures)}, {u"reason"_s, reason}}});
}

}  // namespace orb::store
