// orb-usermgr-server: the user and object services of one store, served over gRPC to signed-in
// workstations. `orb-usermgr serve` runs it; it links no window code.

#include <csignal>
#include <cstdio>
#include <grpcpp/grpcpp.h>
#include <grpcpp/health_check_service_interface.h>
#include <thread>

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include "server/served_services.h"
#include "store/audit_trail.h"
#include "store/register_store.h"
#include "store/shown_location.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Filled from the command line by parse; the two timeouts keep these defaults when their option is
// not given.
struct ServerOptions {
    QString store;
    QString listen;
    QString tlsCert;
    QString tlsKey;
    // 30 * 60 = 1800 seconds, the default --help shows; stallSeconds likewise defaults to 120.
    int idleSeconds = 30 * 60;
    int stallSeconds = 2 * 60;
    QString backupFolder;
};

constexpr const char* kUsage =
    "usage: orb-usermgr serve --store LOCATION --listen HOST:PORT --tls-cert FILE "
    "--tls-key FILE [--idle-timeout SECONDS] [--stall-timeout SECONDS] [--backup-dir DIR]\n"
    "       orb-usermgr serve --store LOCATION --listen unix:PATH "
    "[--idle-timeout SECONDS] [--stall-timeout SECONDS] [--backup-dir DIR]\n";

constexpr const char* kHelp =
    "\nServes the user and object services of the store at LOCATION (an SQLite file or a\n"
    "postgresql:// URL) over gRPC to workstations that sign in with\n"
    "'orb-usermgr --server HOST:PORT sign-in NAME'. The contract is\n"
    "/usr/share/orb-usermgr/proto/orb_usermgr.proto.\n\n"
    "  --store LOCATION         the store served; only the server needs its credentials\n"
    "  --listen HOST:PORT       a network address, served with TLS only (port 0: any free one)\n"
    "  --listen unix:PATH       a unix socket, served in plain text to this machine\n"
    "  --tls-cert FILE          the server's certificate (PEM), with its chain\n"
    "  --tls-key FILE           the certificate's private key (PEM)\n"
    "  --idle-timeout SECONDS   a session ends after this long without a call (default 1800)\n"
    "  --stall-timeout SECONDS  a list whose reader takes nothing this long is cut off\n"
    "                           (default 120)\n"
    "  --backup-dir DIR         'orb-usermgr --server S backup NAME' makes DIR/NAME here (an\n"
    "                           SQLite store); without it, backups are made where the store is\n\n"
    "Sessions live in the store, so several servers of one store serve the same workstations.\n"
    "One line per refused call goes to standard error; SIGTERM stops the server cleanly.\n"
    "As a system service: /lib/systemd/system/orb-usermgr-server.service, configured in\n"
    "/etc/orb-usermgr/server.conf.\n";

// Prints the reason and the usage text to standard error and exits with status 2, so a caller
// needs no return path after it.
[[noreturn]] void usage(const QString& why) {
    std::fprintf(stderr, "orb-usermgr serve: %s\n%s", qPrintable(why), kUsage);
    std::exit(2);
}

// A time option's value: whole seconds, up to a day.
int seconds(const QString& option, const QString& value) {
    bool ok = false;
    const int given = value.toInt(&ok);
    // Rejects text that is not a whole number, zero or negatives, and anything over a day: "abc",
    // "0" and "90000" all end in usage, while "86400" passes.
    if (!ok || given < 1 || given > 24 * 60 * 60) {
        usage(u"%1 takes a number of seconds from 1 to 86400"_s.arg(option));
    }
    return given;
}

ServerOptions parse(const QStringList& arguments) {
    ServerOptions options;
    // Starts at 1 to skip the program's own name. Every other option takes the next argument as
    // its value, and a repeated option keeps its last value.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& option = arguments.at(i);
        if (option == u"--help"_s) {
            std::printf("%s%s", kUsage, kHelp);
            std::exit(0);
        }
        // An option at the very end has no value to take; --help is checked before this, so it
        // needs none.
        if (i + 1 >= arguments.size()) {
            usage(u"%1 needs a value"_s.arg(option));
        }
        const QString& value = arguments.at(++i);
        if (option == u"--store"_s) {
            options.store = value;
        } else if (option == u"--listen"_s) {
            options.listen = value;
        } else if (option == u"--tls-cert"_s) {
            options.tlsCert = value;
        } else if (option == u"--tls-key"_s) {
            options.tlsKey = value;
        } else if (option == u"--idle-timeout"_s) {
            options.idleSeconds = seconds(option, value);
        } else if (option == u"--backup-dir"_s) {
            options.backupFolder = value;
        } else if (option == u"--stall-timeout"_s) {
            options.stallSeconds = seconds(option, value);
        } else {
            usage(u"unknown option %1"_s.arg(option));
        }
    }
    if (options.store.isEmpty() || options.listen.isEmpty()) {
        usage(u"--store and --listen are needed"_s);
    }
    const bool local = options.listen.startsWith(u"unix:"_s);
    // Any address that does not start with unix: needs both files; on a unix socket the TLS
    // options are accepted but go unused.
    if (!local && (options.tlsCert.isEmpty() || options.tlsKey.isEmpty())) {
        usage(
            u"a network address is served with TLS only: give --tls-cert and --tls-key "
            u"(plain text only on a unix socket)"_s);
    }
    return options;
}

std::string readFile(const QString& path) {
    QFile file(path);
    // Runs while the credentials are built, before the server listens, so an unreadable key or
    // certificate stops start-up with status 2.
    if (!file.open(QIODevice::ReadOnly)) {
        usage(u"cannot read %1: %2"_s.arg(path, file.errorString()));
    }
    return file.readAll().toStdString();
}

std::shared_ptr<grpc::ServerCredentials> credentials(const ServerOptions& options) {
    if (options.listen.startsWith(u"unix:"_s)) {
        return grpc::InsecureServerCredentials();
    }
    grpc::SslServerCredentialsOptions tls;
    // gRPC takes each pair as the private key first, then the certificate chain.
    tls.pem_key_cert_pairs.push_back({readFile(options.tlsKey), readFile(options.tlsCert)});
    return grpc::SslServerCredentials(tls);
}

}  // namespace

int main(int argc, char** argv) {
    // SIGTERM and SIGINT are waited for by one thread, which shuts the server down cleanly.
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGTERM);
    sigaddset(&stopping, SIGINT);
    // The mask is set before the Qt application or any thread exists, so every thread made later
    // inherits it. The signals then stay pending until the waiter thread takes them with sigwait,
    // instead of ending the process.
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);

    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(u"orb-usermgr"_s);
    const ServerOptions options = parse(QCoreApplication::arguments());

    // Set before any service exists, so every audit record this process writes names it as the
    // source.
    orb::store::SetAuditSource(u"orb-usermgr serve"_s);
    orb::store::RegisterStoreServices(options.store);
    // Aggregate initialization follows the field order: location, sessions, stall limit, backup
    // folder.
    orb::server::ServerState state{
        options.store,
        orb::server::Sessions(options.store, std::chrono::seconds(options.idleSeconds)),
        std::chrono::seconds(options.stallSeconds), options.backupFolder};
    orb::server::SessionService sessions(state);
    orb::server::UsersService users(state);
    orb::server::ObjectsService objects(state);
    orb::server::AuditService audit(state);
    orb::server::StoreService storeService(state);

    grpc::EnableDefaultHealthCheckService(true);
    grpc::ServerBuilder builder;
    int port = 0;
    // port receives the port actually bound. For a TCP address it stays 0 when binding failed;
    // when port 0 is asked for, it holds the free port chosen.
    builder.AddListeningPort(options.listen.toStdString(), credentials(options), &port);
    builder.RegisterService(&sessions);
    builder.RegisterService(&users);
    builder.RegisterService(&objects);
    builder.RegisterService(&audit);
    builder.RegisterService(&storeService);
    // A user form or a name is a few hundred bytes: anything near this is not one.
    builder.SetMaxReceiveMessageSize(64 * 1024);
    // Sends a keepalive ping every 60 seconds, drops a connection whose ping goes unanswered for
    // 20 seconds, and pings even when no call is in flight.
    builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_TIME_MS, 60 * 1000);
    builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, 20 * 1000);
    builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 1);
    const std::unique_ptr<grpc::Server> server = builder.BuildAndStart();
    if (!server || (port == 0 && !options.listen.startsWith(u"unix:"_s))) {
        std::fprintf(stderr, "orb-usermgr serve: cannot listen on %s\n",
                     qPrintable(options.listen));
        return 1;
    }
    QString address = options.listen;
    if (!address.startsWith(u"unix:"_s)) {
        // Swaps the requested port for the bound one after the last colon, so an IPv6 address
        // keeps its own colons: "[::]:0" bound to 43117 prints "[::]:43117".
        address = address.left(address.lastIndexOf(u':') + 1) + QString::number(port);
    }
    std::printf("orb-usermgr serve: serving %s on %s\n",
                qPrintable(orb::store::LocationWithoutPassword(options.store)),
                qPrintable(address));
    // Flushed at once so a process reading stdout through a pipe sees the line while the server
    // runs.
    std::fflush(stdout);

    std::thread waiter([&] {
        int signal = 0;
        sigwait(&stopping, &signal);
        std::fprintf(stderr, "orb-usermgr serve: stopping\n");
        // Calls still running 5 seconds after shutdown begins are cancelled, and Wait in main then
        // returns.
        server->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(5));
    });
    server->Wait();
    // Joined after Wait returns, which the waiter's Shutdown causes.
    waiter.join();
    return 0;
}
