#include "store/pg_copy_in.h"

namespace orb::store::pg {

namespace {

// Sent to the server in parts of about this many bytes.
constexpr qsizetype kCopyPart = qsizetype(256) * 1024;

// A value in COPY's text format: \N for NULL, and the backslash, tab, newline and carriage
// return escaped, so any text arrives as it was.
void appendValue(QByteArray& line, const SqlValue& value) {
    if (std::holds_alternative<std::monostate>(value)) {
        line += "\\N";
    } else if (const auto* number = std::get_if<int64_t>(&value)) {
        line += QByteArray::number(qlonglong(*number));
    } else {
        for (const char c : std::get<QString>(value).toUtf8()) {
            switch (c) {
                case '\\':
                    line += "\\\\";
                    break;
                case '\t':
                    line += "\\t";
                    break;
                case '\n':
                    line += "\\n";
                    break;
                case '\r':
                    line += "\\r";
                    break;
                default:
                    line += c;
                    break;
            }
        }
    }
}

}  // namespace

CopyIn::CopyIn(ServerConnection& connection, const QString& table, const QString& columns)
    : m_connection(connection) {
    // Values of identity columns are taken as given, as INSERT ... OVERRIDING SYSTEM VALUE.
    const Result started(
        PQexec(m_connection.raw(),
               QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns).toUtf8()));
    if (PQresultStatus(started.get()) != PGRES_COPY_IN) {
        m_connection.fail(started.get());
    }
    m_open = true;
    m_buffer.reserve(kCopyPart + 4096);
}

CopyIn::~CopyIn() {
    if (m_open) {
        // Abandoned (an exception on the way): the server ends the COPY with an error, and
        // the caller's transaction rolls back.
        PQputCopyEnd(m_connection.raw(), "abandoned");
        while (const Result rest{PQgetResult(m_connection.raw())}) {
        }
    }
}

void CopyIn::add(std::span<const SqlValue> row) {
    bool first = true;
    for (const SqlValue& value : row) {
        if (!first) {
            m_buffer += '\t';
        }
        first = false;
        appendValue(m_buffer, value);
    }
    m_buffer += '\n';
    if (m_buffer.size() >= kCopyPart) {
        flush();
    }
}

void CopyIn::flush() {
    if (!m_buffer.isEmpty() &&
        PQputCopyData(m_connection.raw(), m_buffer.constData(), int(m_buffer.size())) != 1) {
        m_connection.fail(nullptr);
    }
    m_buffer.clear();
}

void CopyIn::finish() {
    flush();
    m_open = false;
    if (PQputCopyEnd(m_connection.raw(), nullptr) != 1) {
        m_connection.fail(nullptr);
    }
    Result failed;
    while (Result result{PQgetResult(m_connection.raw())}) {
        if (!failed && PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
            failed = std::move(result);
        }
    }
    if (failed) {
        m_connection.fail(failed.get());
    }
}

}  // namespace orb::store::pg
