#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "component/service_contract.h"
#include "store/statement.h"

namespace orb::store {

// A forward cursor over a statement's rows as the engine delivers them. A column becomes a
// Variant only when fields() reads it: integers as Long (FAcctID as Integer), texts as
// String, NULL as Null. Reading past the last row raises 3021; an unknown field raises 5.
// The statement, and with it the engine's read snapshot, is released at the end of the rows.
class StoreRecordset final : public Recordset {
public:
    explicit StoreRecordset(std::unique_ptr<Statement> statement);

    bool isEOF() const override { return !m_statement; }
    Variant fields(const QString& name) const override;
    void movenext() override;

private:
    struct Column {
        QString name;  // as the caller spelled it
        int index;
        bool isShortInteger;
    };
    const Column& columnOf(const QString& name) const;

    std::unique_ptr<Statement> m_statement;
    // Each name a caller used, looked up once. Callers read the same few names on every row,
    // mostly from the same string literals, so a short list compared by pointer first is
    // faster than hashing the name on every read.
    mutable std::vector<Column> m_columns;
};

}  // namespace orb::store
