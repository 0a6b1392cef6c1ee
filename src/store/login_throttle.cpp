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

void RecordLoginFailure(Connection& connection, int64_t operatorId, const LockoutPolicy& policy,
                        const CheckedLogin& login) {
    try {
        Transaction transaction(connection, TransactionKind::Write);
        auto counted = connection.prepare(sql::kCountLoginFailure, {login.userId});
        const int64_t failures = counted->step() ? counted->integer(0) : login.failures + 1;
        counted.reset();  // a change still running would keep the transaction from committing
        WriteAuditRecord(connection, operatorId,
                         {u"login-failed"_s, login.userId, login.userName,
                          QJsonObject{{u"failures"_s, qint64(failures)}}});
        if (const auto lock = policy.lockFor(failures); lock.count() > 0) {
            const int64_t until = NowMilliseconds() + lock.count();
            connection.execute(sql::kLockLogin, {login.userId, until});
            WriteAuditRecord(connection, operatorId,
                             {u"lockout"_s, login.userId, login.userName,
                              QJsonObject{{u"failures"_s, qint64(failures)},
                                          {u"seconds"_s, qint64(lock.count() / 1000)},
                                          {u"until"_s, utcText(until)}}});
        }
        transaction.commit();
    } catch (const AutomationError&) {
        // The answer stays "no"; the count could not be kept this time.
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

bool AcceptLogin(Connection& connection, const CheckedLogin& login) {
    const int64_t now = NowMilliseconds();
    if (login.failures == 0) {
        // The usual login: one read, no write. A lock set by checks that ran alongside this
        // one still counts.
        const auto row = connection.prepare(sql::kSelectLoginFailures, {login.userId});
        return !(row->step() && row->integer(1) > now);
    }
    try {
        Transaction transaction(connection, TransactionKind::Write);
        const auto row = connection.prepare(sql::kSelectLoginFailures, {login.userId});
        if (row->step() && row->integer(1) > now) {
            return false;
        }
        connection.execute(sql::kClearLoginFailures, {login.userId});
        transaction.commit();
    } catch (const AutomationError&) {
        // A store that takes no write now keeps the count; the lock was not set, so the
        // right password lets the user in.
    }
    return true;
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
