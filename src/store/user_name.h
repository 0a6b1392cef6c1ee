#pragma once

#include <QString>

namespace orb::store {

// The name as names are compared: spaces (U+0020) around it removed and the Latin letters
// A-Z folded to lower case. Two users whose names have the same key cannot both exist.
QString NameKey(const QString& name);

// Whether every engine keeps the text exactly as given: valid UTF-16 (no unpaired surrogate,
// which has no UTF-8 form) without the character U+0000 (which PostgreSQL's text lacks).
bool IsStorableText(const QString& text);

// Whether a name holds a control character (a tab, a line break, ...), which no login name
// may contain.
bool HasControlCharacter(const QString& name);

}  // namespace orb::store
