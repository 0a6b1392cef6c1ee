// sign-in, sign-out

#include "host/host_commands.h"
#include "host/server_client.h"
#include "i18n/language.h"
#include "orb_usermgr.grpc.pb.h"
#include "wire/wire_errors.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::host {

namespace {

namespace v1 = ::orb::usermgr::v1;

// Deadline for the SignOut call alone; it is given to the context of that one call.
constexpr std::chrono::seconds kSignOutDeadline{30};

// Refuses before any connection is made when --server is absent, so ConnectToServer is only
// reached with a server named.
remote::ServerConnectionPtr requireServer(const HostOptions& options) {
    if (options.server.isEmpty()) {
        throw CommandRefused{u"give the server to sign in to with --server HOST:PORT"_s};
    }
    return ConnectToServer(options);
}

// A failed status is turned by wire::FromStatus into an exception naming this server, which is
// thrown; an ok status does nothing.
void check(const grpc::Status& status, const QString& server) {
    if (!status.ok()) {
        throw wire::FromStatus(status, server);
    }
}

}  // namespace

// Keeps one connection for the whole process in a function-local static: the first call with
// --server builds it from the server, CA and timeout options, and later calls return that same one
// whatever they pass. Without --server and no earlier connection, it returns null.
remote::ServerConnectionPtr ConnectToServer(const HostOptions& options) {
    static remote::ServerConnectionPtr connection;
    if (!connection && !options.server.isEmpty()) {
        connection = std::make_shared<remote::ServerConnection>(
            options.server, options.serverCA, std::chrono::seconds(options.serverTimeout));
    }
    return connection;
}

// Signs in with the first argument as the user name and the password from standard input, then
// reports the servers, the signed-in name and id, and the idle limit in seconds.
int RunSignIn(const HostOptions& options, CommandSession& session) {
    const remote::ServerConnectionPtr server = requireServer(options);
    const auto [signedIn, idle] =
        remote::SignIn(*server, options.arguments.at(0), ReadPasswordFromStdin(session.in));
    session.out << u"signed in to %1 as %2 (user %3); the session ends after %4 s idle\n"_s
                       .arg(server->servers(), signedIn.userName)
                       .arg(signedIn.userId)
                       .arg(idle.count());
    return kExitOk;
}

int RunSignOut(const HostOptions& options, CommandSession& session) {
    const remote::ServerConnectionPtr server = requireServer(options);
    // Refused locally when the connection holds no session, so no SignOut call is sent.
    if (!server->session()) {
        throw CommandRefused{u"not signed in to %1"_s.arg(server->servers())};
    }
    const auto context = server->context(kSignOutDeadline);
    v1::Empty reply;
    const grpc::Status status =
        v1::Session::NewStub(server->channel())->SignOut(context.get(), v1::Empty(), &reply);
    // The session is forgotten here whatever the server says: one it no longer knows is over.
    server->forgetSession();
    // UNAUTHENTICATED means the server no longer knows the session, so it counts as signed out;
    // any other failure is thrown through check.
    if (!status.ok() && status.error_code() != grpc::StatusCode::UNAUTHENTICATED) {
        check(status, server->servers());
    }
    session.out << u"signed out of %1\n"_s.arg(server->servers());
    return kExitOk;
}

}  // namespace orb::host
