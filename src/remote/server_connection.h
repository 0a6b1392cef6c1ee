#pragma once

// The way from a workstation to a middle-tier server: the channel (TLS, or plain text on a
// unix socket) and the session the operator signed in with, kept between commands in a file
// of the user's own runtime folder, as kinit keeps a ticket.

#include <grpcpp/grpcpp.h>
#include <memory>
#include <optional>

#include <QString>

namespace orb::remote {

struct ServerSession {
    QString token;
    int32_t userId = 0;
    QString userName;
};

class ServerConnection {
public:
    // servers: "HOST:PORT[,HOST:PORT...]" or "unix:PATH"; caFile: the CA that signed the
    // server's certificate (empty: the system's CAs); callDeadline: how long a call may take
    // before it is given up (a list twenty times that).
    ServerConnection(QString servers, const QString& caFile,
                     std::chrono::seconds callDeadline = std::chrono::seconds(30));

    const QString& servers() const { return m_servers; }
    std::chrono::seconds callDeadline() const { return m_callDeadline; }
    std::chrono::seconds listDeadline() const { return 20 * m_callDeadline; }
    const std::shared_ptr<grpc::Channel>& channel() const { return m_channel; }

    // The session kept for these servers, if any, as read when the connection was made.
    const std::optional<ServerSession>& session() const { return m_session; }
    void keepSession(const ServerSession& session);
    void forgetSession();

    // A context for one call: its deadline, and the session's token when there is one.
    std::unique_ptr<grpc::ClientContext> context(std::chrono::seconds deadline) const;

private:
    QString sessionFile() const;
    std::optional<ServerSession> readSession() const;

    QString m_servers;
    std::chrono::seconds m_callDeadline;
    std::shared_ptr<grpc::Channel> m_channel;
    std::optional<ServerSession> m_session;
};

using ServerConnectionPtr = std::shared_ptr<ServerConnection>;

// Signs in to the server with the name and the password as typed, and keeps the session;
// raises the server's refusal (a wrong password, a lock, no right over users) or why it could
// not be reached. Answers the session and the server's idle time.
std::pair<ServerSession, std::chrono::seconds> SignIn(ServerConnection& server, const QString& name,
                                                      const QString& password);

}  // namespace orb::remote
