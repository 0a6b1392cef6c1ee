#include "store/pg_connection.h"

#include <algorithm>
#include <chrono>
#include <map>

#include <QElapsedTimer>
#include <QThread>

#include "store/pg_server_connection.h"
#include "store/shown_location.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::store {

namespace {

// How long a connection is tried again while the server has no free one.
constexpr std::chrono::milliseconds kNoFreeConnectionWait(4000);

}  // namespace

namespace {

bool noFreeConnection(const QString& message) {
    // libpq gives no SQLSTATE for a refused connection; these are the server's words for 53300
    // (too_many_connections) and for the slots it keeps for superusers.
    return message.contains(u"too many clients"_s) ||
           message.contains(u"remaining connection slots are reserved"_s) ||
           message.contains(u"no more connections allowed"_s);
}

std::shared_ptr<pg::ServerConnection> connect(const QString& location,
                                              const ConnectionSettings& settings) {
    const QString shown = LocationWithoutPassword(location);
    const QByteArray uri = location.toUtf8();
    // Keywords are taken in order, the last one given wins: the URI may change the first two,
    // not the encoding the store's text travels in.
    const char* const keywords[] = {"connect_timeout", "application_name", "dbname",
                                    "client_encoding", nullptr};
    const char* const values[] = {"10", "orb-usermgr", uri.constData(), "UTF8", nullptr};
    // A server with every connection taken may free one in a moment: a few tries over a few
    // seconds, then a refusal that says what to do about it.
    QElapsedTimer waited;
    waited.start();
    std::chrono::milliseconds pause(100);
    for (;;) {
        PGconn* raw = PQconnectdbParams(keywords, values, 1);
        if (!raw) {
            throw EngineFailure(shown, Engine::Postgres, StoreError::Failure, ConstraintKind::None,
                                u"out of memory"_s);
        }
        if (PQstatus(raw) == CONNECTION_OK) {
            auto connection = std::make_shared<pg::ServerConnection>(shown, raw, settings);
            connection->configure();
            return connection;
        }
        const QString message = QString::fromUtf8(PQerrorMessage(raw)).simplified();
        PQfinish(raw);
        if (!noFreeConnection(message)) {
            throw EngineFailure(shown, Engine::Postgres, StoreError::CannotOpen,
                                ConstraintKind::None, message);
        }
        if (waited.elapsed() + pause.count() > kNoFreeConnectionWait.count()) {
            throw StoreFailure(
                StoreError::NoFreeConnection,
                u"数据库服务器的连接已全部占用，请稍后再试；多台工作站共用存储时，请在服务器前使用连接池（如 PgBouncer）"_s +
                    u"："_s + shown + u" (PostgreSQL: "_s + message + u")"_s);
        }
        QThread::msleep(static_cast<unsigned long>(pause.count()));
        pause = std::min(pause * 2, std::chrono::milliseconds(1000));
    }
}

// The connections this thread opened, by location: everything on the thread shares one.
std::map<QString, std::weak_ptr<pg::ServerConnection>>& threadConnections() {
    thread_local std::map<QString, std::weak_ptr<pg::ServerConnection>> connections;
    return connections;
}

}  // namespace

std::shared_ptr<Connection> OpenPostgresConnection(const QString& location,
                                                   const ConnectionSettings& settings) {
    std::shared_ptr<pg::ServerConnection> connection;
    if (settings.shared) {
        auto& connections = threadConnections();
        connection = connections[location].lock();
        if (!connection) {
            connection = connect(location, settings);
            connections[location] = connection;
        }
    } else {
        connection = connect(location, settings);
    }
    if (settings.streamRows) {
        return std::make_shared<pg::StreamingView>(connection);
    }
    return connection;
}

}  // namespace orb::store
