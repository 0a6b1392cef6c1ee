#include "store/login_throttle.h"

#include <algorithm>
#include <optional>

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

// The user's failures as the store holds them, with the store's now.
struct StoredFailures {
    int64_t now = 0;
    int64_t failures = 0;
    int64_t lockedUntil = 0;
    int64_t firstFailure = 0;
    int64_t lastFailure = 0;
    int64_t locks = 0;
    int64_t refusedWhileLocked = 0;
};

// Nothing when the user is gone since the caller read it.
std::optional<StoredFailures> readFailures(Connection& connection, int64_t userId) {
    const auto row =
        connection.prepare(sql::WithStoreClock(sql::kSelectLoginFailures, connection.engine(),
                                               sql::Clock::Milliseconds),
                           {userId});
    if (!row->step()) {
        return std::nullopt;
    }
    return StoredFailures{row->integer(0), row->integer(1), row->integer(2), row->integer(3),
                          row->integer(4), row->integer(5), row->integer(6)};
}

void saveFailures(Connection& connection, int64_t userId, const StoredFailures& stored) {
    connection.execute(sql::kSaveLoginFailures,
                       {userId, stored.failures, stored.lockedUntil, stored.firstFailure,
                        stored.lastFailure, stored.locks, stored.refusedWhileLocked});
}

// The one record of the checks a lock refused, once the lock is over.
void recordRefusedWhileLocked(Connection& connection, int64_t operatorId, const CheckedLogin& login,
                              int64_t failures, int64_t refused, int64_t lockedUntil) {
    WriteAuditRecord(connection, operatorId,
                     {u"login-failed"_s, login.userId, login.userName,
                      QJsonObject{{u"failures"_s, qint64(failures)},
                                  {u"locked"_s, true},
                                  {u"refused"_s, qint64(refused)},
                                  {u"until"_s, utcText(lockedUntil)}}});
}

// One more failure at the store's now: the first of a new count once the window has passed,
// and a lock when the count reaches the threshold. Answers the length of the lock it set.
std::chrono::milliseconds countFailure(StoredFailures& stored, const LockoutPolicy& policy) {
    const int64_t now = stored.now;
    if (now - stored.lastFailure > policy.quiet.count()) {
        stored.locks = 0;
    }
    if (stored.failures == 0 || now - stored.firstFailure > policy.window.count()) {
        stored.failures = 0;
        stored.firstFailure = now;
    }
    ++stored.failures;
    stored.lastFailure = now;
    stored.lockedUntil = 0;
    if (policy.threshold <= 0 || stored.failures < policy.threshold) {
        return std::chrono::milliseconds(0);
    }
    const std::chrono::milliseconds lock = policy.lockFor(stored.locks);
    stored.lockedUntil = now + lock.count();
    ++stored.locks;
    return lock;
}

}  // namespace

std::chrono::milliseconds LockoutPolicy::lockFor(int64_t locksBefore) const {
    // Doubling past the longest lock would overflow long before it mattered.
    const int64_t doublings = std::clamp<int64_t>(locksBefore, 0, 40);
    return std::chrono::milliseconds(
        std::min<int64_t>(first.count() << doublings, longest.count()));
}

Attempt CountAttempt(Connection& connection, int64_t operatorId, const LockoutPolicy& policy,
                     CheckedLogin& login) {
    Transaction transaction(connection, TransactionKind::Write);
    const auto read = readFailures(connection, login.userId);
    if (!read) {
        return Attempt::Locked;  // deleted meanwhile: refused unchecked, as if locked
    }
    StoredFailures stored = *read;
    const int64_t now = stored.now;
    stored.lockedUntil = std::min(stored.lockedUntil, now + policy.longest.count());
    login.lockLength = std::chrono::milliseconds(0);
    const Attempt attempt = stored.lockedUntil > now ? Attempt::Locked : Attempt::Counted;
    if (attempt == Attempt::Locked) {
        ++stored.refusedWhileLocked;
    } else {
        if (stored.refusedWhileLocked > 0) {
            recordRefusedWhileLocked(connection, operatorId, login, stored.failures,
                                     stored.refusedWhileLocked, stored.lockedUntil);
            stored.refusedWhileLocked = 0;
        }
        login.lockLength = countFailure(stored, policy);
    }
    saveFailures(connection, login.userId, stored);
    transaction.commit();
    login.failures = stored.failures;
    login.lockedUntil = stored.lockedUntil;
    return attempt;
}

void RecordLoginFailure(Connection& connection, int64_t operatorId, const CheckedLogin& login) {
    try {
        Transaction transaction(connection, TransactionKind::Write);
        WriteAuditRecord(connection, operatorId,
                         {u"login-failed"_s, login.userId, login.userName,
                          QJsonObject{{u"failures"_s, qint64(login.failures)}}});
        if (login.lockedUntil != 0) {
            WriteAuditRecord(connection, operatorId,
                             {u"lockout"_s, login.userId, login.userName,
                              QJsonObject{{u"failures"_s, qint64(login.failures)},
                                          {u"seconds"_s, qint64(login.lockLength.count() / 1000)},
                                          {u"until"_s, utcText(login.lockedUntil)}}});
        }
        transaction.commit();
    } catch (const AutomationError&) {
        // The answer stays "no", and the count and the lock are kept; only the records are
        // missing this time.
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
    const int64_t refused = cleared->integer(1);
    const int64_t lockedUntil = cleared->integer(2);
    cleared.reset();  // a change still running would keep the transaction from committing
    QJsonObject details{{u"failures"_s, qint64(failures)}, {u"reason"_s, reason}};
    if (refused > 0) {
        // The checks the lock refused, counted in this one record instead of one each.
        details.insert(u"refused"_s, qint64(refused));
        details.insert(u"until"_s, utcText(lockedUntil));
    }
    WriteAuditRecord(connection, operatorId, {u"unlock"_s, userId, userName, details});
}

}  // namespace orb::store
