/*
 * Writes JSON by hand into a JsonBuffer, escaping characters the way QJsonDocument does.
 * JsonArrayWriter fills one buffer with objects that callers complete through member() and the
 * Append functions, and hands that buffer to the stream through WriteUtf8 each time it passes 64
 * KiB, and again at finish. Because the buffer is cleared and reused, memory use does not grow
 * with the listing's length.
 */
#include "host/json_text.h"

#include <algorithm>
#include <charconv>

#include <QIODevice>

namespace orb::host {

void JsonBuffer::grow(qsizetype n) {
    // Growth at least doubles the buffer, so appends cost amortised constant time. For example,
    // size 4090, capacity 4096 and n 100 gives max(4096, 8192, 4190) = 8192; the first call, with
    // capacity 0, gets 4096.
    const qsizetype capacity = std::max({qsizetype(4096), m_capacity * 2, m_size + n});
    auto grown = std::make_unique<char[]>(std::size_t(capacity));
    // Only the m_size bytes already written are copied; the reserved room beyond them holds
    // nothing yet.
    std::copy_n(m_data.get(), m_size, grown.get());
    m_data = std::move(grown);
    m_capacity = capacity;
}

void AppendJsonString(JsonBuffer& out, QStringView text) {
    static constexpr char kHex[] = "0123456789abcdef";
    // Six bytes a character at most (an escape), and the quotes.
    char* const start = out.reserve(6 * text.size() + 2);
    char* at = start;
    *at++ = '"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t c = text[i].unicode();
        // Printable ASCII other than the quote and the backslash goes out as one unchanged byte.
        if (c >= 0x20 && c < 0x80 && c != u'"' && c != u'\\') {
            *at++ = char(c);
            continue;
        }
        // A character of the basic plane that is not a surrogate becomes two or three UTF-8 bytes;
        // for example U+00E9 becomes C3 A9.
        if (c >= 0x80 && !QChar::isSurrogate(c)) {
            if (c < 0x800) {
                *at++ = char(0xC0 | (c >> 6));
            } else {
                *at++ = char(0xE0 | (c >> 12));
                *at++ = char(0x80 | ((c >> 6) & 0x3F));
            }
            *at++ = char(0x80 | (c & 0x3F));
            continue;
        }
        // A high surrogate followed by a low one is one code point above U+FFFF, written as four
        // UTF-8 bytes; the ++i consumes the low surrogate as well.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t point = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
            *at++ = char(0xF0 | (point >> 18));
            *at++ = char(0x80 | ((point >> 12) & 0x3F));
            *at++ = char(0x80 | ((point >> 6) & 0x3F));
            *at++ = char(0x80 | (point & 0x3F));
            continue;
        }
        *at++ = '\\';
        switch (c) {
            case u'"':
            case u'\\':
                *at++ = char(c);
                break;
            case u'\b':
                *at++ = 'b';
                break;
            case u'\f':
                *at++ = 'f';
                break;
            case u'\n':
                *at++ = 'n';
                break;
            case u'\r':
                *at++ = 'r';
                break;
            case u'\t':
                *at++ = 't';
                break;
            default:  // another control character, or a surrogate without its partner
                *at++ = 'u';
                for (const int shift : {12, 8, 4, 0}) {
                    *at++ = kHex[(c >> shift) & 0xF];
                }
                break;
        }
    }
    *at++ = '"';
    // Only the bytes actually written are committed, not the worst-case reservation.
    out.advance(at - start);
}

void AppendJsonNumber(JsonBuffer& out, int64_t value) {
    constexpr qsizetype kDigits = 20;  // and a sign
    char* const start = out.reserve(kDigits + 1);
    // Twenty-one bytes hold any int64_t, the longest being -9223372036854775808 at twenty
    // characters, so to_chars always fits.
    out.advance(std::to_chars(start, start + kDigits + 1, value).ptr - start);
}

void AppendJsonValue(JsonBuffer& out, const Variant& value) {
    switch (value.type()) {
        case VariantType::Empty:
        case VariantType::Null:
            out.append("null");
            break;
        case VariantType::Integer:
        case VariantType::Long:
            AppendJsonNumber(out, CLng(value));
            // Integer and Long are both widened to a 64-bit number through CLng.
            break;
        default:
            // Every other type, dates and booleans included, is written as a quoted string.
            AppendJsonText(out, value);
            break;
    }
}

void AppendJsonText(JsonBuffer& out, const Variant& value) {
    // A text is read in place: copying each of millions of texts costs more than writing it.
    if (const auto* text = std::get_if<QString>(&value.storage())) {
        AppendJsonString(out, *text);
    } else {
        AppendJsonString(out, CStr(value));
    }
}

JsonArrayWriter::JsonArrayWriter(QTextStream& out) : m_out(out) { m_chunk.append('['); }

void JsonArrayWriter::beginObject() {
    // A comma and a newline separate objects, which puts each object after the first on its own
    // line.
    if (!m_firstObject) {
        m_chunk.append(",\n");
    }
    m_firstObject = false;
    m_firstMember = true;
    m_chunk.append('{');
}

void JsonArrayWriter::endObject() {
    constexpr qsizetype kChunk = 1 << 16;
    m_chunk.append('}');
    // The chunk is handed on only at an object's end, so the stream never receives half an object;
    // the threshold is 65536 bytes.
    if (m_chunk.size() >= kChunk) {
        WriteUtf8(m_out, m_chunk.bytes());
        m_chunk.clear();  // keeps its buffer
    }
}

void JsonArrayWriter::finish() {
    m_chunk.append("]\n");
    WriteUtf8(m_out, m_chunk.bytes());
    m_chunk.clear();
    // The flush makes the closing bracket reach the device before finish returns.
    m_out.flush();
}

void WriteUtf8(QTextStream& out, QByteArrayView text) {
    if (QIODevice* device = out.device()) {
        // Text the stream still buffers is flushed first, so it comes out before these bytes.
        out.flush();
        if (device->write(text.data(), text.size()) != text.size()) {
            // A short write is not retried; it is recorded in the stream's status for the caller
            // to see.
            out.setStatus(QTextStream::WriteFailed);
        }
    } else {
        // For a stream without a device, such as one over a QString, the bytes are decoded back to
        // text.
        out << QString::fromUtf8(text);
    }
}

}  // namespace orb::host
