#pragma once

#include <memory>

#include <QString>

#include "store/statement.h"

namespace orb::store {

// Opens a store in a PostgreSQL database. The location is a libpq connection URI,
// postgresql://user@host/db (a socket folder as host works: postgresql://user@/db?host=/run/x;
// options=-csearch_path%3Dname puts the store's tables in that schema). The database must exist
// and use the UTF8 encoding; the store's tables are made in it on first use. Raises EngineError
// naming the location (without its password) when the server cannot be reached.
std::shared_ptr<Connection> OpenPostgresConnection(const QString& location,
                                                   const ConnectionSettings& settings);

}  // namespace orb::store
