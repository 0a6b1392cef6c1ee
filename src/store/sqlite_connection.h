#pragma once

#include <memory>

#include <QString>

#include "store/statement.h"

namespace orb::store {

using SqliteSettings = ConnectionSettings;

// Opens an SQLite store. The location is a file path or an SQLite "file:" URI (which may ask
// for mode=ro). Raises EngineError naming the location when the file cannot be opened.
std::shared_ptr<Connection> OpenSqliteConnection(const QString& location,
                                                 const SqliteSettings& settings);

// Raises the EngineError for an SQLite result code, naming the store and quoting SQLite.
[[noreturn]] void RaiseSqliteFailure(const QString& location, int code, const char* engineMessage);

}  // namespace orb::store
