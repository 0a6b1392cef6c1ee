/*
 * Picks the engine from the location text alone and opens the connection with that engine's
 * opener.
 */
#include "store/open_connection.h"

#include "store/pg_connection.h"
#include "store/sqlite_connection.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::store {

Engine EngineOf(const QString& location) {
    // The prefixes libpq itself takes as a URI.
    return location.startsWith(u"postgresql://"_s) || location.startsWith(u"postgres://"_s)
               ? Engine::Postgres
               : Engine::Sqlite;
}

std::shared_ptr<Connection> OpenConnection(const QString& location,
                                           const ConnectionSettings& settings) {
    return EngineOf(location) == Engine::Postgres ? OpenPostgresConnection(location, settings)
                                                  : OpenSqliteConnection(location, settings);
}

}  // namespace orb::store
