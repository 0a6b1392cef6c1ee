#pragma once

#include <cstdint>

#include <QString>

#include "text/code_page.h"

namespace orb {

// The longest texts a person gives for a user, in the user dialog as on the command line: a
// name of 30 bytes of the code page, a description of 100 characters, a password of 15. The
// store's own limit on names (store::kStoredNameLimit) is another thing: it guards the engines.
inline constexpr int kTypedNameLimit = 30;
inline constexpr int kTypedDescriptionLimit = 100;
inline constexpr int kTypedPasswordLimit = 15;

// Whether a key press may be typed into a user name or description: letters, digits,
// underscore, Backspace, Enter, Ctrl+C, Ctrl+V, and any double-byte character (negative).
bool IsAllowedKey(int16_t keyCode);

// The length of a text in bytes of the code page: 2 for each double-byte character, 1 for
// every other UTF-16 code unit (an unrepresentable one becomes "?", one byte).
int32_t TextByteLength(const QString& text);
int32_t TextByteLength(const QString& text, CodePage codePage);

}  // namespace orb
