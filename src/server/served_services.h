/*
 * Declares the five gRPC services one server registers, each a final override of its generated v1
 * base class. Every service keeps only a reference to one shared ServerState, so all of them see
 * the same store location, the same Sessions and the same limits. That state must be built before
 * the services and must outlive them. Calls that return a list write it to a ServerWriter as a
 * stream of parts, and the others fill a single reply.
 */
#pragma once

// The user and object services as a server serves them: every call but signing in is made for
// the operator of the caller's session, never for an operator the caller names.

#include <grpcpp/grpcpp.h>
#include <memory>

#include "orb_usermgr.grpc.pb.h"
#include "server/sessions.h"

namespace orb::server {

namespace v1 = ::orb::usermgr::v1;

// What every service of one server shares: where the store is, and who is signed in.
struct ServerState {
    // main passes it unchanged to the services and to Sessions, and prints it only through
    // LocationWithoutPassword.
    QString storeLocation;  // as given: it may hold the database password
    // Holds only the location and the idle timeout, so one instance can be shared by every service
    // and thread.
    Sessions sessions;
    // A list whose reader takes no part for this long is cut off.
    std::chrono::milliseconds stallLimit{std::chrono::minutes(2)};
    // Where backups asked for through the server are made; empty: none are.
    QString backupFolder;
};

// Handles signing in, signing out and asking who is signed in; WhoAmI answers with the same
// SignInReply message as SignIn.
class SessionService final : public v1::Session::Service {
public:
    // Keeps a reference, not a copy: main declares the state before the services, so it is
    // destroyed after them.
    explicit SessionService(ServerState& state) : m_state(state) {}

    grpc::Status SignIn(grpc::ServerContext* context, const v1::SignInRequest* request,
                        v1::SignInReply* reply) override;
    grpc::Status SignOut(grpc::ServerContext* context, const v1::Empty* request,
                         v1::Empty* reply) override;
    grpc::Status WhoAmI(grpc::ServerContext* context, const v1::Empty* request,
                        v1::SignInReply* reply) override;

private:
    ServerState& m_state;
};

// GetUsers, GetUserPurview and GetOperatorRights stream RowChunk parts; GetUserPage answers with
// one RowChunk, and the remaining calls answer with one Answer.
class UsersService final : public v1::Users::Service {
public:
    explicit UsersService(ServerState& state) : m_state(state) {}

    grpc::Status GetUsers(grpc::ServerContext* context, const v1::UserRef* request,
                          grpc::ServerWriter<v1::RowChunk>* writer) override;
    grpc::Status GetUserPurview(grpc::ServerContext* context, const v1::GrantRef* request,
                                grpc::ServerWriter<v1::RowChunk>* writer) override;
    grpc::Status DeleteUser(grpc::ServerContext* context, const v1::UserRef* request,
                            v1::Answer* reply) override;
    grpc::Status NewUser(grpc::ServerContext* context, const v1::NamedValues* request,
                         v1::Answer* reply) override;
    grpc::Status UpdateUser(grpc::ServerContext* context, const v1::NamedValues* request,
                            v1::Answer* reply) override;
    grpc::Status UpdateDB(grpc::ServerContext* context, const v1::Empty* request,
                          v1::Answer* reply) override;
    grpc::Status ChkUserName(grpc::ServerContext* context, const v1::UserRef* request,
                             v1::Answer* reply) override;
    grpc::Status SaveUserPurview(grpc::ServerContext* context, const v1::NamedValues* request,
                                 v1::Answer* reply) override;
    grpc::Status VerifyPassword(grpc::ServerContext* context,
                                const v1::PasswordCheckRequest* request,
                                v1::Answer* reply) override;
    grpc::Status CheckPassword(grpc::ServerContext* context,
                               const v1::PasswordCheckRequest* request, v1::Answer* reply) override;
    grpc::Status GetOperatorRights(grpc::ServerContext* context, const v1::UserRef* request,
                                   grpc::ServerWriter<v1::RowChunk>* writer) override;
    grpc::Status CountUsers(grpc::ServerContext* context, const v1::UserSpan* request,
                            v1::Answer* reply) override;
    grpc::Status GetUserPage(grpc::ServerContext* context, const v1::UserPageRef* request,
                             v1::RowChunk* reply) override;
    grpc::Status FindUserByName(grpc::ServerContext* context, const v1::NameStart* request,
                                v1::Answer* reply) override;

private:
    ServerState& m_state;
};

// Reads the audit trail as a stream of AuditChunk parts, selected by an AuditQuery.
class AuditService final : public v1::Audit::Service {
public:
    explicit AuditService(ServerState& state) : m_state(state) {}

    grpc::Status Read(grpc::ServerContext* context, const v1::AuditQuery* request,
                      grpc::ServerWriter<v1::AuditChunk>* writer) override;

private:
    ServerState& m_state;
};

// Makes a backup of the store on request and answers with one BackupReply.
class StoreService final : public v1::Store::Service {
public:
    explicit StoreService(ServerState& state) : m_state(state) {}

    grpc::Status Backup(grpc::ServerContext* context, const v1::BackupRequest* request,
                        v1::BackupReply* reply) override;

private:
    ServerState& m_state;
};

// Streams the permission catalogue: every object, or the purviews of the one object an ObjectRef
// names.
class ObjectsService final : public v1::Objects::Service {
public:
    explicit ObjectsService(ServerState& state) : m_state(state) {}

    grpc::Status GetObjects(grpc::ServerContext* context, const v1::Empty* request,
                            grpc::ServerWriter<v1::RowChunk>* writer) override;
    grpc::Status GetPurviews(grpc::ServerContext* context, const v1::ObjectRef* request,
                             grpc::ServerWriter<v1::RowChunk>* writer) override;

private:
    ServerState& m_state;
};

}  // namespace orb::server
