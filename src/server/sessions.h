#pragma once

// The operators signed in to a server, each known by an unguessable token. A session ends when
// its user signs out, after it has been idle for the idle time, or when the server finds its
// user can no longer act (disabled, deleted, no right over users).

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>

#include <QString>

namespace orb::server {

struct SignedIn {
    int32_t userId = 0;
    QString userName;
    QString peer;  // the workstation's address as the server sees it
};

class Sessions {
public:
    using Clock = std::chrono::steady_clock;

    explicit Sessions(std::chrono::seconds idleTimeout) : m_idleTimeout(idleTimeout) {}

    std::chrono::seconds idleTimeout() const { return m_idleTimeout; }

    // A new session; its token is 32 random bytes, base64url.
    QString begin(const SignedIn& who);
    // The session of a token that is still live, which counts as a use of it.
    std::optional<SignedIn> find(const QString& token);
    // Ends a session; false when there was none.
    bool end(const QString& token);

private:
    struct Entry {
        SignedIn who;
        Clock::time_point lastUsed;
    };

    std::chrono::seconds m_idleTimeout;
    std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_entries;
};

}  // namespace orb::server
