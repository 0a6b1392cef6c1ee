#pragma once

// One connection to the server, shared by everything this thread opens on the store (the
// services, the lists, the host's own reads), so a process holds at most one. Nothing is left
// on it between transactions: every setting lives in the transaction that needs it, cursors
// live in their transaction, statements are unnamed. A connection pooler in transaction
// mode can therefore hand the server connection to another client after each transaction.

#include <libpq-fe.h>
#include <memory>

#include <QString>

#include "store/pg_cursors.h"
#include "store/pg_result.h"
#include "store/statement.h"
#include "store/store_codes.h"

namespace orb::store::pg {

class ServerConnection final : public Connection,
                               public std::enable_shared_from_this<ServerConnection> {
public:
    ServerConnection(QString location, PGconn* connection, const ConnectionSettings& settings)
        : m_location(std::move(location)), m_connection(connection), m_settings(settings) {}
    ~ServerConnection() override { PQfinish(m_connection); }
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    // Checks what the server is, and reads the schema path the session was opened with, after
    // every connect. Sets nothing on the session.
    void configure();

    const QString& location() const override { return m_location; }
    Engine engine() const override { return Engine::Postgres; }
    using Connection::prepare;
    std::unique_ptr<Statement> prepare(QStringView sql) override {
        return prepareStatement(sql, false);
    }
    std::unique_ptr<Statement> prepareStatement(QStringView sql, bool stream);

    void begin(TransactionKind kind) override;
    void commit() override;
    void rollback() noexcept override;

    int schemaVersion() override;
    void setSchemaVersion(int version) override;
    void prepareJournal() override {}
    // COPY ... FROM STDIN.
    std::unique_ptr<BulkInsert> bulkInsert(const QString& table, const QString& columns) override;

    // Runs one statement with its parameters (NULL where none is given) and answers its rows.
    Result run(const QByteArray& sql, const Parameters& parameters = {});
    // The same for a statement of the store's: outside any transaction it runs in one of its
    // own, so it sees the store's schema however others left the session.
    Result runPinned(const QByteArray& sql, const Parameters& parameters = {});
    // Starts a read-only transaction (read committed), set up as every transaction is.
    void beginReadCommitted();

    // Whether a list is read through a cursor now: not inside a transaction the caller began.
    bool streamsNow() const { return !m_inTransaction; }
    Cursors& cursors() { return m_cursors; }
    PGconn* raw() const { return m_connection; }

    [[noreturn]] void fail(StoreError kind, ConstraintKind constraint,
                           const QString& message) const {
        throw EngineFailure(m_location, Engine::Postgres, kind, constraint, message);
    }
    // Raises the failure a result reports, ending the cursors' read transaction first.
    [[noreturn]] void fail(const PGresult* result);

private:
    Result send(const QByteArray& sql, const Parameters& parameters);
    // Several statements in one round trip (no parameters): the last one's result, or the
    // first error.
    Result runScript(const QByteArray& sql);
    // What every transaction sets first (see begin()).
    QByteArray transactionSettings() const;
    // Runs this BEGIN with the settings, in one round trip.
    void beginWith(const QByteArray& begin);
    void reconnect();
    bool idle() const { return !m_inTransaction && !m_cursors.anyOpen(); }

    QString m_location;
    PGconn* m_connection;
    ConnectionSettings m_settings;
    // The session's configured schema path with temporary tables last, as an SQL literal.
    QByteArray m_searchPath;
    // A transaction begun by begin(), and the read transaction of the open cursors; never
    // both at once.
    bool m_inTransaction = false;
    Cursors m_cursors{*this};
};

// What the host opens for reading lists: the thread's connection, whose statements stream.
class StreamingView final : public Connection {
public:
    explicit StreamingView(std::shared_ptr<ServerConnection> connection)
        : m_connection(std::move(connection)) {}

    const QString& location() const override { return m_connection->location(); }
    Engine engine() const override { return Engine::Postgres; }
    using Connection::prepare;
    std::unique_ptr<Statement> prepare(QStringView sql) override {
        return m_connection->prepareStatement(sql, true);
    }
    void begin(TransactionKind kind) override { m_connection->begin(kind); }
    void commit() override { m_connection->commit(); }
    void rollback() noexcept override { m_connection->rollback(); }
    int schemaVersion() override { return m_connection->schemaVersion(); }
    void setSchemaVersion(int version) override { m_connection->setSchemaVersion(version); }
    void prepareJournal() override {}

private:
    std::shared_ptr<ServerConnection> m_connection;
};

}  // namespace orb::store::pg
