/*
 * Reads and advances a forward-only cursor over rows in memory; reading or moving past the last
 * row, or reading a column the row lacks, raises an automation error instead of answering.
 */
#include "support/memory_recordset.h"

#include "automation/runtime_error.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::test {

Variant MemoryRecordset::fields(const QString& name) const {
    if (isEOF()) {
        throw AutomationError(3021, u"No current record"_s);
    }
    // m_position is below the row count here, since isEOF was checked just above.
    const Row& row = m_rows.at(m_position);
    const auto it = row.constFind(name);
    if (it == row.cend()) {
        throw AutomationError(ErrorNumber::InvalidProcedureCall, u"No field "_s + name);
    }
    return *it;
}

void MemoryRecordset::movenext() {
    if (isEOF()) {
        throw AutomationError(3021, u"No current record"_s);
    }
    ++m_position;
}

}  // namespace orb::test
