/*
 * Key filtering and byte-length measuring for typed user texts. TextByteLength goes through
 * AnsiCharCode, so the installation's code page decides which characters take two bytes.
 */
#include "text/input_rules.h"

namespace orb {

bool IsAllowedKey(int16_t keyCode) {
    if (keyCode < 0) {
        return true;  // a double-byte character from an input method
    }
    if ((keyCode >= 'a' && keyCode <= 'z') || (keyCode >= 'A' && keyCode <= 'Z') ||
        (keyCode >= '0' && keyCode <= '9')) {
        return true;
    }
    switch (keyCode) {
        case '_':
        case 8:   // Backspace
        case 13:  // Enter
        case 3:   // Ctrl+C
        case 22:  // Ctrl+V
            return true;
        default:
            return false;
    }
}

int32_t TextByteLength(const QString& text) { return TextByteLength(text, InstallationCodePage()); }

int32_t TextByteLength(const QString& text, CodePage codePage) {
    int32_t length = 0;
    for (const QChar unit : text) {
        const int16_t code = AnsiCharCode(unit, codePage);
        // Anything outside 0..255 is a double-byte code. In GBK, "ab" followed by one Chinese
        // character gives 1 + 1 + 2 = 4.
        length += (code < 0 || code > 255) ? 2 : 1;
    }
    return length;
}

}  // namespace orb
