/*
 * Turns a statement's rows into the Recordset interface: the constructor steps to the first row,
 * movenext() steps on and drops the statement after the last row, and fields() reads one column of
 * the current row. A null statement is the end-of-rows state that isEOF() and the 3021 checks
 * test. Column lookups go through columnOf(), which caches each spelling a caller used, so later
 * rows find the index without a new search.
 */
#include "store/store_recordset.h"

#include <algorithm>
#include <limits>
#include <ranges>

#include "automation/runtime_error.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::store {

namespace {

[[noreturn]] void noCurrentRecord() {
    throw AutomationError(ErrorNumber::NoCurrentRecord, {}, kErrorSource.toString());
}

template <class T>
T narrowed(int64_t value) {
    // Example: an FAcctID column holding 40000 exceeds int16_t's 32767 and raises Overflow instead
    // of wrapping.
    if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) {
        throw AutomationError(ErrorNumber::Overflow);
    }
    return static_cast<T>(value);
}

}  // namespace

StoreRecordset::StoreRecordset(std::unique_ptr<Statement> statement)
    : m_statement(std::move(statement)) {
    // Positions on the first row at once, so an empty result is already EOF after construction.
    movenext();
}

void StoreRecordset::movenext() {
    if (!m_statement) {
        noCurrentRecord();
    }
    if (!m_statement->step()) {
        m_statement.reset();
    }
}

const StoreRecordset::Column& StoreRecordset::columnOf(const QString& name) const {
    auto known = std::ranges::find_if(m_columns, [&](const Column& column) {
        // A hit here means the same string data as a cached entry, usually the same literal, with
        // no character comparison.
        return column.name.constData() == name.constData() && column.name.size() == name.size();
    });
    if (known == m_columns.end()) {
        known = std::ranges::find(m_columns, name, &Column::name);
    }
    if (known != m_columns.end()) {
        return *known;
    }
    // Field names are matched as the object model matches names: case-insensitively.
    for (int column = 0; column < m_statement->columnCount(); ++column) {
        if (m_statement->columnName(column).compare(name, Qt::CaseInsensitive) == 0) {
            const bool isShort =
                m_statement->columnName(column).compare(u"FAcctID"_s, Qt::CaseInsensitive) == 0;
            // Cached under the caller's spelling, so "facctid" and "FAcctID" become two entries
            // for one column.
            return m_columns.emplace_back(Column{name, column, isShort});
        }
    }
    throw AutomationError(
        ErrorNumber::InvalidProcedureCall,
        AutomationError::withDetails(ErrorNumber::InvalidProcedureCall, u"没有字段 "_s + name),
        kErrorSource.toString());
}

Variant StoreRecordset::fields(const QString& name) const {
    if (!m_statement) {
        noCurrentRecord();
    }
    const Column& column = columnOf(name);
    switch (m_statement->kind(column.index)) {
        case ValueKind::Null:
            return Variant::null();
        case ValueKind::Integer: {
            const int64_t value = m_statement->integer(column.index);
            return column.isShortInteger ? Variant(narrowed<int16_t>(value))
                                         : Variant(narrowed<int32_t>(value));
        }
        case ValueKind::Real:
            return Variant(m_statement->real(column.index));
        case ValueKind::Text:
        case ValueKind::Blob:
            break;
    }
    return Variant(m_statement->text(column.index));
}

}  // namespace orb::store
