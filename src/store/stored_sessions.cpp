/*
 * Keeps signed-in sessions as rows keyed by a token's SHA-256. BeginSession issues a random token
 * and stores only its hash. FindSession looks the hash up, then deletes the session, marks it used
 * or just answers it. EndSession deletes it. Every statement that reads or writes times goes
 * through withClock, so idle ages are measured by the store's clock.
 */
#include "store/stored_sessions.h"

#include <algorithm>
#include <array>

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

#include "store/store_sql.h"

namespace orb::store {

namespace {

QString tokenHash(const QString& token) {
    return QString::fromLatin1(
        QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString withClock(QStringView sql, const Connection& connection) {
    return sql::WithStoreClock(sql, connection.engine(), sql::Clock::Milliseconds);
}

// A use is written only when the last one written is this old, so most calls only read; the
// idle time is kept to within this much.
std::chrono::milliseconds touchAfter(std::chrono::milliseconds idle) {
    // Example: an idle time of 30 minutes (1,800,000 ms) gives 60,000 ms, the cap; 10 minutes
    // gives 20,000 ms; an idle time of 0 gives 0, so every lookup writes.
    return std::clamp(idle / 30, std::chrono::milliseconds(0), std::chrono::milliseconds(60000));
}

}  // namespace

QString BeginSession(Connection& connection, int64_t userId, const QString& peer,
                     std::chrono::milliseconds idle) {
    std::array<quint32, 8> random{};
    QRandomGenerator::system()->fillRange(random.data(), random.size());
    // 32 bytes without padding come out as 43 base64url characters; only the caller gets this
    // text, the store gets its hash.
    QString token = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(random.data()), sizeof(random))
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    Transaction transaction(connection, TransactionKind::Write);
    connection.execute(withClock(sql::kDeleteIdleSessions, connection),
                       {static_cast<int64_t>(idle.count())});
    connection.execute(withClock(sql::kInsertSession, connection),
                       {tokenHash(token), userId, peer});
    transaction.commit();
    return token;
}

std::optional<StoredSession> FindSession(Connection& connection, const QString& token,
                                         std::chrono::milliseconds idle) {
    const QString hash = tokenHash(token);
    StoredSession session;
    std::chrono::milliseconds sinceUse{0};
    {
        const auto row = connection.prepare(withClock(sql::kSelectSession, connection), {hash});
        if (!row->step()) {
            return std::nullopt;
        }
        session = {row->integer(0), row->text(1), row->text(2)};
        sinceUse = std::chrono::milliseconds(row->integer(3));
    }
    // A session idle exactly the idle time is still live; one idle longer is deleted here.
    if (sinceUse > idle) {
        EndSession(connection, token);
        return std::nullopt;
    }
    if (sinceUse >= touchAfter(idle)) {
        connection.execute(withClock(sql::kTouchSession, connection), {hash});
    }
    return session;
}

bool EndSession(Connection& connection, const QString& token) {
    return connection.yieldsRow(sql::kDeleteSession, {tokenHash(token)});
}

}  // namespace orb::store
