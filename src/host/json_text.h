#pragma once

// JSON text written directly, for listings too long to build as a QJsonDocument: the same
// characters QJsonDocument writes, without a document per row, as UTF-8 into a buffer that
// the caller hands on a chunk at a time.

#include <algorithm>
#include <cstring>
#include <memory>

#include <QByteArrayView>
#include <QStringView>
#include <QTextStream>

#include "automation/variant.h"

namespace orb::host {

// A growing byte buffer made for many small appends: a fixed piece is copied inline, and a
// text reserves room for its worst case once, not byte by byte.
class JsonBuffer {
public:
    template <std::size_t N>
    void append(const char (&literal)[N]) {
        std::memcpy(reserve(N - 1), literal, N - 1);
        m_size += N - 1;
    }
    void append(char c) {
        *reserve(1) = c;
        ++m_size;
    }
    // Room for n more bytes at the end; write there, then advance by what was written.
    char* reserve(qsizetype n) {
        if (m_size + n > m_capacity) {
            grow(n);
        }
        return m_data.get() + m_size;
    }
    void advance(qsizetype n) { m_size += n; }

    qsizetype size() const { return m_size; }
    QByteArrayView bytes() const { return {m_data.get(), m_size}; }
    void clear() { m_size = 0; }

private:
    void grow(qsizetype n);

    std::unique_ptr<char[]> m_data;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
};

// The text as a JSON string, quoted and escaped as QJsonDocument escapes it.
void AppendJsonString(JsonBuffer& out, QStringView text);

// A whole number, in decimal.
void AppendJsonNumber(JsonBuffer& out, int64_t value);

// A field's value: null for Empty and Null, a number for an integer, else its text.
void AppendJsonValue(JsonBuffer& out, const Variant& value);

// A field's value as text (CStr's), a JSON string; Null raises as CStr does.
void AppendJsonText(JsonBuffer& out, const Variant& value);

// A JSON array of objects written as it goes, one object to a line, handed to the stream a
// chunk at a time: a listing of any length is written in the same memory.
//     JsonArrayWriter json(out);
//     json.beginObject();
//     AppendJsonNumber(json.member("FUserID"), id);
//     json.endObject();
//     json.finish();
class JsonArrayWriter {
public:
    explicit JsonArrayWriter(QTextStream& out);

    void beginObject();
    // Writes the member's name (a literal, which needs no escaping); the value is then
    // appended to the buffer answered.
    template <std::size_t N>
    JsonBuffer& member(const char (&name)[N]) {
        char* const start = m_chunk.reserve(N + 3);  // a comma, the quotes and the colon
        char* at = start;
        if (!m_firstMember) {
            *at++ = ',';
        }
        m_firstMember = false;
        *at++ = '"';
        at = std::copy_n(name, N - 1, at);
        *at++ = '"';
        *at++ = ':';
        m_chunk.advance(at - start);
        return m_chunk;
    }
    void endObject();
    // Closes the array and flushes the stream.
    void finish();

private:
    QTextStream& m_out;
    JsonBuffer m_chunk;
    bool m_firstObject = true;
    bool m_firstMember = true;
};

// Hands UTF-8 text to the stream: straight to its device when it has one (after what the
// stream holds), else as text.
void WriteUtf8(QTextStream& out, QByteArrayView text);

}  // namespace orb::host
