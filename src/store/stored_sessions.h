#pragma once

// The sessions of operators signed in to the middle-tier servers, kept in the store so every
// server of the store serves every session, and a server that stops loses none. A session is
// known by an unguessable token that only the workstation holds; the store keeps its SHA-256.
// A session ends when its user signs out, when it has been idle longer than the idle time
// (by the store's clock), or when its user is deleted.

#include <chrono>
#include <cstdint>
#include <optional>

#include <QString>

#include "store/statement.h"

namespace orb::store {

struct StoredSession {
    int64_t userId = 0;
    QString userName;  // as the store holds it now
    QString peer;      // the workstation's address when it signed in
};

// A new session for the user; the token is 32 random bytes, base64url. Sessions idle longer
// than `idle` are removed on the way, so the table never grows with them.
QString BeginSession(Connection& connection, int64_t userId, const QString& peer,
                     std::chrono::milliseconds idle);

// The session of a token that is still live, which counts as a use of it; an idle one is
// removed and none is answered.
std::optional<StoredSession> FindSession(Connection& connection, const QString& token,
                                         std::chrono::milliseconds idle);

// Ends a session: false when there was none.
bool EndSession(Connection& connection, const QString& token);

}  // namespace orb::store
