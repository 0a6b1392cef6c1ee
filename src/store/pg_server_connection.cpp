#include "store/pg_server_connection.h"

#include "store/pg_copy_in.h"
#include "store/pg_error_class.h"
#include "store/pg_statement.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::store::pg {

namespace {

// The first key of the store's write lock, an advisory lock whose second key is the schema's
// id: stores in different schemas of one database do not wait for each other.
constexpr int kWriteLockSpace = 0x6f726231;  // "orb1"

// The server's notices (a table that already exists, ...) are not the user's business.
void ignoreNotice(void*, const char*) {}

}  // namespace

std::unique_ptr<BulkInsert> ServerConnection::bulkInsert(const QString& table,
                                                         const QString& columns) {
    return std::make_unique<CopyIn>(*this, table, columns);
}

std::unique_ptr<Statement> ServerConnection::prepareStatement(QStringView sql, bool stream) {
    return std::make_unique<PgStatement>(shared_from_this(), sql.toUtf8(), stream);
}

void ServerConnection::configure() {
    // The server compares and stores text in UTF-8 only in a UTF8 database; in any other
    // encoding names in other scripts would be refused or changed.
    const char* encoding = PQparameterStatus(m_connection, "server_encoding");
    if (!encoding || qstrcmp(encoding, "UTF8") != 0) {
        throw StoreFailure(
            StoreError::CannotOpen,
            u"数据库不是 UTF8 编码，用户存储需要 UTF8 数据库"_s +
                u"：%1 (server_encoding %2)"_s.arg(
                    m_location, QString::fromUtf8(encoding ? encoding : "(unknown)")));
    }
    PQsetNoticeProcessor(m_connection, ignoreNotice, nullptr);
    // The schema path the session was opened with: its reset value comes from the URL's
    // options and the role's and database's settings, never from a SET, so a server
    // connection another client of a pool changed still tells the store's own.
    const Result path(
        PQexec(m_connection,
               "SELECT pg_catalog.quote_literal(CASE WHEN s.reset_val = '' THEN 'pg_temp' ELSE"
               " s.reset_val || ', pg_temp' END) FROM pg_catalog.pg_settings s"
               " WHERE s.name OPERATOR(pg_catalog.=) 'search_path'"));
    if (!Succeeded(path.get()) || PQntuples(path.get()) != 1) {
        fail(path.get());
    }
    m_searchPath = PQgetvalue(path.get(), 0, 0);
}

Result ServerConnection::send(const QByteArray& sql, const Parameters& parameters) {
    std::vector<const char*> values;
    values.reserve(parameters.size());
    for (const auto& parameter : parameters) {
        values.push_back(parameter ? parameter->constData() : nullptr);
    }
    return Result(PQexecParams(m_connection, sql.constData(), int(values.size()), nullptr,
                               values.data(), nullptr, nullptr, 0));
}

Result ServerConnection::run(const QByteArray& sql, const Parameters& parameters) {
    // Every change runs inside a transaction, so a statement outside one only reads: when the
    // server dropped the connection since the last call (a restart, an administrator), it
    // runs again on a new connection. Inside a transaction the work so far is gone with the
    // connection, and the call fails.
    m_cursors.settle();
    if (idle() && PQstatus(m_connection) == CONNECTION_BAD) {
        reconnect();
    }
    Result result = send(sql, parameters);
    if (!Succeeded(result.get()) && idle() && ConnectionBroken(m_connection, result.get())) {
        reconnect();
        result = send(sql, parameters);
    }
    if (!Succeeded(result.get())) {
        fail(result.get());
    }
    return result;
}

QByteArray ServerConnection::transactionSettings() const {
    // Each setting is the transaction's own (SET LOCAL), so nothing stays on the connection
    // for whoever a pooler gives it to next, and nothing another client of the pool left on
    // it counts: the schema path is the one read when the connection was made (see
    // configure()), with temporary tables searched last, never first.
    return "SET LOCAL lock_timeout = " +
           QByteArray::number(qint64(m_settings.busyTimeout.count())) +
           "; SELECT pg_catalog.set_config('search_path', " + m_searchPath + ", true)";
}

void ServerConnection::beginWith(const QByteArray& begin) {
    try {
        runScript(begin + "; " + transactionSettings());
    } catch (...) {
        m_inTransaction = true;  // BEGIN may have gone through before what failed
        rollback();
        throw;
    }
}

void ServerConnection::beginReadCommitted() { beginWith("BEGIN READ ONLY"); }

Result ServerConnection::runPinned(const QByteArray& sql, const Parameters& parameters) {
    if (!idle()) {
        return run(sql, parameters);
    }
    beginWith("BEGIN");
    m_inTransaction = true;
    try {
        Result result = run(sql, parameters);
        commit();
        return result;
    } catch (...) {
        rollback();
        throw;
    }
}

Result ServerConnection::runScript(const QByteArray& sql) {
    m_cursors.settle();
    if (idle() && PQstatus(m_connection) == CONNECTION_BAD) {
        reconnect();
    }
    Result result(PQexec(m_connection, sql.constData()));
    if (!Succeeded(result.get()) && idle() && ConnectionBroken(m_connection, result.get())) {
        reconnect();
        result.reset(PQexec(m_connection, sql.constData()));
    }
    if (!Succeeded(result.get())) {
        fail(result.get());
    }
    return result;
}

void ServerConnection::fail(const PGresult* result) {
    if (m_cursors.anyOpen()) {
        // A failed statement ends the read transaction, and the cursors in it with it.
        rollback();
    }
    if (ConnectionBroken(m_connection, result)) {
        // The server rolled back whatever was open.
        m_inTransaction = false;
        m_cursors.ended();
        fail(StoreError::ConnectionLost, ConstraintKind::None,
             QString::fromUtf8(PQerrorMessage(m_connection)));
    }
    const QByteArray state =
        result ? QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QByteArray();
    const char* message = result ? PQresultErrorMessage(result) : PQerrorMessage(m_connection);
    fail(ClassifyState(state), ConstraintOf(state), QString::fromUtf8(message));
}

void ServerConnection::reconnect() {
    PQreset(m_connection);
    if (PQstatus(m_connection) != CONNECTION_OK) {
        fail(StoreError::ConnectionLost, ConstraintKind::None,
             QString::fromUtf8(PQerrorMessage(m_connection)));
    }
    configure();
}

void ServerConnection::begin(TransactionKind kind) {
    if (m_cursors.anyOpen()) {
        m_cursors.drain();
    }
    // A writer takes the store's write lock at once: one writer at a time per store, as in an
    // SQLite file; readers never wait for it. It waits up to lock_timeout, then fails as busy.
    // One round trip for all of it.
    QByteArray script =
        kind == TransactionKind::Write
            ? "BEGIN; " + transactionSettings() + "; SELECT pg_catalog.pg_advisory_xact_lock(" +
                  QByteArray::number(kWriteLockSpace) +
                  ", n.oid::int4) FROM pg_catalog.pg_namespace n WHERE n.nspname"
                  " OPERATOR(pg_catalog.=) pg_catalog.current_schema()"
            : "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY; " + transactionSettings();
    try {
        runScript(script);
        m_inTransaction = true;
    } catch (...) {
        m_inTransaction = true;  // BEGIN may have gone through before what failed
        rollback();
        throw;
    }
}

void ServerConnection::commit() {
    m_cursors.settle();
    const Result result(PQexec(m_connection, "COMMIT"));
    m_inTransaction = false;
    if (!Succeeded(result.get()) && ConnectionBroken(m_connection, result.get())) {
        // The server may have committed before the connection broke, or not: nobody can say.
        throw StoreFailure(
            StoreError::OutcomeUnknown,
            u"与数据库服务器的连接在提交更改时中断，无法确定更改是否已保存，请刷新后核对"_s +
                u"："_s + m_location + u" (PostgreSQL: "_s +
                QString::fromUtf8(PQerrorMessage(m_connection)).simplified() + u")"_s);
    }
    if (!Succeeded(result.get())) {
        fail(result.get());
    }
    // A transaction that had failed answers COMMIT by rolling back.
    if (qstrcmp(PQcmdStatus(result.get()), "ROLLBACK") == 0) {
        throw StoreFailure(StoreError::Failure,
                           u"事务已失败并已回滚，更改未保存"_s + u"："_s + m_location);
    }
}

void ServerConnection::rollback() noexcept {
    m_cursors.settle();
    if (!idle() && PQstatus(m_connection) == CONNECTION_OK) {
        PQclear(PQexec(m_connection, "ROLLBACK"));
    }
    m_inTransaction = false;
    m_cursors.ended();
}

// PostgreSQL has no header field for it: the layout version is the one row of a table of its own.
int ServerConnection::schemaVersion() {
    const Result exists = runPinned("SELECT to_regclass('store_layout') IS NOT NULL");
    if (qstrcmp(PQgetvalue(exists.get(), 0, 0), "t") != 0) {
        return 0;
    }
    const Result version = runPinned("SELECT max(version) FROM store_layout");
    return PQgetisnull(version.get(), 0, 0)
               ? 0
               : QByteArrayView(PQgetvalue(version.get(), 0, 0)).toInt();
}

void ServerConnection::setSchemaVersion(int version) {
    run("CREATE TABLE IF NOT EXISTS store_layout (version INTEGER NOT NULL)");
    run("DELETE FROM store_layout");
    run("INSERT INTO store_layout (version) VALUES ($1)", {QByteArray::number(version)});
}

}  // namespace orb::store::pg
