#pragma once

#include <cstdint>

#include <QString>

#include "text/code_page.h"

namespace orb {

// Whether a key press may be typed into a user name or description: letters, digits,
// underscore, Backspace, Enter, Ctrl+C, Ctrl+V, and any double-byte character (negative).
bool IsAllowedKey(int16_t keyCode);

// The length of a text in bytes of the code page: 2 for each double-byte character, 1 for
// every other UTF-16 code unit (an unrepresentable one becomes "?", one byte).
int32_t TextByteLength(const QString& text);
int32_t TextByteLength(const QString& text, CodePage codePage);

}  // namespace orb
