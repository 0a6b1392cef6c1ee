#pragma once

#include <QHash>
#include <QList>

#include "component/service_contract.h"

namespace orb::test {

using Row = QHash<QString, Variant>;

// A recordset over rows held in memory; reading a column that a row lacks raises error 5,
// as reading an unknown field would.
class MemoryRecordset : public Recordset {
public:
    explicit MemoryRecordset(QList<Row> rows) : m_rows(std::move(rows)) {}

    bool isEOF() const override { return m_position >= m_rows.size(); }
    Variant fields(const QString& name) const override;
    void movenext() override;

    static std::shared_ptr<MemoryRecordset> make(QList<Row> rows) {
        return std::make_shared<MemoryRecordset>(std::move(rows));
    }

private:
    QList<Row> m_rows;
    qsizetype m_position = 0;
};

}  // namespace orb::test
