#pragma once

#include <chrono>
#include <memory>

#include <QString>

#include "store/statement.h"

namespace orb::store {

struct SqliteSettings {
    // How long a statement waits for another connection's lock before it fails as busy.
    std::chrono::milliseconds busyTimeout{5000};
    // Create the file when it does not exist.
    bool create = true;
    // Refuse every change on this connection (for connections that only serve cursors).
    bool queryOnly = false;
};

// Opens an SQLite store. The location is a file path or an SQLite "file:" URI (which may ask
// for mode=ro). Raises EngineError naming the location when the file cannot be opened.
std::shared_ptr<Connection> OpenSqliteConnection(const QString& location,
                                                 const SqliteSettings& settings);

}  // namespace orb::store
