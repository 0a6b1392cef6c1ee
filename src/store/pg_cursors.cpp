#include "store/pg_cursors.h"

#include <algorithm>

#include "store/pg_server_connection.h"

namespace orb::store::pg {

void Cursors::drain() {
    settle();
    for (const QByteArray& cursor : m_names) {
        m_fetched.emplace_back(cursor, m_connection.run("FETCH ALL FROM " + cursor));
        m_fetched.emplace_back(cursor, Result());
    }
    m_names.clear();
    // Only reads were done: ending the transaction closes the cursors.
    m_connection.run("COMMIT");
}

std::pair<QByteArray, quint64> Cursors::declare(const QByteArray& sql,
                                                const Parameters& parameters) {
    if (m_names.empty()) {
        // Read committed: each cursor sees the store as it was when it was declared, and a
        // statement run while another list is still open sees every change committed since.
        m_connection.beginReadCommitted();
        ++m_transaction;
    }
    const QByteArray name = "orb_rows_" + QByteArray::number(++m_declared);
    // Counted open before it is declared: a failure of the declaration then ends the read
    // transaction it began (the connection rolls back when any cursor is open).
    m_names.push_back(name);
    try {
        m_connection.run("DECLARE " + name + " NO SCROLL CURSOR FOR " + sql, parameters);
    } catch (...) {
        std::erase(m_names, name);
        if (m_names.empty()) {
            m_connection.rollback();
        }
        throw;
    }
    return {name, m_transaction};
}

Result Cursors::fetch(const QByteArray& cursor) {
    const QByteArray fetchSql =
        "FETCH FORWARD " + QByteArray::number(kRowsPerFetch) + " FROM " + cursor;
    if (m_fetchAhead == cursor) {
        settle();
    }
    Result result;
    const auto fetched = std::find_if(m_fetched.begin(), m_fetched.end(),
                                      [&](const auto& chunk) { return chunk.first == cursor; });
    if (fetched != m_fetched.end()) {
        result = std::move(fetched->second);
        m_fetched.erase(fetched);
        if (!result) {
            // Read to its end before a transaction began: nothing more.
            return Result(PQmakeEmptyPGresult(m_connection.raw(), PGRES_TUPLES_OK));
        }
        if (!Succeeded(result.get())) {
            m_connection.fail(result.get());
        }
    } else {
        result = m_connection.run(fetchSql);
    }
    if (isOpen(cursor) && PQntuples(result.get()) == kRowsPerFetch &&
        PQsendQuery(m_connection.raw(), fetchSql) == 1) {
        m_fetchAhead = cursor;
    }
    return result;
}

void Cursors::settle() noexcept {
    if (m_fetchAhead.isEmpty()) {
        return;
    }
    Result chunk(PQgetResult(m_connection.raw()));
    while (PGresult* rest = PQgetResult(m_connection.raw())) {
        PQclear(rest);
    }
    m_fetched.emplace_back(std::move(m_fetchAhead), std::move(chunk));
    m_fetchAhead.clear();
}

void Cursors::close(const QByteArray& cursor, quint64 transaction) noexcept {
    settle();
    std::erase_if(m_fetched, [&](const auto& chunk) { return chunk.first == cursor; });
    const auto open = std::find(m_names.begin(), m_names.end(), cursor);
    if (transaction != m_transaction || open == m_names.end()) {
        return;
    }
    m_names.erase(open);
    if (!m_names.empty()) {
        PQclear(PQexec(m_connection.raw(), ("CLOSE " + cursor).constData()));
        return;
    }
    // Only reads were done: ending the transaction either way closes the cursor.
    PQclear(PQexec(m_connection.raw(), "COMMIT"));
}

void Cursors::ended() noexcept {
    std::erase_if(m_fetched, [&](const auto& chunk) { return isOpen(chunk.first); });
    m_names.clear();
}

}  // namespace orb::store::pg
