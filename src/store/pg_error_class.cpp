/*
 * Turns a server failure's SQLSTATE into the store's error kind and constraint kind, and decides
 * whether the connection itself broke. Exact codes are tested before the class prefixes they would
 * otherwise fall under.
 */
#include "store/pg_error_class.h"

namespace orb::store::pg {

// An empty state matches no test and returns Failure.
StoreError ClassifyState(const QByteArray& state) {
    if (state == "55P03" || state == "40001" || state == "40P01" || state == "57014") {
        return StoreError::Busy;  // lock wait over, serialization failure, deadlock, cancel
    }
    if (state == "25006" || state == "42501") {
        return StoreError::ReadOnly;  // read-only transaction, no write permission
    }
    if (state == "53100") {
        return StoreError::Full;
    }
    if (state.startsWith("23")) {
        return StoreError::Constraint;
    }
    if (state == "XX001" || state == "XX002") {
        return StoreError::Corrupt;
    }
    if (state.startsWith("58")) {
        return StoreError::IoError;
    }
    if (state.startsWith("08") || state.startsWith("57P")) {
        return StoreError::ConnectionLost;
    }
    if (state.startsWith("28") || state == "3D000" || state == "53300") {
        return StoreError::CannotOpen;  // refused login, no such database, too many connections
    }
    if (state.startsWith("22") || state.startsWith("54")) {
        return StoreError::InvalidValue;  // a value the database cannot hold
    }
    return StoreError::Failure;
}

// A worked case: "23505" gives Unique, "23514" gives Other, and "42P01" gives None.
ConstraintKind ConstraintOf(const QByteArray& state) {
    if (state == "23505") {
        return ConstraintKind::Unique;
    }
    if (state == "23503") {
        return ConstraintKind::ForeignKey;
    }
    return state.startsWith("23") ? ConstraintKind::Other : ConstraintKind::None;
}

bool ConnectionBroken(const PGconn* connection, const PGresult* result) {
    if (PQstatus(connection) == CONNECTION_BAD) {
        return true;
    }
    // A null result, or a result without a SQLSTATE, leaves the code empty, and that counts as
    // broken.
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QByteArrayView code = state ? QByteArrayView(state) : QByteArrayView();
    // "57P01" counts as broken, but "57014" (a cancel) does not, since only 57P01 through 57P03
    // are listed.
    return code.isEmpty() || code.startsWith("08") || code == "57P01" || code == "57P02" ||
           code == "57P03";
}

}  // namespace orb::store::pg
