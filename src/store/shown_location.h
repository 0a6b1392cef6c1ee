#pragma once

#include <QString>

namespace orb::store {

// A store's location as it may be shown, logged or recorded: a PostgreSQL location less every
// secret libpq reads from it (a password in the user part, password=, sslpassword=, however
// the keyword is spelled or percent-encoded), rebuilt from what libpq parsed; as given when it
// holds none. One libpq cannot read shows only its server. An SQLite location is a path,
// shown as it is.
QString LocationWithoutPassword(const QString& location);

}  // namespace orb::store
