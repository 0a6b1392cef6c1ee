#pragma once

// Rows added to a PostgreSQL table through COPY ... FROM STDIN: the rows stream to the server
// in large parts instead of one round trip each.

#include "store/pg_server_connection.h"

namespace orb::store::pg {

class CopyIn final : public BulkInsert {
public:
    CopyIn(ServerConnection& connection, const QString& table, const QString& columns);
    ~CopyIn() override;
    CopyIn(const CopyIn&) = delete;
    CopyIn& operator=(const CopyIn&) = delete;

    void add(std::span<const SqlValue> row) override;
    void finish() override;

private:
    void flush();

    ServerConnection& m_connection;
    QByteArray m_buffer;
    bool m_open = false;
};

}  // namespace orb::store::pg
