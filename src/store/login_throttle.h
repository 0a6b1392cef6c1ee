#pragma once

// Guessing passwords is throttled per user, as pam_faillock and account lockout policies do:
// `threshold` failed checks within `window` of the first of them lock the user, whatever the
// password, for `first`; each further lock lasts twice the one before, up to `longest`, until
// a day passes without a failure. A success, an unlock or a new password set by a manager
// clears it all. The count lives in the store and every time in it is the store's (see
// StoreClock), so every process and workstation on a shared store sees the same lock whatever
// its own clock says; a lock always ends by itself, so nobody can lock a user (the
// administrator included) out for good. Failed checks and locks are in the audit trail, the
// checks one lock refused in one record; the password never is.

#include <chrono>
#include <cstdint>

#include <QString>

#include "store/statement.h"

namespace orb::store {

struct LockoutPolicy {
    int threshold = 5;
    std::chrono::milliseconds first{std::chrono::minutes(1)};
    std::chrono::milliseconds longest{std::chrono::minutes(15)};
    // Failures count toward a lock only within this time from the first of them (pam_faillock's
    // fail_interval): a few mistakes spread over a day never lock anybody.
    std::chrono::milliseconds window{std::chrono::minutes(15)};
    // This long without a failure and the next lock is the first one again.
    std::chrono::milliseconds quiet{std::chrono::hours(24)};

    // How long a lock lasts when this many locks came before it since the last quiet spell.
    std::chrono::milliseconds lockFor(int64_t locksBefore) const;
};

// The user whose password is checked: after CountAttempt, the count with this attempt, and the
// lock this attempt set (lockedUntil 0 when it set none); for a locked user, the stored count
// and lock. Times are the store's, in UTC milliseconds since 1970.
struct CheckedLogin {
    int64_t userId = 0;
    QString userName;
    int64_t failures = 0;
    int64_t lockedUntil = 0;
    std::chrono::milliseconds lockLength{0};
};

enum class Attempt { Counted, Locked };

// Counts a check before its password is looked at, in a write transaction of its own, as if it
// failed. Locked when the user is locked now: the refusal is added to the lock's one record,
// not to the count, so waiting out the lock is always enough. Otherwise one more failure (the
// first of a new count when the window has passed), and when the count reaches the threshold
// the lock is set at once, so checks running alongside are refused without being checked.
// A lock that ends later than the longest lock from now (a clock that ran ahead set it) is
// brought back to that. Raises the store's error when it cannot count: a check that cannot be
// counted is not made.
Attempt CountAttempt(Connection& connection, int64_t operatorId, const LockoutPolicy& policy,
                     CheckedLogin& login);

// A wrong password, counted already: its audit record, and the lock's when the count set one,
// in a transaction of their own. A store that cannot take the records (busy) keeps the count
// and the answer a refusal all the same.
void RecordLoginFailure(Connection& connection, int64_t operatorId, const CheckedLogin& login);

// The right password: the count, and a lock this check set, are cleared. A store that takes
// no write now keeps them; the password did match.
void AcceptLogin(Connection& connection, const CheckedLogin& login);

// Clears the user's failures and lock inside the caller's write transaction, with an "unlock"
// record naming why and what it cleared; nothing when the user had none.
void ClearLoginFailures(Connection& connection, int64_t operatorId, int64_t userId,
                        const QString& userName, const QString& reason);

}  // namespace orb::store
