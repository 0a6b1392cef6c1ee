#pragma once

// The small statement interface every store engine implements: prepare, bind, step, read a
// column, transactions. The services speak only to this, so the SQL they run (store_sql.h)
// is the same whichever engine holds the data.

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <variant>

#include <QString>
#include <QStringView>

#include "automation/runtime_error.h"
#include "store/store_codes.h"

namespace orb::store {

// A parameter value: NULL, an integer or a text.
using SqlValue = std::variant<std::monostate, int64_t, QString>;

template <class T>
SqlValue OrNull(const std::optional<T>& value) {
    if (!value) {
        return std::monostate{};
    }
    if constexpr (std::is_integral_v<T>) {
        return int64_t(*value);
    } else {
        return *value;
    }
}

enum class ValueKind { Null, Integer, Real, Text, Blob };

// The engines a store can live in: an SQLite file, or a PostgreSQL database that many
// workstations share.
enum class Engine { Sqlite, Postgres };

// Which of the store's rules refused a change, as far as a caller acts on it.
enum class ConstraintKind { None, Unique, ForeignKey, Other };

// An error of the store itself (a refused argument, a layout the program cannot use).
AutomationError StoreFailure(StoreError number, QString description);

// A failure reported by the engine, already classified into a StoreError number.
class EngineError : public AutomationError {
public:
    EngineError(StoreError number, QString description,
                ConstraintKind constraint = ConstraintKind::None);

    StoreError kind() const noexcept { return static_cast<StoreError>(number()); }
    ConstraintKind constraint() const noexcept { return m_constraint; }

private:
    ConstraintKind m_constraint;
};

// The error for an engine failure already classified: names the store, says the cause in
// words, and quotes the engine's own message.
EngineError EngineFailure(const QString& location, Engine engine, StoreError kind,
                          ConstraintKind constraint, const QString& engineMessage);

// Text as the engine holds it (UTF-8) as a QString. A byte-order mark at the start is kept as
// the character it stands for: it is part of the text a caller stored.
QString TextFromUtf8(const char* data, qsizetype size);

// How a connection is opened.
struct ConnectionSettings {
    // How long a statement waits for another connection's lock before it fails as busy.
    std::chrono::milliseconds busyTimeout{5000};
    // Create the store when it does not exist (an SQLite file; a PostgreSQL database must
    // exist, its tables are made by the store).
    bool create = true;
    // Refuse every change on this connection (SQLite; a PostgreSQL connection is shared by
    // the whole thread, and its read transactions are read-only instead).
    bool queryOnly = false;
    // Deliver each statement's rows a chunk at a time (PostgreSQL, through a cursor in a
    // read-only transaction, on the thread's one connection), so a long list is never held
    // whole in memory. For reading; an SQLite statement always steps through its rows.
    bool streamRows = false;
    // PostgreSQL: share the thread's connection to the store, so a process holds one; false
    // opens one of its own, as another workstation would.
    bool shared = true;
    // SQLite: the store is made here and now, for a copy of every password hash: a file that
    // is not there yet (made without following a link), or an empty one of this user's own
    // that nobody else may open; anything else is refused before a byte is written.
    bool newFileOnly = false;
};

// A prepared statement. Parameters are written $1, $2, ... in the SQL text and bound by that
// number. A statement keeps its connection alive.
class Statement {
public:
    virtual ~Statement() = default;

    virtual void bind(int parameter, const SqlValue& value) = 0;
    // Runs up to the next row: true when a row is current, false when the statement is done.
    // Must not be called again once it answered false, until reset.
    virtual bool step() = 0;
    // Makes the statement ready to run again; bound values stay until bound anew.
    virtual void reset() = 0;

    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    // Columns of the current row, numbered from 0.
    virtual ValueKind kind(int column) const = 0;
    virtual int64_t integer(int column) const = 0;
    virtual double real(int column) const = 0;
    virtual QString text(int column) const = 0;
};

enum class TransactionKind { Read, Write };

// Rows added to one table in bulk, inside the caller's write transaction.
class BulkInsert {
public:
    virtual ~BulkInsert() = default;
    // One row: a value for each column, in order.
    virtual void add(std::span<const SqlValue> row) = 0;
    // Every row is in the table once this returns; rows not finished are not added.
    virtual void finish() = 0;
};

class Connection {
public:
    virtual ~Connection() = default;

    // The store as the caller named it, less any password: every error description quotes it.
    virtual const QString& location() const = 0;
    virtual Engine engine() const = 0;

    virtual std::unique_ptr<Statement> prepare(QStringView sql) = 0;

    // A write transaction takes the store's write lock at once (waiting up to the busy
    // timeout), so two writers never both read old data and then collide. One writer at a
    // time is plenty for user administration, and it keeps both engines' answers the same.
    virtual void begin(TransactionKind kind) = 0;
    virtual void commit() = 0;
    virtual void rollback() noexcept = 0;

    // The layout version the store carries; 0 for a store with none yet.
    virtual int schemaVersion() = 0;
    virtual void setSchemaVersion(int version) = 0;
    // Puts the store into the journal mode it is run in. It may write the store's header, so
    // it is called only once the store is known not to be newer than the program.
    virtual void prepareJournal() = 0;
    // Refuses (ForeignFile), before anything is written, a store that belongs to another
    // program; a new, empty one and one of this program's own pass.
    virtual void requireOwnStore() {}
    // Marks the store as this program's, inside the caller's write transaction.
    virtual void markOwnStore() {}

    // Adds many rows to `table` (columns: "A, B, C"), inside the caller's write transaction:
    // one prepared insert per row here; an engine with a bulk path of its own takes it.
    virtual std::unique_ptr<BulkInsert> bulkInsert(const QString& table, const QString& columns);

    // Prepared and bound, not yet run.
    std::unique_ptr<Statement> prepare(QStringView sql, std::initializer_list<SqlValue> values);
    // Runs a statement to its end.
    void execute(QStringView sql, std::initializer_list<SqlValue> values = {});
    // Runs a statement up to its first row: true when there is one.
    bool yieldsRow(QStringView sql, std::initializer_list<SqlValue> values = {});
};

// One transaction: rolled back when it goes out of scope without commit().
class Transaction {
public:
    Transaction(Connection& connection, TransactionKind kind);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Connection& m_connection;
    bool m_open = true;
};

}  // namespace orb::store
