#include "host/json_text.h"

#include <charconv>
#include <iterator>

namespace orb::host {

void AppendJsonString(std::u16string& out, QStringView text) {
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    out += u'"';
    qsizetype plain = 0;  // start of the run of characters written as they are
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c != u'"' && c != u'\\') {
            continue;
        }
        Append(out, text.mid(plain, i - plain));
        plain = i + 1;
        switch (c) {
            case u'"':
                out += u"\\\"";
                break;
            case u'\\':
                out += u"\\\\";
                break;
            case u'\b':
                out += u"\\b";
                break;
            case u'\f':
                out += u"\\f";
                break;
            case u'\n':
                out += u"\\n";
                break;
            case u'\r':
                out += u"\\r";
                break;
            case u'\t':
                out += u"\\t";
                break;
            default:
                out += u"\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
                break;
        }
    }
    Append(out, text.mid(plain));
    out += u'"';
}

void AppendJsonNumber(std::u16string& out, int64_t value) {
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    out.append(digits, end);
}

void AppendJsonValue(std::u16string& out, const Variant& value) {
    switch (value.type()) {
        case VariantType::Empty:
        case VariantType::Null:
            out += u"null";
            break;
        case VariantType::Integer:
        case VariantType::Long:
            AppendJsonNumber(out, CLng(value));
            break;
        default:
            AppendJsonString(out, CStr(value));
            break;
    }
}

}  // namespace orb::host
