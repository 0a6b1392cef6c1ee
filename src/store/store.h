#pragma once

#include <chrono>
#include <memory>
#include <span>

#include <QString>

#include "store/login_throttle.h"
#include "store/password_hash.h"
#include "store/schema.h"
#include "store/statement.h"

namespace orb::store {

// How a user is looked for by the start of a name (typing in the user list): first among the
// next nearbyRows users of the list; then, while fewer than fewKeys name keys begin so, in the
// key index; else by reading the list in order, which a start that many names share soon meets.
struct NameSearch {
    int64_t nearbyRows = 2000;
    int64_t fewKeys = 200'000;
};

struct StoreOptions {
    // A file path or an SQLite "file:" URI, or a postgresql:// URI (open_connection.h).
    QString location;
    std::chrono::milliseconds busyTimeout{5000};
    HashLimits hashLimits = HashLimits::interactive();
    LockoutPolicy lockout;
    // The layout the program runs on; empty means the product's for the store's engine. Tests
    // put a later layout here to meet an older store.
    std::span<const SchemaStep> schema;
    NameSearch nameSearch;
};

// One service object's connection to the user store. Opening a store that does not exist yet
// creates it and seeds it; a store written by a newer program is refused and left untouched;
// an older one opens, but only UpdateDB may be used until UpdateDB has brought it up to date
// (on a shared store the administrator decides when that happens).
class Store {
public:
    explicit Store(StoreOptions options);

    Connection& connection() { return *m_connection; }
    // Another connection to the same store, for cursors that stay open while this one writes.
    std::shared_ptr<Connection> openReadConnection() const;

    const PasswordHasher& hasher() const { return m_hasher; }
    const LockoutPolicy& lockout() const { return m_options.lockout; }
    const NameSearch& nameSearch() const { return m_options.nameSearch; }
    // As errors show it (without a password).
    const QString& location() const { return m_connection->location(); }

    // Raises OutdatedSchema while the store is older than the program.
    void requireCurrentSchema();
    // UpdateDB: brings an older store up to date in one transaction.
    void upgrade();

private:
    void checkNotNewer(int version) const;
    void createIfNew();

    StoreOptions m_options;
    PasswordHasher m_hasher;
    std::shared_ptr<Connection> m_connection;
    std::span<const SchemaStep> m_schema;
    int m_latestVersion;
    bool m_current = false;
};

}  // namespace orb::store
