#pragma once

#include <QString>

namespace orb {

// Removes leading and trailing U+0020 only. Tabs, line breaks, the no-break space and the
// full-width space are part of the text, as in the runtime's Trim.
QString TrimSpaces(const QString& text);

}  // namespace orb
