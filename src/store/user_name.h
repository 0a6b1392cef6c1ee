#pragma once

#include <QString>

namespace orb::store {

// The name as names are compared: spaces (U+0020) around it removed and the Latin letters
// A-Z folded to lower case. Two users whose names have the same key cannot both exist.
QString NameKey(const QString& name);

// Whether a name holds a control character (a tab, a line break, ...), which no login name
// may contain.
bool HasControlCharacter(const QString& name);

}  // namespace orb::store
