#pragma once

// Guessing passwords is throttled per user, as pam_faillock and account lockout policies do:
// after `threshold` consecutive failed checks the user's checks fail, whatever the password,
// for a while that doubles with every further failure up to `longest`. A success after the
// lock resets the count. The count lives in the store, so every process and workstation on a
// shared store sees the same; the lock always ends by itself, so nobody can lock a user (the
// administrator included) out for good. Every failed check, lock and unlock is in the audit
// trail; the password never is.

#include <chrono>
#include <cstdint>

#include <QString>

#include "store/statement.h"

namespace orb::store {

struct LockoutPolicy {
    int threshold = 5;
    std::chrono::milliseconds first{std::chrono::minutes(1)};
    std::chrono::milliseconds longest{std::chrono::minutes(15)};

    // How long the user's checks fail after the failure with this count (0 below the
    // threshold).
    std::chrono::milliseconds lockFor(int64_t failures) const;
};

// Milliseconds since 1970 in UTC, as FLockedUntil holds them.
int64_t NowMilliseconds();

// The user whose password is checked: after CountAttempt, the count with this attempt, and the
// lock this attempt set (0 when it set none); for a locked user, the stored count and lock.
struct CheckedLogin {
    int64_t userId = 0;
    QString userName;
    int64_t failures = 0;
    int64_t lockedUntil = 0;

    bool lockedAt(int64_t now) const { return lockedUntil > now; }
};

enum class Attempt { Counted, Locked };

// Counts a check before its password is looked at, in a write transaction of its own, as if it
// failed: Locked when the user is locked now (not counted, so waiting out the lock is always
// enough); otherwise one more failure, and when the count reaches the threshold the lock is
// set at once, so checks running alongside are refused without being checked. Raises the
// store's error when it cannot count: a check that cannot be counted is not made.
Attempt CountAttempt(Connection& connection, const LockoutPolicy& policy, CheckedLogin& login);

// A wrong password, counted already: its audit record, and the lock's when the count set one,
// in a transaction of their own. A store that cannot take the records (busy) keeps the count
// and the answer a refusal all the same.
void RecordLoginFailure(Connection& connection, int64_t operatorId, const LockoutPolicy& policy,
                        const CheckedLogin& login);

// A check made while the user was locked: refused without looking at the password, recorded,
// not counted (so waiting out the lock is always enough).
void RecordLockedAttempt(Connection& connection, int64_t operatorId, const CheckedLogin& login);

// The right password: the count, and a lock this check set, are cleared. A store that takes
// no write now keeps them; the password did match.
void AcceptLogin(Connection& connection, const CheckedLogin& login);

// Clears the user's failures and lock inside the caller's write transaction, with an "unlock"
// record naming why; nothing when the user had none.
void ClearLoginFailures(Connection& connection, int64_t operatorId, int64_t userId,
                        const QString& userName, const QString& reason);

}  // namespace orb::store
