#pragma once

// JSON text written directly, for listings too long to build as a QJsonDocument: the same
// characters QJsonDocument writes, without a document per row, into a UTF-16 buffer.

#include <string>

#include <QStringView>

#include "automation/variant.h"

namespace orb::host {

// The text as a JSON string, quoted and escaped as QJsonDocument escapes it.
void AppendJsonString(std::u16string& out, QStringView text);

// A whole number, in decimal.
void AppendJsonNumber(std::u16string& out, int64_t value);

// A field's value: null for Empty and Null, a number for an integer, else its text.
void AppendJsonValue(std::u16string& out, const Variant& value);

// Appends the text (a plain std::u16string grows far faster than a QString, one piece at a
// time).
inline void Append(std::u16string& out, QStringView text) {
    out.append(text.utf16(), std::size_t(text.size()));
}

}  // namespace orb::host
