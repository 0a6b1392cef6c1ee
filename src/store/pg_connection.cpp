#include "store/pg_connection.h"

#include <algorithm>
#include <chrono>
#include <libpq-fe.h>
#include <map>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

namespace orb::store {

namespace {

// The built-in types' ids are fixed in every server's catalogue.
constexpr Oid kBoolOid = 16;
constexpr Oid kByteaOid = 17;
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;
constexpr Oid kOidOid = 26;
constexpr Oid kFloat4Oid = 700;
constexpr Oid kFloat8Oid = 701;
constexpr Oid kNumericOid = 1700;

// How long a connection is tried again while the server has no free one.
constexpr std::chrono::milliseconds kNoFreeConnectionWait(4000);

// The first key of the store's write lock, an advisory lock whose second key is the schema's
// id: stores in different schemas of one database do not wait for each other.
constexpr int kWriteLockSpace = 0x6f726231;  // "orb1"

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;
// A statement's parameters as text, NULL where none is given.
using Parameters = std::vector<std::optional<QByteArray>>;

// By the SQLSTATE, never by the message text, which is translated and changes between versions.
StoreError classify(const QByteArray& state) {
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

ConstraintKind constraintOf(const QByteArray& state) {
    if (state == "23505") {
        return ConstraintKind::Unique;
    }
    if (state == "23503") {
        return ConstraintKind::ForeignKey;
    }
    return state.startsWith("23") ? ConstraintKind::Other : ConstraintKind::None;
}

bool succeeded(const PGresult* result) {
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// Rows a streaming statement fetches at a time: a few megabytes at most, and few enough round
// trips that reading through a cursor costs no more than reading the result whole.
constexpr int kRowsPerFetch = 20000;

// The server's notices (a table that already exists, ...) are not the user's business.
void ignoreNotice(void*, const char*) {}

class PgConnection;

class PgStatement final : public Statement {
public:
    PgStatement(std::shared_ptr<PgConnection> connection, QByteArray sql, bool stream)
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

    std::shared_ptr<PgConnection> m_connection;
    QByteArray m_sql;
    // A list read a chunk at a time through a cursor, unless it runs inside a transaction
    // the caller began (which then reads it whole).
    bool m_stream;
    Parameters m_parameters;
    // The statement's rows, read whole when it runs, or on a streaming connection the chunk
    // fetched last. Either way the connection is free between calls, so a list being read
    // never stands in the way of the next statement.
    Result m_result;
    int m_row = -1;
    // The open cursor on a streaming connection, and the read transaction it lives in.
    QByteArray m_cursor;
    quint64 m_cursorTransaction = 0;
};

// The lists one connection reads a chunk at a time through cursors. The open cursors share one
// read transaction, begun with the first and ended with the last. A full chunk asks the server
// for the next one at once (the fetch ahead), so the server prepares it while the caller reads;
// a chunk taken in because another command needed the connection is kept for its cursor.
class PgCursors {
public:
    explicit PgCursors(PgConnection& connection) : m_connection(connection) {}

    bool anyOpen() const { return m_open > 0; }
    // Declares a cursor over the query: answers its name, and the number of its read
    // transaction for close().
    std::pair<QByteArray, quint64> declare(const QByteArray& sql, const Parameters& parameters);
    // The cursor's next chunk; an empty one when it is read to its end.
    Result fetch(const QByteArray& cursor);
    // Closes the cursor, and ends the read transaction with the last one. A cursor whose
    // transaction is already over (an error, a lost connection) needs nothing.
    void close(const QByteArray& cursor, quint64 transaction) noexcept;
    // Takes in the chunk asked for ahead, if one is on its way, and keeps it for its cursor:
    // the connection is then free for the next command.
    void settle() noexcept;
    // A transaction is about to begin while lists are open: their remaining rows are read now
    // and kept for them, and their read transaction ends, so the new one starts clean.
    void drain();
    // The read transaction is over (rolled back, or gone with the connection): the open
    // cursors went with it, and so do their chunks; lists read to their end keep theirs.
    void ended() noexcept;

private:
    bool isOpen(const QByteArray& cursor) const {
        return std::find(m_names.begin(), m_names.end(), cursor) != m_names.end();
    }

    PgConnection& m_connection;
    int m_open = 0;
    std::vector<QByteArray> m_names;
    quint64 m_transaction = 0;
    quint64 m_declared = 0;
    // The cursor whose next chunk is on its way, and chunks taken in before their cursor
    // asked for them. A chunk without a result marks a cursor read to its end.
    QByteArray m_fetchAhead;
    std::vector<std::pair<QByteArray, Result>> m_fetched;
};

// One connection to the server, shared by everything this thread opens on the store (the
// services, the lists, the host's own reads), so a process holds at most one. Nothing is left
// on it between transactions: every setting lives in the transaction that needs it, cursors
// live in their transaction, statements are unnamed. A connection pooler in transaction
// mode can therefore hand the server connection to another client after each transaction.
class PgConnection final : public Connection, public std::enable_shared_from_this<PgConnection> {
public:
    PgConnection(QString location, PGconn* connection, const ConnectionSettings& settings)
        : m_location(std::move(location)), m_connection(connection), m_settings(settings) {}
    ~PgConnection() override { PQfinish(m_connection); }

    // Checks what the server is, after every connect. Sets nothing on the session.
    void configure();

    const QString& location() const override { return m_location; }
    Engine engine() const override { return Engine::Postgres; }
    using Connection::prepare;
    std::unique_ptr<Statement> prepare(QStringView sql) override {
        return prepareStatement(sql, false);
    }
    std::unique_ptr<Statement> prepareStatement(QStringView sql, bool stream) {
        return std::make_unique<PgStatement>(shared_from_this(), sql.toUtf8(), stream);
    }

    void begin(TransactionKind kind) override;
    void commit() override;
    void rollback() noexcept override;

    int schemaVersion() override;
    void setSchemaVersion(int version) override;
    void prepareJournal() override {}

    // Runs one statement with its parameters (NULL where none is given) and answers its rows.
    Result run(const QByteArray& sql, const Parameters& parameters = {});

    // Whether a list is read through a cursor now: not inside a transaction the caller began.
    bool streamsNow() const { return !m_inTransaction; }
    PgCursors& cursors() { return m_cursors; }

    [[noreturn]] void fail(StoreError kind, ConstraintKind constraint,
                           const QString& message) const {
        throw EngineFailure(m_location, Engine::Postgres, kind, constraint, message);
    }

private:
    friend class PgCursors;

    Result send(const QByteArray& sql, const Parameters& parameters);
    // Several statements in one round trip (no parameters): the last one's result, or the
    // first error.
    Result runScript(const QByteArray& sql);
    [[noreturn]] void fail(const PGresult* result);
    void reconnect();
    bool idle() const { return !m_inTransaction && !m_cursors.anyOpen(); }
    // Whether the failure was the connection's, not the statement's: libpq's own errors carry
    // no SQLSTATE (a server gone without a word), and the server's are class 08 or an
    // administrator's or a crash's shutdown.
    bool broken(const PGresult* result) const {
        if (PQstatus(m_connection) == CONNECTION_BAD) {
            return true;
        }
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        const QByteArrayView code = state ? QByteArrayView(state) : QByteArrayView();
        return code.isEmpty() || code.startsWith("08") || code == "57P01" || code == "57P02" ||
               code == "57P03";
    }

    QString m_location;
    PGconn* m_connection;
    ConnectionSettings m_settings;
    // A transaction begun by begin(), and the read transaction of the open cursors; never
    // both at once.
    bool m_inTransaction = false;
    PgCursors m_cursors{*this};
};

// What the host opens for reading lists: the thread's connection, whose statements stream.
class PgStreamingView final : public Connection {
public:
    explicit PgStreamingView(std::shared_ptr<PgConnection> connection)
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
    std::shared_ptr<PgConnection> m_connection;
};

void PgStatement::bind(int parameter, const SqlValue& value) {
    if (parameter < 1) {
        throw StoreFailure(StoreError::Failure, u"语句没有该参数"_s + u"：$%1"_s.arg(parameter));
    }
    if (std::size_t(parameter) > m_parameters.size()) {
        m_parameters.resize(std::size_t(parameter));
    }
    std::optional<QByteArray>& slot = m_parameters[std::size_t(parameter - 1)];
    if (const auto* number = std::get_if<int64_t>(&value)) {
        slot = QByteArray::number(qint64(*number));
    } else if (const auto* text = std::get_if<QString>(&value)) {
        slot = text->toUtf8();
        // Parameters travel as C strings, and the server's text type has no zero character.
        if (slot->contains('\0')) {
            throw StoreFailure(StoreError::InvalidValue,
                               u"文本含有字符 U+0000，数据库服务器无法存放"_s + u"："_s +
                                   m_connection->location());
        }
    } else {
        slot.reset();
    }
}

bool PgStatement::step() {
    if (!m_stream || (!m_result && m_cursor.isEmpty() && !m_connection->streamsNow())) {
        m_stream = false;
        if (!m_result) {
            m_result = m_connection->run(m_sql, m_parameters);
        }
        ++m_row;
        return m_row < PQntuples(m_result.get());
    }
    if (!m_result && m_cursor.isEmpty()) {
        std::tie(m_cursor, m_cursorTransaction) =
            m_connection->cursors().declare(m_sql, m_parameters);
        return fetchNext();
    }
    ++m_row;
    if (m_row < PQntuples(m_result.get())) {
        return true;
    }
    // A short chunk was the last one.
    if (m_cursor.isEmpty() || PQntuples(m_result.get()) < kRowsPerFetch) {
        closeCursor();
        return false;
    }
    return fetchNext();
}

bool PgStatement::fetchNext() {
    m_result.reset();  // the chunk read before is not needed while the next one arrives
    m_result = m_connection->cursors().fetch(m_cursor);
    m_row = 0;
    if (PQntuples(m_result.get()) > 0) {
        return true;
    }
    closeCursor();
    return false;
}

void PgStatement::closeCursor() noexcept {
    if (!m_cursor.isEmpty()) {
        m_connection->cursors().close(m_cursor, m_cursorTransaction);
        m_cursor.clear();
    }
}

ValueKind PgStatement::kind(int column) const {
    if (PQgetisnull(m_result.get(), m_row, column)) {
        return ValueKind::Null;
    }
    switch (PQftype(m_result.get(), column)) {
        case kBoolOid:
        case kInt2Oid:
        case kInt4Oid:
        case kInt8Oid:
        case kOidOid:
            return ValueKind::Integer;
        case kFloat4Oid:
        case kFloat8Oid:
        case kNumericOid:
            return ValueKind::Real;
        case kByteaOid:
            return ValueKind::Blob;
        default:
            return ValueKind::Text;
    }
}

int64_t PgStatement::integer(int column) const {
    const QByteArrayView value = bytes(column);
    if (PQftype(m_result.get(), column) == kBoolOid) {
        return value == "t" ? 1 : 0;
    }
    return value.toLongLong();
}

void PgConnection::configure() {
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
}

Result PgConnection::send(const QByteArray& sql, const Parameters& parameters) {
    std::vector<const char*> values;
    values.reserve(parameters.size());
    for (const auto& parameter : parameters) {
        values.push_back(parameter ? parameter->constData() : nullptr);
    }
    return Result(PQexecParams(m_connection, sql.constData(), int(values.size()), nullptr,
                               values.data(), nullptr, nullptr, 0));
}

Result PgConnection::run(const QByteArray& sql, const Parameters& parameters) {
    // Every change runs inside a transaction, so a statement outside one only reads: when the
    // server dropped the connection since the last call (a restart, an administrator), it
    // runs again on a new connection. Inside a transaction the work so far is gone with the
    // connection, and the call fails.
    m_cursors.settle();
    if (idle() && PQstatus(m_connection) == CONNECTION_BAD) {
        reconnect();
    }
    Result result = send(sql, parameters);
    if (!succeeded(result.get()) && idle() && broken(result.get())) {
        reconnect();
        result = send(sql, parameters);
    }
    if (!succeeded(result.get())) {
        fail(result.get());
    }
    return result;
}

Result PgConnection::runScript(const QByteArray& sql) {
    m_cursors.settle();
    if (idle() && PQstatus(m_connection) == CONNECTION_BAD) {
        reconnect();
    }
    Result result(PQexec(m_connection, sql.constData()));
    if (!succeeded(result.get()) && idle() && broken(result.get())) {
        reconnect();
        result.reset(PQexec(m_connection, sql.constData()));
    }
    if (!succeeded(result.get())) {
        fail(result.get());
    }
    return result;
}

void PgCursors::drain() {
    settle();
    for (const QByteArray& cursor : m_names) {
        m_fetched.emplace_back(cursor, m_connection.run("FETCH ALL FROM " + cursor));
        m_fetched.emplace_back(cursor, Result());
    }
    m_names.clear();
    m_open = 0;
    // Only reads were done: ending the transaction closes the cursors.
    m_connection.run("COMMIT");
}

std::pair<QByteArray, quint64> PgCursors::declare(const QByteArray& sql,
                                                  const Parameters& parameters) {
    if (m_open == 0) {
        // Read committed: each cursor sees the store as it was when it was declared, and a
        // statement run while another list is still open sees every change committed since.
        m_connection.run("BEGIN READ ONLY");
        m_open = 1;  // the transaction is open from here
        ++m_transaction;
        m_names.clear();
    } else {
        ++m_open;
    }
    const QByteArray name = "orb_rows_" + QByteArray::number(++m_declared);
    try {
        m_connection.run("DECLARE " + name + " NO SCROLL CURSOR FOR " + sql, parameters);
    } catch (...) {
        if (--m_open == 0) {
            m_connection.rollback();
        }
        throw;
    }
    m_names.push_back(name);
    return {name, m_transaction};
}

Result PgCursors::fetch(const QByteArray& cursor) {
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
            return Result(PQmakeEmptyPGresult(m_connection.m_connection, PGRES_TUPLES_OK));
        }
        if (!succeeded(result.get())) {
            m_connection.fail(result.get());
        }
    } else {
        result = m_connection.run(fetchSql);
    }
    if (isOpen(cursor) && PQntuples(result.get()) == kRowsPerFetch &&
        PQsendQuery(m_connection.m_connection, fetchSql) == 1) {
        m_fetchAhead = cursor;
    }
    return result;
}

void PgCursors::settle() noexcept {
    if (m_fetchAhead.isEmpty()) {
        return;
    }
    Result chunk(PQgetResult(m_connection.m_connection));
    while (PGresult* rest = PQgetResult(m_connection.m_connection)) {
        PQclear(rest);
    }
    m_fetched.emplace_back(std::move(m_fetchAhead), std::move(chunk));
    m_fetchAhead.clear();
}

void PgCursors::close(const QByteArray& cursor, quint64 transaction) noexcept {
    settle();
    std::erase_if(m_fetched, [&](const auto& chunk) { return chunk.first == cursor; });
    const auto open = std::find(m_names.begin(), m_names.end(), cursor);
    if (transaction != m_transaction || open == m_names.end()) {
        return;
    }
    m_names.erase(open);
    if (--m_open > 0) {
        PQclear(PQexec(m_connection.m_connection, ("CLOSE " + cursor).constData()));
        return;
    }
    // Only reads were done: ending the transaction either way closes the cursor.
    PQclear(PQexec(m_connection.m_connection, "COMMIT"));
}

void PgCursors::ended() noexcept {
    std::erase_if(m_fetched, [&](const auto& chunk) { return isOpen(chunk.first); });
    m_open = 0;
    m_names.clear();
}

void PgConnection::fail(const PGresult* result) {
    if (m_cursors.anyOpen()) {
        // A failed statement ends the read transaction, and the cursors in it with it.
        rollback();
    }
    if (broken(result)) {
        // The server rolled back whatever was open.
        m_inTransaction = false;
        m_cursors.ended();
        fail(StoreError::ConnectionLost, ConstraintKind::None,
             QString::fromUtf8(PQerrorMessage(m_connection)));
    }
    const QByteArray state =
        result ? QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QByteArray();
    const char* message = result ? PQresultErrorMessage(result) : PQerrorMessage(m_connection);
    fail(classify(state), constraintOf(state), QString::fromUtf8(message));
}

void PgConnection::reconnect() {
    PQreset(m_connection);
    if (PQstatus(m_connection) != CONNECTION_OK) {
        fail(StoreError::ConnectionLost, ConstraintKind::None,
             QString::fromUtf8(PQerrorMessage(m_connection)));
    }
    configure();
}

void PgConnection::begin(TransactionKind kind) {
    if (m_cursors.anyOpen()) {
        m_cursors.drain();
    }
    // Each setting is the transaction's own (SET LOCAL), so nothing stays on the connection
    // for whoever a pooler gives it to next. A writer takes the store's write lock at once:
    // one writer at a time per store, as in an SQLite file; readers never wait for it. It
    // waits up to lock_timeout, then fails as busy. One round trip for all of it.
    const QByteArray lockTimeout =
        "SET LOCAL lock_timeout = " + QByteArray::number(qint64(m_settings.busyTimeout.count()));
    QByteArray script = kind == TransactionKind::Write
                            ? "BEGIN; " + lockTimeout + "; SELECT pg_advisory_xact_lock(" +
                                  QByteArray::number(kWriteLockSpace) +
                                  ", n.oid::int4) FROM pg_namespace n WHERE n.nspname = "
                                  "current_schema()"
                            : "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY; " + lockTimeout;
    try {
        runScript(script);
        m_inTransaction = true;
    } catch (...) {
        m_inTransaction = true;  // BEGIN may have gone through before what failed
        rollback();
        throw;
    }
}

void PgConnection::commit() {
    m_cursors.settle();
    const Result result(PQexec(m_connection, "COMMIT"));
    m_inTransaction = false;
    if (!succeeded(result.get()) && broken(result.get())) {
        // The server may have committed before the connection broke, or not: nobody can say.
        throw StoreFailure(
            StoreError::OutcomeUnknown,
            u"与数据库服务器的连接在提交更改时中断，无法确定更改是否已保存，请刷新后核对"_s +
                u"："_s + m_location + u" (PostgreSQL: "_s +
                QString::fromUtf8(PQerrorMessage(m_connection)).simplified() + u")"_s);
    }
    if (!succeeded(result.get())) {
        fail(result.get());
    }
    // A transaction that had failed answers COMMIT by rolling back.
    if (qstrcmp(PQcmdStatus(result.get()), "ROLLBACK") == 0) {
        throw StoreFailure(StoreError::Failure,
                           u"事务已失败并已回滚，更改未保存"_s + u"："_s + m_location);
    }
}

void PgConnection::rollback() noexcept {
    m_cursors.settle();
    if (!idle() && PQstatus(m_connection) == CONNECTION_OK) {
        PQclear(PQexec(m_connection, "ROLLBACK"));
    }
    m_inTransaction = false;
    m_cursors.ended();
}

// PostgreSQL has no header field for it: the layout version is the one row of a table of its own.
int PgConnection::schemaVersion() {
    const Result exists = run("SELECT to_regclass('store_layout') IS NOT NULL");
    if (qstrcmp(PQgetvalue(exists.get(), 0, 0), "t") != 0) {
        return 0;
    }
    const Result version = run("SELECT max(version) FROM store_layout");
    return PQgetisnull(version.get(), 0, 0)
               ? 0
               : QByteArrayView(PQgetvalue(version.get(), 0, 0)).toInt();
}

void PgConnection::setSchemaVersion(int version) {
    run("CREATE TABLE IF NOT EXISTS store_layout (version INTEGER NOT NULL)");
    run("DELETE FROM store_layout");
    run("INSERT INTO store_layout (version) VALUES ($1)", {QByteArray::number(version)});
}

}  // namespace

QString LocationWithoutPassword(const QString& location) {
    static const QRegularExpression userPassword(u"^(postgres(?:ql)?://[^:@/?]*):[^@/?]*@"_s);
    static const QRegularExpression passwordParameter(u"([?&])password=[^&]*&?"_s);
    QString shown = location;
    shown.replace(userPassword, u"\\1@"_s);
    shown.replace(passwordParameter, u"\\1"_s);
    if (shown.endsWith(u'?') || shown.endsWith(u'&')) {
        shown.chop(1);
    }
    return shown;
}

namespace {

bool noFreeConnection(const QString& message) {
    // libpq gives no SQLSTATE for a refused connection; these are the server's words for 53300
    // (too_many_connections) and for the slots it keeps for superusers.
    return message.contains(u"too many clients"_s) ||
           message.contains(u"remaining connection slots are reserved"_s) ||
           message.contains(u"no more connections allowed"_s);
}

std::shared_ptr<PgConnection> connect(const QString& location, const ConnectionSettings& settings) {
    const QString shown = LocationWithoutPassword(location);
    const QByteArray uri = location.toUtf8();
    // Keywords are taken in order, the last one given wins: the URI may change the first two,
    // not the encoding the store's text travels in.
    const char* const keywords[] = {"connect_timeout", "application_name", "dbname",
                                    "client_encoding", nullptr};
    const char* const values[] = {"10", "orb-usermgr", uri.constData(), "UTF8", nullptr};
    // A server with every connection taken may free one in a moment: a few tries over a few
    // seconds, then a refusal that says what to do about it.
    QElapsedTimer waited;
    waited.start();
    std::chrono::milliseconds pause(100);
    for (;;) {
        PGconn* raw = PQconnectdbParams(keywords, values, 1);
        if (!raw) {
            throw EngineFailure(shown, Engine::Postgres, StoreError::Failure, ConstraintKind::None,
                                u"out of memory"_s);
        }
        if (PQstatus(raw) == CONNECTION_OK) {
            auto connection = std::make_shared<PgConnection>(shown, raw, settings);
            connection->configure();
            return connection;
        }
        const QString message = QString::fromUtf8(PQerrorMessage(raw)).simplified();
        PQfinish(raw);
        if (!noFreeConnection(message)) {
            throw EngineFailure(shown, Engine::Postgres, StoreError::CannotOpen,
                                ConstraintKind::None, message);
        }
        if (waited.elapsed() + pause.count() > kNoFreeConnectionWait.count()) {
            throw StoreFailure(
                StoreError::NoFreeConnection,
                u"数据库服务器的连接已全部占用，请稍后再试；多台工作站共用存储时，请在服务器前使用连接池（如 PgBouncer）"_s +
                    u"："_s + shown + u" (PostgreSQL: "_s + message + u")"_s);
        }
        QThread::msleep(static_cast<unsigned long>(pause.count()));
        pause = std::min(pause * 2, std::chrono::milliseconds(1000));
    }
}

// The connections this thread opened, by location: everything on the thread shares one.
std::map<QString, std::weak_ptr<PgConnection>>& threadConnections() {
    thread_local std::map<QString, std::weak_ptr<PgConnection>> connections;
    return connections;
}

}  // namespace

std::shared_ptr<Connection> OpenPostgresConnection(const QString& location,
                                                   const ConnectionSettings& settings) {
    std::shared_ptr<PgConnection> connection;
    if (settings.shared) {
        auto& connections = threadConnections();
        connection = connections[location].lock();
        if (!connection) {
            connection = connect(location, settings);
            connections[location] = connection;
        }
    } else {
        connection = connect(location, settings);
    }
    if (settings.streamRows) {
        return std::make_shared<PgStreamingView>(connection);
    }
    return connection;
}

}  // namespace orb::store
