/*
 * Serves the user manager over gRPC with session, users, objects, audit and store services, all
 * sharing one server state. SignIn checks the password through the thread's user service and opens
 * a session token. Every other call except SignOut goes through forSession. forSession records the
 * peer as the audit host, finds the bearer token's session, binds the thread's service to that
 * user and rechecks his rights before running the call's body. Losing those rights ends the
 * session on the spot. Each thread keeps its own service objects, lists are streamed in chunks of
 * 256 rows watched by a stall cut-off, and errors are mapped to gRPC statuses.
 */
#include "server/served_services.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>

#include <QDir>
#include <QJsonObject>

#include "automation/object_factory.h"
#include "component/answer_columns.h"
#include "component/operator_rights.h"
#include "component/prog_ids.h"
#include "server/stall_cut_off.h"
#include "store/audit_trail.h"
#include "store/open_connection.h"
#include "store/sqlite_backup.h"
#include "text/password_encoding.h"
#include "text/space_trim.h"
#include "wire/wire_errors.h"
#include "wire/wire_values.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::server {

namespace {

// Rows go out in parts of this many: few messages, each far below the size limit.
constexpr int kRowsPerChunk = 256;

// Each thread of the server keeps its own service objects, each with its connections: a call
// is served on one thread from start to end, cursors included.
UserServicePtr threadUsers() {
    // The object is created on the first call on each thread and kept for that thread's life. A
    // copy of the shared pointer is returned, so the caller holds it for the call.
    thread_local UserServicePtr users = CreateObjectAs<UserService>(progid::UserService);
    return users;
}

ObjectServicePtr threadObjects() {
    // This is made on its thread's first objects call, separately from the user service, under its
    // own ProgID.
    thread_local ObjectServicePtr objects = CreateObjectAs<ObjectService>(progid::ObjectService);
    return objects;
}

// The workstation's address as the server sees it, without the port: "ipv4:127.0.0.1".
QString peerAddress(const grpc::ServerContext& context) {
    QString peer = QString::fromStdString(context.peer());
    if (peer.startsWith(u"ipv4:"_s) || peer.startsWith(u"ipv6:"_s)) {
        peer = peer.left(peer.lastIndexOf(u':'));
    }
    return peer;
}

QString bearerToken(const grpc::ServerContext& context) {
    const auto& metadata = context.client_metadata();
    // Only the first authorization entry is looked at.
    const auto found = metadata.find("authorization");
    if (found == metadata.end()) {
        return {};
    }
    // The metadata value is not null-terminated, so it is read by its data and size.
    const QString value = QString::fromUtf8(found->second.data(), qsizetype(found->second.size()));
    // The scheme must be exactly "Bearer " (7 characters, case as written). Any other scheme gives
    // an empty token, which is then answered as not signed in.
    return value.startsWith(u"Bearer "_s) ? value.mid(7) : QString();
}

// Each refusal is written as one line to stderr, naming the method, the peer and the reason.
void logRefusal(const char* method, const QString& peer, const QString& why) {
    std::fprintf(stderr, "orb-usermgr-server: refused %s from %s: %s\n", method, qPrintable(peer),
                 qPrintable(why));
}

// The refusal is logged before the error is turned into the status the client gets.
grpc::Status refused(const char* method, const QString& peer, const AutomationError& error) {
    logRefusal(method, peer, error.description());
    return wire::ToStatus(error);
}

// Binds the thread's service to the user for the call, and answers why he may no longer use
// the server (empty: he may): he must be able to act and hold a right over users. The rights
// are the service's answer, decided by the rules every change is checked by.
QString bindSessionUser(int32_t userId) {
    // Binding makes the service act as this user for whatever it runs next on this thread. Each
    // call binds again, so an earlier call's user is replaced.
    const UserServicePtr users = threadUsers();
    users->BindOperator(userId);
    int32_t nobody = 0;
    // The rights come from the service's recordset for a zero id, decoded by ReadOperatorRights.
    const OperatorRights rights = ReadOperatorRights(users->GetOperatorRights(nobody));
    // Being unable to act is reported first. After that, either the manage right or the authorize
    // right is enough.
    if (!rights.mayAct()) {
        return rights.actingRefusal;
    }
    if (!rights.manageUsers && !rights.authorizeUsers) {
        return rights.manageRefusal;
    }
    return {};
}

grpc::Status notSignedIn(const char* method, const QString& peer) {
    // A missing token and an unknown or expired one get the same answer.
    logRefusal(method, peer, u"no live session"_s);
    return {grpc::StatusCode::UNAUTHENTICATED, "not signed in, or the session has ended"};
}

// Serves one call for the session's operator: unauthenticated without a live session, and the
// session ends at once when its user can no longer use the server.
grpc::Status forSession(ServerState& state, grpc::ServerContext& context, const char* method,
                        const std::function<void(const SignedIn&)>& body) {
    const QString peer = peerAddress(context);
    // The host is set before anything else, so any audit record written during the call carries
    // this peer.
    store::SetAuditHost(peer);
    const QString token = bearerToken(context);
    if (token.isEmpty()) {
        return notSignedIn(method, peer);
    }
    try {
        // The lookup sits inside the try, so a failing session table is answered as an error
        // status rather than escaping the handler.
        const std::optional<SignedIn> who = state.sessions.find(token);
        if (!who) {
            return notSignedIn(method, peer);
        }
        // Rights are checked again on every call, not only at sign-in. Rights lost mid-session
        // therefore end the session at the next call.
        if (const QString why = bindSessionUser(who->userId); !why.isEmpty()) {
            // The token is ended before the reply, so any later call with it fails at the lookup.
            state.sessions.end(token);
            logRefusal(method, peer, u"session of '%1' ended: %2"_s.arg(who->userName, why));
            return {grpc::StatusCode::UNAUTHENTICATED,
                    "the session has ended: its user can no longer manage users"};
        }
        // The body runs only after the binding above, and the call is OK only if it returns
        // without throwing.
        body(*who);
        return grpc::Status::OK;
    } catch (const AutomationError& error) {
        return refused(method, peer, error);
    } catch (const std::exception& error) {
        logRefusal(method, peer, QString::fromLocal8Bit(error.what()));
        return {grpc::StatusCode::INTERNAL, error.what()};
    }
}

void answer(const Variant& value, v1::Answer* reply) {
    // A single value is sent back in the Answer's value field.
    wire::ToWire(value, reply->mutable_value());
}

// Raised from inside a read to stop it: the client is gone or was cut off.
struct ReaderGone : std::runtime_error {
    // Being a std::runtime_error, it is caught by forSession's std::exception handler and ends the
    // call with INTERNAL.
    ReaderGone() : std::runtime_error("the client took no more of the list, or was cut off") {}
};

void stream(const RecordsetPtr& rows, const QStringList& columns, grpc::ServerContext& context,
            std::chrono::milliseconds stallLimit, grpc::ServerWriter<v1::RowChunk>* writer) {
    // A null recordset sends no rows, and the call still ends OK.
    if (!rows) {
        return;
    }
    // The watch gets the call's context and the stall limit. Each write, taken or not, is reported
    // to it as progress.
    StallCutOff watch(context, stallLimit);
    wire::SendRows(*rows, columns, kRowsPerChunk, [&](const v1::RowChunk& chunk) {
        // The lambda's result tells SendRows whether the client took the chunk.
        const bool taken = writer->Write(chunk);
        watch.progressed();
        return taken;
    });
    // A cut-off call ends in error rather than OK, so the client does not read a short list as
    // complete.
    if (watch.cutOff()) {
        throw ReaderGone();
    }
}

QString text(const std::string& value) { return QString::fromStdString(value); }

// Only the fields present in the query are set, and absent ones keep the filter's defaults. Times
// arrive as milliseconds since the epoch and are read as UTC.
store::AuditFilter auditFilter(const v1::AuditQuery& query) {
    store::AuditFilter filter;
    if (query.has_user_name()) {
        filter.userName = text(query.user_name());
    }
    if (query.has_operator_name()) {
        filter.operatorName = text(query.operator_name());
    }
    if (query.has_since_ms()) {
        filter.since = QDateTime::fromMSecsSinceEpoch(query.since_ms(), Qt::UTC);
    }
    if (query.has_until_ms()) {
        filter.until = QDateTime::fromMSecsSinceEpoch(query.until_ms(), Qt::UTC);
    }
    if (query.has_user_id()) {
        filter.userId = query.user_id();
    }
    return filter;
}

// Fields are copied one by one, and the time goes out as the text the store recorded.
void toWire(const store::AuditRecord& record, v1::AuditRecord* sent) {
    sent->set_id(record.id);
    sent->set_time(record.time.toStdString());
    sent->set_operator_id(record.operatorId);
    sent->set_operator_name(record.operatorName.toStdString());
    sent->set_host(record.host.toStdString());
    sent->set_source(record.source.toStdString());
    sent->set_action(record.action.toStdString());
    sent->set_user_id(record.userId);
    sent->set_user_name(record.userName.toStdString());
    sent->set_details(record.details.toStdString());
}

}  // namespace

grpc::Status SessionService::SignIn(grpc::ServerContext* context, const v1::SignInRequest* request,
                                    v1::SignInReply* reply) {
    const QString peer = peerAddress(*context);
    store::SetAuditHost(peer);
    QString name = text(request->name());
    try {
        const UserServicePtr users = threadUsers();
        // The thread's service is bound to id 0 for the password check, replacing any user left
        // bound by an earlier call on this thread.
        users->BindOperator(0);
        // The typed password is trimmed and then encoded, so it is compared in the stored form and
        // not as plain text.
        QString storedForm = EncodePassword(TrimSpaces(text(request->password())));
        const auto check = static_cast<PasswordCheck>(CInt(users->CheckPassword(name, storedForm)));
        int32_t userId = 0;
        if (check == PasswordCheck::Matches) {
            int32_t byName = 0;
            // A lookup with a zero id and the typed name gives the user's id and his name as
            // stored.
            const RecordsetPtr user = users->GetUsers(byName, name);
            // If the lookup finds no row, userId stays 0, and the switch below refuses with the
            // wrong-credentials text.
            if (user && !user->isEOF()) {
                userId = CLng(user->fields(u"FUserID"_s));
                name = CStr(user->fields(u"FName"_s));  // as stored, however it was typed
            }
        }
        QString refusal;
        switch (check) {
            case PasswordCheck::Matches:
                // A matching password can still be refused: bindSessionUser gives the reason when
                // the user cannot act or has no right over users.
                refusal = userId == 0 ? u"用户名称或密码错误，未登录"_s : bindSessionUser(userId);
                break;
            case PasswordCheck::NotPasswordLogin:
                refusal =
                    u"该用户使用动态密码锁或智能钥匙登录，目前不能以此方式登录用户管理服务器"_s;
                break;
            // Every other PasswordCheck value lands here.
            default:
                // The same words whatever was wrong, as login programs say it.
                refusal = u"用户名称或密码错误，未登录"_s;
                break;
        }
        if (!refusal.isEmpty()) {
            // Refusals are recorded too, with the peer, and with userId 0 when no user was found.
            store::RecordSessionEvent(m_state.storeLocation, userId, name, u"sign-in-refused"_s,
                                      {{u"peer"_s, peer}});
            return refused("SignIn", peer,
                           AutomationError(kNotSignedInError, refusal, u"VTSUsrMgr"_s));
        }
        // The session begins only after every check has passed. The token goes back in the reply.
        const QString token = m_state.sessions.begin({userId, name, peer});
        store::RecordSessionEvent(m_state.storeLocation, userId, name, u"sign-in"_s,
                                  {{u"peer"_s, peer}});
        reply->set_token(token.toStdString());
        reply->set_user_id(userId);
        reply->set_user_name(name.toStdString());
        // The idle timeout is sent in seconds so the workstation can tell how long the session
        // lasts unused.
        reply->set_idle_timeout_s(m_state.sessions.idleTimeout().count());
        return grpc::Status::OK;
    } catch (const AutomationError& error) {
        return refused("SignIn", peer, error);
    }
}

// SignOut bypasses forSession, so no rights check is made. A user who has lost his rights can
// still end his session.
grpc::Status SessionService::SignOut(grpc::ServerContext* context, const v1::Empty*, v1::Empty*) {
    const QString peer = peerAddress(*context);
    store::SetAuditHost(peer);
    const QString token = bearerToken(*context);
    if (token.isEmpty()) {
        return notSignedIn("SignOut", peer);
    }
    try {
        const std::optional<SignedIn> who = m_state.sessions.find(token);
        // The token must be found and actually ended. If end reports nothing to end, the call is
        // answered as not signed in.
        if (!who || !m_state.sessions.end(token)) {
            return notSignedIn("SignOut", peer);
        }
        // The sign-out is recorded only after the session has ended.
        store::RecordSessionEvent(m_state.storeLocation, who->userId, who->userName, u"sign-out"_s,
                                  {{u"peer"_s, peer}});
    } catch (const AutomationError& error) {
        return refused("SignOut", peer, error);
    }
    return grpc::Status::OK;
}

grpc::Status SessionService::WhoAmI(grpc::ServerContext* context, const v1::Empty*,
                                    v1::SignInReply* reply) {
    // The reply's token field is left empty. Only the id, the name and the idle timeout are
    // filled.
    return forSession(m_state, *context, "WhoAmI", [&](const SignedIn& who) {
        reply->set_user_id(who.userId);
        reply->set_user_name(who.userName.toStdString());
        reply->set_idle_timeout_s(m_state.sessions.idleTimeout().count());
    });
}

grpc::Status UsersService::GetUsers(grpc::ServerContext* context, const v1::UserRef* request,
                                    grpc::ServerWriter<v1::RowChunk>* writer) {
    // The request's id and name are copied into locals for the service, and its recordset is
    // streamed with the Users columns.
    return forSession(m_state, *context, "GetUsers", [&](const SignedIn&) {
        int32_t id = request->user_id();
        QString name = text(request->user_name());
        stream(threadUsers()->GetUsers(id, name), columns::Users(), *context, m_state.stallLimit,
               writer);
    });
}

grpc::Status UsersService::GetUserPurview(grpc::ServerContext* context, const v1::GrantRef* request,
                                          grpc::ServerWriter<v1::RowChunk>* writer) {
    // A grant is looked up by user and object id, and the rows are streamed with the Grants
    // columns.
    return forSession(m_state, *context, "GetUserPurview", [&](const SignedIn&) {
        int32_t user = request->user_id();
        int32_t object = request->object_id();
        stream(threadUsers()->GetUserPurview(user, object), columns::Grants(), *context,
               m_state.stallLimit, writer);
    });
}

grpc::Status UsersService::DeleteUser(grpc::ServerContext* context, const v1::UserRef* request,
                                      v1::Answer* reply) {
    // The service's answer goes back unchanged as a single value.
    return forSession(m_state, *context, "DeleteUser", [&](const SignedIn&) {
        int32_t id = request->user_id();
        answer(threadUsers()->DeleteUser(id), reply);
    });
}

grpc::Status UsersService::NewUser(grpc::ServerContext* context, const v1::NamedValues* request,
                                   v1::Answer* reply) {
    return forSession(m_state, *context, "NewUser", [&](const SignedIn&) {
        // The wire's named values are turned into the service's own named-values object before the
        // call.
        NamedValuesPtr values = wire::FromWire(*request);
        answer(threadUsers()->NewUser(values), reply);
    });
}

grpc::Status UsersService::UpdateUser(grpc::ServerContext* context, const v1::NamedValues* request,
                                      v1::Answer* reply) {
    return forSession(m_state, *context, "UpdateUser", [&](const SignedIn&) {
        // As for NewUser: the values are converted, then passed to UpdateUser.
        NamedValuesPtr values = wire::FromWire(*request);
        answer(threadUsers()->UpdateUser(values), reply);
    });
}

grpc::Status UsersService::UpdateDB(grpc::ServerContext* context, const v1::Empty*,
                                    v1::Answer* reply) {
    // This takes no arguments. The answer is whatever the service returns.
    return forSession(m_state, *context, "UpdateDB",
                      [&](const SignedIn&) { answer(threadUsers()->UpdateDB(), reply); });
}

grpc::Status UsersService::ChkUserName(grpc::ServerContext* context, const v1::UserRef* request,
                                       v1::Answer* reply) {
    return forSession(m_state, *context, "ChkUserName", [&](const SignedIn&) {
        // The name is passed as sent, and the check is left to the service's chkUserName.
        QString name = text(request->user_name());
        answer(threadUsers()->chkUserName(name), reply);
    });
}

grpc::Status UsersService::SaveUserPurview(grpc::ServerContext* context,
                                           const v1::NamedValues* request, v1::Answer* reply) {
    return forSession(m_state, *context, "SaveUserPurview", [&](const SignedIn&) {
        // The purview values are converted from the wire like the user values.
        NamedValuesPtr values = wire::FromWire(*request);
        answer(threadUsers()->SaveUserPurview(values), reply);
    });
}

grpc::Status UsersService::VerifyPassword(grpc::ServerContext* context,
                                          const v1::PasswordCheckRequest* request,
                                          v1::Answer* reply) {
    return forSession(m_state, *context, "VerifyPassword", [&](const SignedIn&) {
        // Unlike SignIn, the stored form is taken as sent, with no trimming or encoding here.
        QString name = text(request->user_name());
        QString storedForm = text(request->stored_form());
        answer(threadUsers()->VerifyPassword(name, storedForm), reply);
    });
}

grpc::Status UsersService::CheckPassword(grpc::ServerContext* context,
                                         const v1::PasswordCheckRequest* request,
                                         v1::Answer* reply) {
    return forSession(m_state, *context, "CheckPassword", [&](const SignedIn&) {
        // Same request shape as VerifyPassword. The service's check result is answered as a value.
        QString name = text(request->user_name());
        QString storedForm = text(request->stored_form());
        answer(threadUsers()->CheckPassword(name, storedForm), reply);
    });
}

grpc::Status UsersService::GetOperatorRights(grpc::ServerContext* context,
                                             const v1::UserRef* request,
                                             grpc::ServerWriter<v1::RowChunk>* writer) {
    return forSession(m_state, *context, "GetOperatorRights", [&](const SignedIn&) {
        int32_t id = request->user_id();
        // The rights for the requested id are streamed with the operator-rights columns.
        stream(threadUsers()->GetOperatorRights(id), OperatorRightsColumns(), *context,
               m_state.stallLimit, writer);
    });
}

grpc::Status UsersService::CountUsers(grpc::ServerContext* context, const v1::UserSpan* request,
                                      v1::Answer* reply) {
    return forSession(m_state, *context, "CountUsers", [&](const SignedIn&) {
        // The two bounding ids are passed through as the request gives them.
        int32_t after = request->after_user_id();
        int32_t before = request->before_user_id();
        answer(threadUsers()->CountUsers(after, before), reply);
    });
}

grpc::Status UsersService::GetUserPage(grpc::ServerContext* context, const v1::UserPageRef* request,
                                       v1::RowChunk* reply) {
    return forSession(m_state, *context, "GetUserPage", [&](const SignedIn&) {
        int32_t from = request->from_user_id();
        bool backward = request->backward();
        int32_t skip = request->skip();
        int32_t count = request->count();
        // A page asks for count rows after skipping skip rows from the given id, in either
        // direction.
        const RecordsetPtr page = threadUsers()->GetUserPage(from, backward, skip, count);
        // One part: the service never answers more than a page.
        wire::SendRows(*page, columns::Users(), kUserPageLimit, [&](const v1::RowChunk& chunk) {
            // The chunk size is the page limit, so the page comes as one chunk that MergeFrom
            // appends into the reply.
            reply->MergeFrom(chunk);
            return true;
        });
    });
}

grpc::Status UsersService::FindUserByName(grpc::ServerContext* context,
                                          const v1::NameStart* request, v1::Answer* reply) {
    return forSession(m_state, *context, "FindUserByName", [&](const SignedIn&) {
        // The name's start and the id to search from are passed through unchanged.
        QString start = text(request->start());
        int32_t from = request->from_user_id();
        answer(threadUsers()->FindUserByName(start, from), reply);
    });
}

grpc::Status AuditService::Read(grpc::ServerContext* context, const v1::AuditQuery* request,
                                grpc::ServerWriter<v1::AuditChunk>* writer) {
    return forSession(m_state, *context, "ReadAudit", [&](const SignedIn& who) {
        // The watch sees each batch written, as in stream().
        StallCutOff watch(*context, m_state.stallLimit);
        v1::AuditChunk chunk;
        const auto send = [&] {
            const bool taken = writer->Write(chunk);
            watch.progressed();
            // The chunk is cleared after every write, so the next batch starts empty. Unlike
            // stream(), a refused write throws at once.
            chunk.Clear();
            if (!taken) {
                throw ReaderGone();
            }
        };
        // Records are read as visible to the session's own user, with the query's filter.
        store::ReadAuditRecords(m_state.storeLocation, who.userId, auditFilter(*request),
                                [&](const store::AuditRecord& record) {
                                    toWire(record, chunk.add_records());
                                    // A batch goes out as soon as it reaches 256 records.
                                    if (chunk.records_size() == kRowsPerChunk) {
                                        send();
                                    }
                                });
        // The remainder goes last: for example, 600 records go out as 256, 256 and 88.
        if (chunk.records_size() > 0) {
            send();
        }
    });
}

grpc::Status StoreService::Backup(grpc::ServerContext* context, const v1::BackupRequest* request,
                                  v1::BackupReply* reply) {
    return forSession(m_state, *context, "Backup", [&](const SignedIn& who) {
        const QString name = text(request->file_name());
        // With no backup folder set, the server refuses backups altogether.
        if (m_state.backupFolder.isEmpty()) {
            throw AutomationError(kServerRefusedError,
                                  u"该用户管理服务器不做备份，请在存储所在的计算机上备份。"_s,
                                  u"VTSUsrMgr"_s);
        }
        // Only a SQLite store can be copied here. Any other engine is refused.
        if (store::EngineOf(m_state.storeLocation) != store::Engine::Sqlite) {
            throw AutomationError(kServerRefusedError,
                                  u"该存储是 PostgreSQL 数据库，请用数据库服务器自己的工具备份。"_s,
                                  u"VTSUsrMgr"_s);
        }
        // A name of the folder's own: no way out of it, nothing hidden, nothing to overwrite.
        if (name.isEmpty() || name.size() > 200 || name.startsWith(u'.') || name.contains(u'/') ||
            name.contains(u'\\') || std::ranges::any_of(name, [](QChar c) {
                // Other_Control covers characters such as newline and tab.
                return c.category() == QChar::Other_Control;
            })) {
            throw AutomationError(kServerRefusedError,
                                  u"备份只能以一个文件名命名，不能含有文件夹"_s + u"："_s + name,
                                  u"VTSUsrMgr"_s);
        }
        // A name that passed, such as "users.db", lands directly in the backup folder, because
        // names with a slash, a backslash or a leading dot are refused above.
        const QString target = QDir(m_state.backupFolder).filePath(name);
        // The copy is made on behalf of the session's user. A failure throws before anything is
        // recorded or answered.
        const store::BackupResult copied =
            store::BackupSqliteStore(m_state.storeLocation, target, who.userId);
        // The action is recorded only after the copy succeeds, with its path and size.
        store::RecordStoreAction(m_state.storeLocation, who.userId, u"backup"_s,
                                 QJsonObject{{u"to"_s, target}, {u"bytes"_s, copied.bytes}});
        // The path is the one on the server's machine, not the workstation's.
        reply->set_path(target.toStdString());
        reply->set_bytes(copied.bytes);
    });
}

grpc::Status ObjectsService::GetObjects(grpc::ServerContext* context, const v1::Empty*,
                                        grpc::ServerWriter<v1::RowChunk>* writer) {
    return forSession(m_state, *context, "GetObjects", [&](const SignedIn&) {
        // The objects come from this thread's own object service and are streamed with the Objects
        // columns.
        stream(threadObjects()->GetObjects(), columns::Objects(), *context, m_state.stallLimit,
               writer);
    });
}

grpc::Status ObjectsService::GetPurviews(grpc::ServerContext* context, const v1::ObjectRef* request,
                                         grpc::ServerWriter<v1::RowChunk>* writer) {
    return forSession(m_state, *context, "GetPurviews", [&](const SignedIn&) {
        // The object id is passed to the service unchanged.
        stream(threadObjects()->GetPurviews(request->object_id()), columns::Purviews(), *context,
               m_state.stallLimit, writer);
    });
}

}  // namespace orb::server
