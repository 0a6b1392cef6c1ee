#include "store/statement.h"

#include <QStringDecoder>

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

QString causeOf(Engine engine, StoreError kind) {
    switch (kind) {
        case StoreError::CannotOpen:
            return engine == Engine::Sqlite
                       ? u"cannot be opened: the file or its folder is missing or not accessible"_s
                       : u"cannot be reached: the server is down or refused the connection, or "
                         u"the database or the user does not exist"_s;
        case StoreError::Busy:
            return u"is locked by another connection and stayed locked longer than the wait time"_s;
        case StoreError::ReadOnly:
            return u"is read-only: the change cannot be saved"_s;
        case StoreError::Full:
            return u"is full: the disk or the store has no room for the change"_s;
        case StoreError::Corrupt:
            return engine == Engine::Sqlite ? u"is damaged or is not a user store file"_s
                                            : u"is damaged"_s;
        case StoreError::Constraint:
            return u"refused a change that breaks its rules"_s;
        case StoreError::IoError:
            return u"could not be read or written: input/output error"_s;
        case StoreError::ConnectionLost:
            return u"lost the connection to its server: the call was not completed (a change "
                   u"cut off before its end was not saved); the next call connects again"_s;
        case StoreError::InvalidValue:
            return u"cannot hold a value it was given"_s;
        default:
            return u"reported an error"_s;
    }
}

}  // namespace

EngineError EngineFailure(const QString& location, Engine engine, StoreError kind,
                          ConstraintKind constraint, const QString& engineMessage) {
    return EngineError(
        kind,
        u"The user store '%1' %2 (%3: %4)."_s.arg(
            location, causeOf(engine, kind),
            engine == Engine::Sqlite ? u"SQLite"_s : u"PostgreSQL"_s, engineMessage.simplified()),
        constraint);
}

std::unique_ptr<Statement> Connection::prepare(QStringView sql,
                                               std::initializer_list<SqlValue> values) {
    auto statement = prepare(sql);
    int parameter = 1;
    for (const SqlValue& value : values) {
        statement->bind(parameter++, value);
    }
    return statement;
}

void Connection::execute(QStringView sql, std::initializer_list<SqlValue> values) {
    const auto statement = prepare(sql, values);
    while (statement->step()) {
    }
}

bool Connection::yieldsRow(QStringView sql, std::initializer_list<SqlValue> values) {
    return prepare(sql, values)->step();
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
    m_open = false;
}

}  // namespace orb::store
