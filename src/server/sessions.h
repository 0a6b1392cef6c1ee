#pragma once

// The operators signed in to the server. The sessions live in the store, so every server of a
// store serves every session and a server keeps no state of its own: a workstation whose
// server stops goes on with another. See store/stored_sessions.h for when a session ends.

#include <chrono>
#include <cstdint>
#include <optional>

#include <QString>

namespace orb::server {

struct SignedIn {
    int32_t userId = 0;
    QString userName;
    QString peer;  // the workstation's address as the server sees it
};

class Sessions {
public:
    Sessions(QString storeLocation, std::chrono::seconds idleTimeout)
        : m_storeLocation(std::move(storeLocation)), m_idleTimeout(idleTimeout) {}

    std::chrono::seconds idleTimeout() const { return m_idleTimeout; }

    // A new session; its token is 32 random bytes, base64url.
    QString begin(const SignedIn& who);
    // The session of a token that is still live, which counts as a use of it.
    std::optional<SignedIn> find(const QString& token);
    // Ends a session; false when there was none.
    bool end(const QString& token);

private:
    QString m_storeLocation;
    std::chrono::seconds m_idleTimeout;
};

}  // namespace orb::server
