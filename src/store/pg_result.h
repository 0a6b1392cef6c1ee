#pragma once

// A server's answer to one statement, and a statement's parameters, as libpq takes them.

#include <libpq-fe.h>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>

namespace orb::store::pg {

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// A statement's parameters as text, NULL where none is given.
using Parameters = std::vector<std::optional<QByteArray>>;

inline bool Succeeded(const PGresult* result) {
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// Rows a streaming statement fetches at a time: a few megabytes at most, and few enough round
// trips that reading through a cursor costs no more than reading the result whole.
inline constexpr int kRowsPerFetch = 20000;

}  // namespace orb::store::pg
