#include "store/statement.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::store {

AutomationError StoreFailure(StoreError number, QString description) {
    return AutomationError(static_cast<int>(number), std::move(description),
                           kErrorSource.toString());
}

EngineError::EngineError(StoreError number, QString description, ConstraintKind constraint)
    : AutomationError(StoreFailure(number, std::move(description))), m_constraint(constraint) {}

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
