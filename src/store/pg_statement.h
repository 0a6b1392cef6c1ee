#pragma once

// One statement on the server connection. Its rows are read whole when it runs, or on a
// streaming connection a chunk at a time through a cursor; either way the connection is free
// between calls, so a list being read never stands in the way of the next statement.

#include <memory>

#include "store/pg_result.h"
#include "store/statement.h"

namespace orb::store::pg {

class ServerConnection;

class PgStatement final : public Statement {
public:
    PgStatement(std::shared_ptr<ServerConnection> connection, QByteArray sql, bool stream)
        : m_connection(std::move(connection)), m_sql(std::move(sql)), m_stream(stream) {}
    ~PgStatement() override { closeCursor(); }
    PgStatement(const PgStatement&) = delete;
    PgStatement& operator=(const PgStatement&) = delete;

    void bind(int parameter, const SqlValue& value) override;
    bool step() override;
    void reset() override {
        closeCursor();
        m_result.reset();
        m_row = -1;
    }

    int columnCount() const override { return m_result ? PQnfields(m_result.get()) : 0; }
    QString columnName(int column) const override {
        return QString::fromUtf8(PQfname(m_result.get(), column));
    }
    ValueKind kind(int column) const override;
    int64_t integer(int column) const override;
    double real(int column) const override { return bytes(column).toDouble(); }
    QString text(int column) const override {
        return TextFromUtf8(PQgetvalue(m_result.get(), m_row, column),
                            PQgetlength(m_result.get(), m_row, column));
    }

private:
    QByteArrayView bytes(int column) const {
        return QByteArrayView(PQgetvalue(m_result.get(), m_row, column),
                              PQgetlength(m_result.get(), m_row, column));
    }

    bool fetchNext();
    void closeCursor() noexcept;

    std::shared_ptr<ServerConnection> m_connection;
    QByteArray m_sql;
    // A list read a chunk at a time through a cursor, unless it runs inside a transaction
    // the caller began (which then reads it whole).
    bool m_stream;
    Parameters m_parameters;
    // The statement's rows, read whole when it runs, or on a streaming connection the chunk
    // fetched last.
    Result m_result;
    int m_row = -1;
    // The open cursor on a streaming connection, and the read transaction it lives in.
    QByteArray m_cursor;
    quint64 m_cursorTransaction = 0;
};

}  // namespace orb::store::pg
