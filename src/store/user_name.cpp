#include "store/user_name.h"

#include <algorithm>

#include "text/space_trim.h"

namespace orb::store {

QString NameKey(const QString& name) {
    QString key = TrimSpaces(name);
    // Only A-Z: other scripts' case rules differ between engines and library versions, and
    // the key must be the same wherever it is computed.
    std::ranges::transform(key, key.begin(), [](QChar c) {
        return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + (u'a' - u'A')) : c;
    });
    return key;
}

bool IsStorableText(const QString& text) {
    return QStringView(text).isValidUtf16() && !text.contains(QChar(u'\0'));
}

bool HasControlCharacter(const QString& name) {
    return std::ranges::any_of(name, [](QChar c) { return c.unicode() < 0x20 || c == u'\x7f'; });
}

}  // namespace orb::store
