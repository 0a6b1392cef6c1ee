#pragma once

#include <optional>

#include <QString>

namespace orb::store {

// The text a quoted literal stands for: 'O''Brien' gives O'Brien. A literal is a single quote,
// the text with every quote in it doubled, and a closing quote; anything else (no quotes, an
// unpaired quote inside, a missing end) is not one and gives nothing.
std::optional<QString> UnquoteLiteral(const QString& literal);

}  // namespace orb::store
