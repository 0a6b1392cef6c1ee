#pragma once

// The lists one connection reads a chunk at a time through cursors. The open cursors share one
// read transaction, begun with the first and ended with the last. A full chunk asks the server
// for the next one at once (the fetch ahead), so the server prepares it while the caller reads;
// a chunk taken in because another command needed the connection is kept for its cursor.

#include <utility>
#include <vector>

#include <QByteArray>

#include "store/pg_result.h"

namespace orb::store::pg {

class ServerConnection;

class Cursors {
public:
    explicit Cursors(ServerConnection& connection) : m_connection(connection) {}

    // The cursors' read transaction is open: from the first declaration to the last close.
    bool anyOpen() const { return !m_names.empty(); }
    // Declares a cursor over the query: answers its name, and the number of its read
    // transaction for close(). A declaration that fails leaves no transaction of its own open.
    std::pair<QByteArray, quint64> declare(const QByteArray& sql, const Parameters& parameters);
    // The cursor's next chunk; an empty one when it is read to its end.
    Result fetch(const QByteArray& cursor);
    // Closes the cursor, and ends the read transaction with the last one. A cursor whose
    // transaction is already over (an error, a lost connection) needs nothing.
    void close(const QByteArray& cursor, quint64 transaction) noexcept;
    // Takes in the chunk asked for ahead, if one is on its way, and keeps it for its cursor:
    // the connection is then free for the next command.
    void settle() noexcept;
    // A transaction is about to begin while lists are open: their remaining rows are read now
    // and kept for them, and their read transaction ends, so the new one starts clean.
    void drain();
    // The read transaction is over (rolled back, or gone with the connection): the open
    // cursors went with it, and so do their chunks; lists read to their end keep theirs.
    void ended() noexcept;

private:
    bool isOpen(const QByteArray& cursor) const {
        return std::find(m_names.begin(), m_names.end(), cursor) != m_names.end();
    }

    ServerConnection& m_connection;
    // The open cursors, a name being declared among them: the one count of what is open.
    std::vector<QByteArray> m_names;
    quint64 m_transaction = 0;
    quint64 m_declared = 0;
    // The cursor whose next chunk is on its way, and chunks taken in before their cursor
    // asked for them. A chunk without a result marks a cursor read to its end.
    QByteArray m_fetchAhead;
    std::vector<std::pair<QByteArray, Result>> m_fetched;
};

}  // namespace orb::store::pg
