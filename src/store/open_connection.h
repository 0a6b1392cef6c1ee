#pragma once

#include <memory>

#include <QString>

#include "store/statement.h"

namespace orb::store {

// The engine a location names: a postgresql:// (or postgres://) URI is a PostgreSQL database,
// anything else an SQLite file path or "file:" URI.
Engine EngineOf(const QString& location);

// Opens a connection to the store at the location, in its engine.
std::shared_ptr<Connection> OpenConnection(const QString& location,
                                           const ConnectionSettings& settings);

}  // namespace orb::store
