/*
 * Builds the workstation's channel to one or more middle-tier servers and keeps the signed-in
 * session between commands. The constructor turns the servers string into a gRPC target and
 * credentials, then opens a round-robin channel. It also reads any session kept for that exact
 * servers string from a private file in the runtime folder. SignIn asks the server for a session
 * and stores it through keepSession. Every later call takes its deadline and bearer token from
 * context, so a session kept or forgotten on this object changes the calls that follow.
 */
#include "remote/server_connection.h"

#include <array>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStandardPaths>

#include "automation/runtime_error.h"
#include "component/service_contract.h"
#include "orb_usermgr.grpc.pb.h"
#include "wire/wire_errors.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::remote {

namespace {

// Always throws, so callers can treat it as the end of their path. Every local setting problem
// becomes the same unreachable-server error.
[[noreturn]] void cannotUse(const QString& what) {
    throw AutomationError(kServerUnreachableError,
                          u"无法使用用户管理服务器的设置"_s + u"："_s + what, u"VTSUsrMgr"_s);
}

// The addresses of one HOST:PORT ("[v6]:PORT" for an IPv6 literal), as gRPC writes them.
QStringList addressesOf(const QString& server) {
    // The last colon is taken, so an IPv6 literal's own colons stay in the host. For example,
    // "[::1]:50051" gives the host "[::1]" and the port "50051".
    const qsizetype colon = server.lastIndexOf(u':');
    QString host = server.left(colon);
    const QString port = server.mid(colon + 1);
    // A colon at -1 (none at all) or at 0 (an empty host, as in ":443") is rejected, and so is a
    // trailing colon with no port.
    if (colon <= 0 || port.isEmpty()) {
        cannotUse(u"'%1' is not HOST:PORT"_s.arg(server));
    }
    // getaddrinfo wants the bare literal, so the brackets are dropped here and put back when the
    // address is written out.
    if (host.startsWith(u'[') && host.endsWith(u']')) {
        host = host.mid(1, host.size() - 2);
    }
    // Only the socket type is set, and the family is left unspecified, so both IPv4 and IPv6
    // answers come back.
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int failed =
            ::getaddrinfo(host.toUtf8().constData(), port.toUtf8().constData(), &hints, &found);
        failed != 0) {
        cannotUse(u"%1 (%2)"_s.arg(server, QString::fromLocal8Bit(::gai_strerror(failed))));
    }
    QStringList addresses;
    for (const addrinfo* each = found; each != nullptr; each = each->ai_next) {
        std::array<char, NI_MAXHOST> numeric{};
        // Each result is turned back into numeric form. An entry that cannot be is skipped rather
        // than failing the whole name.
        if (::getnameinfo(each->ai_addr, each->ai_addrlen, numeric.data(), numeric.size(), nullptr,
                          0, NI_NUMERICHOST) == 0) {
            const QString address = QString::fromLatin1(numeric.data());
            addresses
                << (each->ai_family == AF_INET6 ? u"[%1]:%2"_s : u"%1:%2"_s).arg(address, port);
        }
    }
    ::freeaddrinfo(found);
    // The resolver may give the same address more than once, and a duplicate would get an extra
    // share of the round-robin calls.
    addresses.removeDuplicates();
    return addresses;
}

// gRPC's name of the servers: one unix socket; one name, whose addresses the DNS gives; or a
// list of servers, whose addresses are looked up here (gRPC takes only numbers in a list) and
// among which calls are spread. A list is one service: it is known, and its certificates are
// checked, by its first name.
std::string target(const QString& servers) {
    // A unix socket path goes to gRPC unchanged, and no resolving is done here.
    if (servers.startsWith(u"unix:"_s)) {
        return servers.toStdString();
    }
    const QStringList all = servers.split(u',', Qt::SkipEmptyParts);
    if (all.size() == 1) {
        return (u"dns:///"_s + all.first()).toStdString();
    }
    QStringList v4;
    QStringList v6;
    for (const QString& server : all) {
        for (const QString& address : addressesOf(server.trimmed())) {
            (address.startsWith(u'[') ? v6 : v4) << address;
        }
    }
    // One family per list, as gRPC takes them: IPv4 where every server has it.
    return (v4.isEmpty() ? u"ipv6:"_s + v6.join(u',') : u"ipv4:"_s + v4.join(u',')).toStdString();
}

// A unix socket gets plain text. Any network target gets TLS.
std::shared_ptr<grpc::ChannelCredentials> credentials(const QString& servers,
                                                      const QString& caFile) {
    if (servers.startsWith(u"unix:"_s)) {
        return grpc::InsecureChannelCredentials();
    }
    grpc::SslCredentialsOptions tls;
    // With no CA file, the PEM roots stay empty and gRPC falls back to its default roots.
    if (!caFile.isEmpty()) {
        QFile ca(caFile);
        if (!ca.open(QIODevice::ReadOnly)) {
            cannotUse(u"%1 (%2)"_s.arg(caFile, ca.errorString()));
        }
        // The whole file is passed as PEM, so it may hold several certificates.
        tls.pem_root_certs = ca.readAll().toStdString();
    }
    return grpc::SslCredentials(tls);
}

}  // namespace

ServerConnection::ServerConnection(QString servers, const QString& caFile,
                                   std::chrono::seconds callDeadline)
    : m_servers(std::move(servers)), m_callDeadline(callDeadline) {
    grpc::ChannelArguments arguments;
    // Round robin spreads calls over every address in the target, which for a list is all the
    // servers' addresses.
    arguments.SetLoadBalancingPolicyName("round_robin");
    // Replies over 4 MiB are refused. The server's lists arrive in chunks of rows to stay under
    // this.
    arguments.SetMaxReceiveMessageSize(4 * 1024 * 1024);
    // A keepalive ping every minute keeps an idle channel from being dropped silently between
    // calls.
    arguments.SetInt(GRPC_ARG_KEEPALIVE_TIME_MS, 60 * 1000);
    // A list's target holds only numeric addresses, so the first name, trimmed, is given as the
    // authority. TLS then checks the certificate against it: " a:443, b:443" gives "a:443".
    if (m_servers.contains(u',')) {
        arguments.SetString(GRPC_ARG_DEFAULT_AUTHORITY,
                            m_servers.section(u',', 0, 0).trimmed().toStdString());
    }
    m_channel =
        grpc::CreateCustomChannel(target(m_servers), credentials(m_servers, caFile), arguments);
    // The session is read once here. A sign-in made later by another process is not seen by this
    // object.
    m_session = readSession();
}

QString ServerConnection::sessionFile() const {
    // The runtime folder is per user. Without one, no session can be kept, and using the
    // connection fails.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        cannotUse(u"no runtime folder (XDG_RUNTIME_DIR) to keep the session in"_s);
    }
    folder += u"/orb-usermgr"_s;
    ::mkdir(QFile::encodeName(folder).constData(), S_IRWXU);
    const QByteArray key =
        QCryptographicHash::hash(m_servers.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return folder + u"/session-"_s + QString::fromLatin1(key);
}

std::optional<ServerSession> ServerConnection::readSession() const {
    QFile file(sessionFile());
    // No file, or one that cannot be opened, simply means no session.
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // At most 64 KiB is read. Text that is not a JSON object gives an empty object, which fails
    // the checks below.
    const QJsonObject kept = QJsonDocument::fromJson(file.read(qint64(64) * 1024)).object();
    // The kept servers string must match exactly, and the token must be non-empty, or the file is
    // ignored.
    if (kept.value(u"servers"_s).toString() != m_servers ||
        kept.value(u"token"_s).toString().isEmpty()) {
        return std::nullopt;
    }
    return ServerSession{kept.value(u"token"_s).toString(),
                         int32_t(kept.value(u"userId"_s).toInteger()),
                         kept.value(u"userName"_s).toString()};
}

void ServerConnection::keepSession(const ServerSession& session) {
    const QString path = sessionFile();
    // The servers string is stored alongside the session so readSession can reject a file kept for
    // other servers.
    const QByteArray text = QJsonDocument(QJsonObject{{u"servers"_s, m_servers},
                                                      {u"token"_s, session.token},
                                                      {u"userId"_s, session.userId},
                                                      {u"userName"_s, session.userName}})
                                .toJson(QJsonDocument::Compact);
    // Written to a new private file, then put in place: never readable by anybody else. The
    // part is this process's own, so two sign-ins at once (two terminals) never collide: the
    // last one to finish is the session kept.
    const QByteArray part = QFile::encodeName(
        path + u".part-%1-%2"_s.arg(::getpid())
                   .arg(QRandomGenerator::system()->generate(), 8, 16, QChar(u'0')));
    // O_EXCL and O_NOFOLLOW make the open fail if the name already exists or is a link. The file
    // is created with mode 0600.
    const int fd = ::open(part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    // The steps run in order and stop at the first failure. rename then replaces the old file in
    // one step, so a reader sees either the old session or the new one.
    if (fd < 0 || ::write(fd, text.constData(), size_t(text.size())) != text.size() ||
        ::close(fd) != 0 || ::rename(part.constData(), QFile::encodeName(path).constData()) != 0) {
        // The part file is removed only if this call created it.
        if (fd >= 0) {
            ::unlink(part.constData());
        }
        cannotUse(u"%1 (%2)"_s.arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    // The session in memory changes only once the file is in place, so a failed write leaves the
    // old session in use.
    m_session = session;
}

void ServerConnection::forgetSession() {
    // The result of the removal is not checked. The session in memory is cleared either way.
    QFile::remove(sessionFile());
    m_session.reset();
}

std::unique_ptr<grpc::ClientContext> ServerConnection::context(
    std::chrono::seconds deadline) const {
    auto context = std::make_unique<grpc::ClientContext>();
    // The deadline is absolute, counted from the moment the context is made, so a context should
    // be made just before its call.
    context->set_deadline(std::chrono::system_clock::now() + deadline);
    // Without a session, the call goes out with no authorization header, and the server answers
    // such calls as not signed in.
    if (m_session) {
        context->AddMetadata("authorization", "Bearer " + m_session->token.toStdString());
    }
    return context;
}

std::pair<ServerSession, std::chrono::seconds> SignIn(ServerConnection& server, const QString& name,
                                                      const QString& password) {
    namespace v1 = ::orb::usermgr::v1;
    v1::SignInRequest request;
    request.set_name(name.toStdString());
    request.set_password(password.toStdString());
    // Sign-in uses its own context: it carries no token, and its deadline is a fixed 30 seconds
    // whatever the call deadline is.
    grpc::ClientContext context;
    context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(30));
    v1::SignInReply reply;
    const grpc::Status status =
        v1::Session::NewStub(server.channel())->SignIn(&context, request, &reply);
    if (!status.ok()) {
        // Here the status is raised through FromStatus, whereas the backup call uses
        // FromChangeStatus.
        throw wire::FromStatus(status, server.servers());
    }
    const ServerSession session{QString::fromStdString(reply.token()), reply.user_id(),
                                QString::fromStdString(reply.user_name())};
    // The session is written to the file before anything is returned. A failure to keep it throws
    // through cannotUse, and then no session is answered.
    server.keepSession(session);
    return {session, std::chrono::seconds(reply.idle_timeout_s())};
}

}  // namespace orb::remote
