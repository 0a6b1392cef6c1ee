#pragma once

#include <cstddef>

#include <QString>

namespace orb::store {

// The work an Argon2id hash costs: passes over memory and the memory it takes.
struct HashLimits {
    unsigned long long opsLimit;
    std::size_t memLimit;

    // What the product uses: libsodium's limits for interactive logins.
    static HashLimits interactive();
    // The smallest limits the library accepts. Only for tests, which hash a lot.
    static HashLimits minimum();
};

// Keeps a password's stored form only as an Argon2id hash (libsodium crypto_pwhash_str).
// The form is hashed as the UTF-8 bytes of the text, every character of it.
class PasswordHasher {
public:
    explicit PasswordHasher(HashLimits limits);

    // A fresh hash with a random salt; raises when the memory cannot be had.
    QString hash(const QString& storedForm) const;
    bool verify(const QString& hash, const QString& storedForm) const;
    // True when the hash was made with other limits than this hasher's.
    bool needsRehash(const QString& hash) const;
    // A hash with this hasher's limits that no stored form matches: checking against it
    // costs what checking a user's password costs.
    QString decoyHash() const;

private:
    HashLimits m_limits;
};

}  // namespace orb::store
