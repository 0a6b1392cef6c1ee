/*
 * Turns store failures into AutomationErrors whose text names the store, gives the cause and
 * quotes the engine, and supplies the engine-neutral parts of the statement interface. The
 * Connection helpers prepare through the engine's own prepare, bind values to $1, $2, ... in list
 * order, then step. The default bulk insert reuses one prepared INSERT, binding, stepping and
 * resetting it for each row. Transaction begins in its constructor and rolls back in its
 * destructor unless commit() returned first.
 */
#include "store/statement.h"

#include <QStringDecoder>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace orb::store {

AutomationError StoreFailure(StoreError number, QString description) {
    return AutomationError(static_cast<int>(number), std::move(description),
                           kErrorSource.toString());
}

EngineError::EngineError(StoreError number, QString description, ConstraintKind constraint)
    : AutomationError(StoreFailure(number, std::move(description))), m_constraint(constraint) {}

QString TextFromUtf8(const char* data, qsizetype size) {
    // QString::fromUtf8 drops a leading mark; the decoder, told to, keeps it.
    if (size >= 3 && QByteArrayView(data, 3) == "\xef\xbb\xbf") {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return decoder(QByteArrayView(data, size));
    }
    return QString::fromUtf8(data, size);
}

namespace {

// What happened, as a sentence a user can act on; the location and the engine's own words
// follow it as details.
QString causeOf(Engine engine, StoreError kind) {
    switch (kind) {
        case StoreError::CannotOpen:
            return engine == Engine::Sqlite
                       ? u"无法打开用户存储，文件或其所在的文件夹不存在或无权访问"_s
                       : u"无法连接用户存储，数据库服务器未运行或拒绝连接，或者数据库或其用户不存在"_s;
        case StoreError::Busy:
            return u"用户存储被其他连接锁定，超过了等待时间，请稍后再试"_s;
        case StoreError::ReadOnly:
            return u"用户存储是只读的，更改无法保存"_s;
        case StoreError::Full:
            return u"用户存储已满，磁盘或存储中没有空间保存更改"_s;
        case StoreError::Corrupt:
            return engine == Engine::Sqlite ? u"用户存储已损坏，或者该文件不是用户存储"_s
                                            : u"用户存储已损坏"_s;
        case StoreError::Constraint:
            return u"用户存储拒绝了违反其规则的更改"_s;
        case StoreError::IoError:
            return u"用户存储读写失败（输入/输出错误）"_s;
        case StoreError::ConnectionLost:
            return u"与用户存储服务器的连接已中断，本次操作未完成，中断的更改未保存，下次操作将重新连接"_s;
        case StoreError::InvalidValue:
            return u"用户存储无法存放给定的值"_s;
        // Any kind not listed above gets this generic sentence.
        default:
            return u"用户存储报告了错误"_s;
    }
}

}  // namespace

EngineError EngineFailure(const QString& location, Engine engine, StoreError kind,
                          ConstraintKind constraint, const QString& engineMessage) {
    // The text reads cause, full-width colon, location, then " (SQLite: message)"; simplified()
    // folds runs of whitespace, newlines included, in the engine's message into single spaces.
    return EngineError(kind,
                       causeOf(engine, kind) + u"："_s + location + u" ("_s +
                           (engine == Engine::Sqlite ? u"SQLite"_s : u"PostgreSQL"_s) + u": "_s +
                           engineMessage.simplified() + u")"_s,
                       constraint);
}

std::unique_ptr<Statement> Connection::prepare(QStringView sql,
                                               std::initializer_list<SqlValue> values) {
    auto statement = prepare(sql);
    // Numbered from 1 to match $1 in the SQL text.
    int parameter = 1;
    for (const SqlValue& value : values) {
        statement->bind(parameter++, value);
    }
    return statement;
}

void Connection::execute(QStringView sql, std::initializer_list<SqlValue> values) {
    const auto statement = prepare(sql, values);
    // Steps until step() answers false, discarding rows, so the statement runs to its end and is
    // never stepped again after false.
    while (statement->step()) {
    }
}

bool Connection::yieldsRow(QStringView sql, std::initializer_list<SqlValue> values) {
    // Only the first step runs; further rows are not read before the statement is destroyed.
    return prepare(sql, values)->step();
}

namespace {

// A row at a time through one prepared statement: SQLite inserts in its own process, so this
// costs no round trip.
class PreparedInsert final : public BulkInsert {
public:
    PreparedInsert(Connection& connection, const QString& table, const QString& columns) {
        QStringList parameters;
        // The parameter count is commas plus one: "A, B, C" has two commas and yields $1, $2, $3.
        for (qsizetype i = 1; i <= columns.count(u',') + 1; ++i) {
            parameters << QStringLiteral("$%1").arg(i);
        }
        m_insert = connection.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                          .arg(table, columns, parameters.join(u", ")));
    }

    void add(std::span<const SqlValue> row) override {
        int parameter = 1;
        for (const SqlValue& value : row) {
            m_insert->bind(parameter++, value);
        }
        // The step's result is not checked. reset() readies the same statement for the next row,
        // and each add binds every column anew.
        m_insert->step();
        m_insert->reset();
    }
    // Nothing is left to do here, because add has already inserted each row.
    void finish() override {}

private:
    std::unique_ptr<Statement> m_insert;
};

}  // namespace

std::unique_ptr<BulkInsert> Connection::bulkInsert(const QString& table, const QString& columns) {
    return std::make_unique<PreparedInsert>(*this, table, columns);
}

Transaction::Transaction(Connection& connection, TransactionKind kind) : m_connection(connection) {
    m_connection.begin(kind);
}

Transaction::~Transaction() {
    if (m_open) {
        m_connection.rollback();
    }
}

void Transaction::commit() {
    m_connection.commit();
    // Cleared only after commit returns, so a commit that throws still leaves the destructor to
    // roll back.
    m_open = false;
}

}  // namespace orb::store
