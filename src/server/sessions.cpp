/*
 * Each Sessions call hands its work to the stored-session functions of the store, passing the idle
 * timeout where it applies. The work runs on a connection that belongs to the calling thread. That
 * connection is opened, without creating a store, on the thread's first call and reused by its
 * later calls.
 */
#include "server/sessions.h"

#include <memory>

#include "store/open_connection.h"
#include "store/stored_sessions.h"

namespace orb::server {

namespace {

// Each thread of the server reads the sessions on a connection of its own, kept open.
store::Connection& threadConnection(const QString& location) {
    thread_local std::shared_ptr<store::Connection> connection;
    if (!connection) {
        connection = store::OpenConnection(location, {.create = false});
    }
    return *connection;
}

}  // namespace

QString Sessions::begin(const SignedIn& who) {
    return store::BeginSession(threadConnection(m_storeLocation), who.userId, who.peer,
                               m_idleTimeout);
}

std::optional<SignedIn> Sessions::find(const QString& token) {
    const auto session =
        store::FindSession(threadConnection(m_storeLocation), token, m_idleTimeout);
    if (!session) {
        return std::nullopt;
    }
    // userId is narrowed to the 32-bit id that SignedIn carries.
    return SignedIn{static_cast<int32_t>(session->userId), session->userName, session->peer};
}

bool Sessions::end(const QString& token) {
    return store::EndSession(threadConnection(m_storeLocation), token);
}

}  // namespace orb::server
