#include "store/sqlite_connection.h"

#include <sqlite3.h>
#include <sys/statvfs.h>

#include <QFile>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace orb::store {

namespace {

// By the engine's result code, never by its message text, which changes between versions.
StoreError classify(int code) {
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return StoreError::Busy;
        case SQLITE_READONLY:
            return StoreError::ReadOnly;
        case SQLITE_FULL:
            return StoreError::Full;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return StoreError::Corrupt;
        case SQLITE_CONSTRAINT:
            return StoreError::Constraint;
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
            return StoreError::CannotOpen;
        case SQLITE_IOERR:
            return StoreError::IoError;
        default:
            return StoreError::Failure;
    }
}

ConstraintKind constraintOf(int code) {
    switch (code) {
        case SQLITE_CONSTRAINT_UNIQUE:
            return ConstraintKind::Unique;
        case SQLITE_CONSTRAINT_FOREIGNKEY:
            return ConstraintKind::ForeignKey;
        default:
            return (code & 0xff) == SQLITE_CONSTRAINT ? ConstraintKind::Other
                                                      : ConstraintKind::None;
    }
}

[[noreturn]] void raise(const QString& location, int code, const char* engineMessage) {
    throw EngineFailure(location, Engine::Sqlite, classify(code), constraintOf(code),
                        QString::fromUtf8(engineMessage));
}

class SqliteConnection;

class SqliteStatement final : public Statement {
public:
    SqliteStatement(std::shared_ptr<const SqliteConnection> connection, sqlite3_stmt* statement)
        : m_connection(std::move(connection)), m_statement(statement) {}
    ~SqliteStatement() override { sqlite3_finalize(m_statement); }

    void bind(int parameter, const SqlValue& value) override;
    bool step() override;
    void reset() override { sqlite3_reset(m_statement); }

    int columnCount() const override { return sqlite3_column_count(m_statement); }
    QString columnName(int column) const override {
        return QString::fromUtf8(sqlite3_column_name(m_statement, column));
    }
    ValueKind kind(int column) const override;
    int64_t integer(int column) const override { return sqlite3_column_int64(m_statement, column); }
    double real(int column) const override { return sqlite3_column_double(m_statement, column); }
    QString text(int column) const override {
        // The pointer comes first: asking for the byte count first could convert twice.
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return TextFromUtf8(data, sqlite3_column_bytes(m_statement, column));
    }

private:
    std::shared_ptr<const SqliteConnection> m_connection;
    sqlite3_stmt* m_statement;
};

class SqliteConnection final : public Connection,
                               public std::enable_shared_from_this<SqliteConnection> {
public:
    SqliteConnection(QString location, sqlite3* db) : m_location(std::move(location)), m_db(db) {}
    ~SqliteConnection() override { sqlite3_close_v2(m_db); }

    const QString& location() const override { return m_location; }
    Engine engine() const override { return Engine::Sqlite; }
    using Connection::prepare;
    std::unique_ptr<Statement> prepare(QStringView sql) override;

    void begin(TransactionKind kind) override {
        execute(kind == TransactionKind::Write ? u"BEGIN IMMEDIATE" : u"BEGIN");
    }
    void commit() override { execute(u"COMMIT"); }
    void rollback() noexcept override;

    int schemaVersion() override;
    void setSchemaVersion(int version) override {
        execute(u"PRAGMA user_version = %1"_s.arg(version));
    }
    void prepareJournal() override;

    [[noreturn]] void fail(int code) const { raise(m_location, code, sqlite3_errmsg(m_db)); }

private:
    QString m_location;
    sqlite3* m_db;
};

void SqliteStatement::bind(int parameter, const SqlValue& value) {
    // The SQL names its parameters $1, $2, ... as PostgreSQL does; SQLite knows them by name.
    const QByteArray name = '$' + QByteArray::number(parameter);
    const int index = sqlite3_bind_parameter_index(m_statement, name.constData());
    if (index == 0) {
        throw StoreFailure(StoreError::Failure,
                           u"The statement has no parameter %1."_s.arg(QString::fromLatin1(name)));
    }
    int rc = SQLITE_OK;
    if (const auto* number = std::get_if<int64_t>(&value)) {
        rc = sqlite3_bind_int64(m_statement, index, *number);
    } else if (const auto* text = std::get_if<QString>(&value)) {
        const QByteArray utf8 = text->toUtf8();
        rc = sqlite3_bind_text64(m_statement, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
    } else {
        rc = sqlite3_bind_null(m_statement, index);
    }
    if (rc != SQLITE_OK) {
        m_connection->fail(rc);
    }
}

bool SqliteStatement::step() {
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    m_connection->fail(rc);
}

ValueKind SqliteStatement::kind(int column) const {
    switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_INTEGER:
            return ValueKind::Integer;
        case SQLITE_FLOAT:
            return ValueKind::Real;
        case SQLITE_TEXT:
            return ValueKind::Text;
        case SQLITE_BLOB:
            return ValueKind::Blob;
        default:
            return ValueKind::Null;
    }
}

std::unique_ptr<Statement> SqliteConnection::prepare(QStringView sql) {
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare16_v3(m_db, sql.utf16(), int(sql.size() * sizeof(char16_t)), 0,
                                        &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        fail(rc);
    }
    return std::make_unique<SqliteStatement>(shared_from_this(), statement);
}

void SqliteConnection::rollback() noexcept {
    // Some failures (a full disk, an I/O error) already rolled the transaction back.
    if (sqlite3_get_autocommit(m_db) == 0) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

int SqliteConnection::schemaVersion() {
    const auto statement = prepare(u"PRAGMA user_version");
    return statement->step() ? int(statement->integer(0)) : 0;
}

void SqliteConnection::prepareJournal() {
    // Readers go on while one connection writes. A read-only store keeps the mode it has.
    prepare(u"PRAGMA journal_mode = WAL")->step();
}

// A store on a medium that takes no writes (a write-protected share, a snapshot) cannot change
// under anybody, so SQLite may read it without the shared index it cannot make beside it.
QString readableLocation(const QString& location) {
    if (location.startsWith(u"file:"_s) || location == u":memory:"_s) {
        return location;
    }
    struct statvfs medium {};
    if (::statvfs(QFile::encodeName(location).constData(), &medium) != 0 ||
        (medium.f_flag & ST_RDONLY) == 0) {
        return location;
    }
    return u"file:"_s + QString::fromLatin1(QUrl::toPercentEncoding(location, "/")) +
           u"?immutable=1"_s;
}

}  // namespace

std::shared_ptr<Connection> OpenSqliteConnection(const QString& location,
                                                 const SqliteSettings& settings) {
    int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    if (settings.create) {
        flags |= SQLITE_OPEN_CREATE;
    }
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(readableLocation(location).toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QByteArray message =
            db ? QByteArray(sqlite3_errmsg(db)) : QByteArray(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        raise(location, rc, message.constData());
    }
    auto connection = std::make_shared<SqliteConnection>(location, db);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, int(settings.busyTimeout.count()));
    connection->execute(u"PRAGMA foreign_keys = ON");
    connection->execute(u"PRAGMA synchronous = FULL");
    if (settings.queryOnly) {
        connection->execute(u"PRAGMA query_only = ON");
    }
    return connection;
}

}  // namespace orb::store
