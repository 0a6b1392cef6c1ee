/*
 * Keeps named values in a list in the order they were added; names are found by a linear,
 * case-insensitive scan, and positions by index.
 */
#include "providers/ordered_named_values.h"

#include "automation/runtime_error.h"

namespace orb {

void OrderedNamedValues::Add(const QString& name, const Variant& value) {
    // Storing a name that is already there replaces its value in place, so the entry keeps its
    // first position and first spelling: Add("Name", 1) then Add("NAME", 2) leaves one entry,
    // "Name" = 2.
    if (const qsizetype index = indexOf(name); index >= 0) {
        m_entries[index].second = value;
        return;
    }
    m_entries.append({name, value});
}

QString OrderedNamedValues::NameAt(int index) const {
    if (index < 0 || index >= Count()) {
        throw AutomationError(ErrorNumber::InvalidProcedureCall);
    }
    return m_entries.at(index).first;
}

Variant OrderedNamedValues::ValueAt(int index) const {
    if (index < 0 || index >= Count()) {
        throw AutomationError(ErrorNumber::InvalidProcedureCall);
    }
    return m_entries.at(index).second;
}

Variant OrderedNamedValues::Value(const QString& name) const {
    const qsizetype index = indexOf(name);
    // An unknown name answers an empty Variant, whereas an out-of-range index in NameAt or ValueAt
    // raises InvalidProcedureCall.
    return index >= 0 ? m_entries.at(index).second : Variant();
}

// Field names are compared as the object model compares names: case-insensitively.
qsizetype OrderedNamedValues::indexOf(const QString& name) const {
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).first.compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

}  // namespace orb
