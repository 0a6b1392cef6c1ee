#pragma once

// What a failure of the server means, told by its SQLSTATE, never by the message text, which is
// translated and changes between versions.

#include <libpq-fe.h>

#include <QByteArray>

#include "store/statement.h"
#include "store/store_codes.h"

namespace orb::store::pg {

StoreError ClassifyState(const QByteArray& state);
ConstraintKind ConstraintOf(const QByteArray& state);

// Whether the failure was the connection's, not the statement's: libpq's own errors carry no
// SQLSTATE (a server gone without a word), and the server's are class 08 or an
// administrator's or a crash's shutdown.
bool ConnectionBroken(const PGconn* connection, const PGresult* result);

}  // namespace orb::store::pg
