/*
 * Runs one SQL statement over the server connection and serves its rows through the Statement
 * interface. bind keeps each parameter as UTF-8 text or null in a slot list numbered from one.
 * step either runs the statement once through runPinned and walks the whole result, or, when
 * streaming, declares a cursor and pulls chunks through fetchNext; m_row indexes the current row
 * of whichever result is held. kind and integer read the current row by the column's server type
 * id. closeCursor ends the cursor with its read transaction, at the end of reading, on reset and
 * in the destructor.
 */
#include "store/pg_statement.h"

#include <tuple>

#include "store/pg_server_connection.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::store::pg {

namespace {

// The built-in types' ids are fixed in every server's catalogue.
constexpr Oid kBoolOid = 16;
constexpr Oid kByteaOid = 17;
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;
constexpr Oid kOidOid = 26;
constexpr Oid kFloat4Oid = 700;
constexpr Oid kFloat8Oid = 701;
constexpr Oid kNumericOid = 1700;

}  // namespace

// Parameter n fills slot n - 1; binding $3 first grows the list to three slots, and $1 and $2 stay
// null until they are bound.
void PgStatement::bind(int parameter, const SqlValue& value) {
    if (parameter < 1) {
        throw StoreFailure(StoreError::Failure, u"语句没有该参数"_s + u"：$%1"_s.arg(parameter));
    }
    if (std::size_t(parameter) > m_parameters.size()) {
        m_parameters.resize(std::size_t(parameter));
    }
    std::optional<QByteArray>& slot = m_parameters[std::size_t(parameter - 1)];
    if (const auto* number = std::get_if<int64_t>(&value)) {
        // Integers are sent as decimal text.
        slot = QByteArray::number(qint64(*number));
    } else if (const auto* text = std::get_if<QString>(&value)) {
        slot = text->toUtf8();
        // Parameters travel as C strings, and the server's text type has no zero character.
        if (slot->contains('\0')) {
            throw StoreFailure(StoreError::InvalidValue,
                               u"文本含有字符 U+0000，数据库服务器无法存放"_s + u"："_s +
                                   m_connection->location());
        }
    } else {
        // Every other kind of value is sent as a null parameter.
        slot.reset();
    }
}

bool PgStatement::step() {
    // The whole result is read at once when streaming is off, or when nothing has run yet and the
    // connection does not stream now; clearing m_stream keeps every later step on this path.
    if (!m_stream || (!m_result && m_cursor.isEmpty() && !m_connection->streamsNow())) {
        m_stream = false;
        if (!m_result) {
            // Runs only on the first step; m_row starts at -1, so that step lands on row 0.
            m_result = m_connection->runPinned(m_sql, m_parameters);
        }
        ++m_row;
        return m_row < PQntuples(m_result.get());
    }
    if (!m_result && m_cursor.isEmpty()) {
        // The first streaming step opens the cursor with the parameters bound so far and keeps the
        // transaction it was declared in, for closeCursor.
        std::tie(m_cursor, m_cursorTransaction) =
            m_connection->cursors().declare(m_sql, m_parameters);
        return fetchNext();
    }
    ++m_row;
    if (m_row < PQntuples(m_result.get())) {
        return true;
    }
    // A short chunk was the last one.
    if (m_cursor.isEmpty() || PQntuples(m_result.get()) < kRowsPerFetch) {
        closeCursor();
        return false;
    }
    return fetchNext();
}

bool PgStatement::fetchNext() {
    // Dropped before fetching, so two chunks are never held at once.
    m_result.reset();  // the chunk read before is not needed while the next one arrives
    m_result = m_connection->cursors().fetch(m_cursor);
    m_row = 0;
    // An empty chunk means the one before held exactly kRowsPerFetch rows and the cursor had no
    // more.
    if (PQntuples(m_result.get()) > 0) {
        return true;
    }
    closeCursor();
    return false;
}

// noexcept because the destructor calls it.
void PgStatement::closeCursor() noexcept {
    if (!m_cursor.isEmpty()) {
        m_connection->cursors().close(m_cursor, m_cursorTransaction);
        m_cursor.clear();
    }
}

ValueKind PgStatement::kind(int column) const {
    // Null is checked before the type, so a null of any type reports Null.
    if (PQgetisnull(m_result.get(), m_row, column)) {
        return ValueKind::Null;
    }
    switch (PQftype(m_result.get(), column)) {
        case kBoolOid:
        case kInt2Oid:
        case kInt4Oid:
        case kInt8Oid:
        case kOidOid:
            return ValueKind::Integer;
        case kFloat4Oid:
        case kFloat8Oid:
        case kNumericOid:
            return ValueKind::Real;
        case kByteaOid:
            return ValueKind::Blob;
        default:
            return ValueKind::Text;
    }
}

int64_t PgStatement::integer(int column) const {
    const QByteArrayView value = bytes(column);
    if (PQftype(m_result.get(), column) == kBoolOid) {
        // Booleans arrive as the text "t" or "f".
        return value == "t" ? 1 : 0;
    }
    // Text that does not parse as a number gives 0.
    return value.toLongLong();
}

}  // namespace orb::store::pg
