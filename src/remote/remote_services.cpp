/*
 * Implements the user and object services as gRPC clients of a middle-tier server and registers
 * them under their ProgIDs. Caller holds the shared connection and gives each call a context with
 * its deadline, turning a failed status into an automation error. Unary answers are converted from
 * the wire value, and changes use a separate error mapping. Lists come back as recordsets that
 * pull row chunks from the stream on demand. Each service holds its own stub on the connection's
 * channel.
 */
#include "remote/remote_services.h"

#include "automation/object_factory.h"
#include "component/prog_ids.h"
#include "orb_usermgr.grpc.pb.h"
#include "wire/wire_errors.h"
#include "wire/wire_values.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::remote {

namespace {

namespace v1 = ::orb::usermgr::v1;

// Shared call plumbing; it keeps the connection alive through a shared pointer for as long as the
// service exists.
class Caller {
public:
    explicit Caller(ServerConnectionPtr connection) : m_connection(std::move(connection)) {}

    template <class Request, class Reply, class Method>
    Reply unary(Method method, const Request& request) const {
        // Each unary call gets a fresh context with the connection's call deadline, because a gRPC
        // client context serves only one call.
        const auto context = m_connection->context(m_connection->callDeadline());
        Reply reply;
        check(method(context.get(), request, &reply));
        return reply;
    }

    template <class Request, class Method>
    Variant answer(Method method, const Request& request) const {
        // Every plain query replies with v1::Answer, whose value is converted back into a Variant.
        return wire::FromWire(unary<Request, v1::Answer>(method, request).value());
    }

    // A change: an answer that did not come back leaves its outcome unknown, never success.
    template <class Request, class Method>
    Variant change(Method method, const Request& request) const {
        const auto context = m_connection->context(m_connection->callDeadline());
        v1::Answer reply;
        // Uses FromChangeStatus instead of check(), so failures of changes are mapped apart from
        // failures of queries.
        if (const grpc::Status status = method(context.get(), request, &reply); !status.ok()) {
            throw wire::FromChangeStatus(status, m_connection->servers());
        }
        return wire::FromWire(reply.value());
    }

    // The rows of a streamed list, read as the caller moves through them.
    template <class Request, class Method>
    RecordsetPtr rows(Method method, const Request& request) const {
        // The context must outlive the reader, so both live in one shared block owned by the row
        // source; members are destroyed in reverse order, so the reader goes first.
        struct Stream {
            std::unique_ptr<grpc::ClientContext> context;
            std::unique_ptr<grpc::ClientReader<v1::RowChunk>> reader;
        };
        auto stream = std::make_shared<Stream>();
        // The list deadline is set once on the context, so it bounds the whole stream rather than
        // each chunk.
        stream->context = m_connection->context(m_connection->listDeadline());
        stream->reader = method(stream->context.get(), request);
        // The lambda copies the connection, so error mapping still works after the Caller or the
        // service is gone.
        const ServerConnectionPtr connection = m_connection;
        return wire::ReceiveRows([stream, connection](v1::RowChunk& chunk) {
            // Once the reader has been reset, further pulls answer false without touching gRPC, so
            // Finish runs only once.
            if (stream->reader && stream->reader->Read(&chunk)) {
                return true;
            }
            if (stream->reader) {
                const grpc::Status status = stream->reader->Finish();
                // The reader is reset before any throw, so a later pull answers false instead of
                // calling Finish again.
                stream->reader.reset();
                if (!status.ok()) {
                    throw wire::FromStatus(status, connection->servers());
                }
            }
            return false;
        });
    }

    void check(const grpc::Status& status) const {
        if (!status.ok()) {
            throw wire::FromStatus(status, m_connection->servers());
        }
    }

private:
    ServerConnectionPtr m_connection;
};

class RemoteUserService : public UserService {
public:
    explicit RemoteUserService(ServerConnectionPtr connection)
        : m_caller(connection), m_stub(v1::Users::NewStub(connection->channel())) {}

    // Ignored: this client neither keeps nor sends an operator binding.
    void BindOperator(int32_t) override {}

    // The reference arguments are only read; nothing is written back to lUserID or strUserName.
    RecordsetPtr GetUsers(int32_t& lUserID, QString& strUserName) override {
        v1::UserRef request;
        request.set_user_id(lUserID);
        request.set_user_name(strUserName.toStdString());
        return m_caller.rows(
            [this](grpc::ClientContext* c, const v1::UserRef& r) { return m_stub->GetUsers(c, r); },
            request);
    }
    // Passes an empty name, which is sent as an empty user_name field.
    RecordsetPtr GetUsers(int32_t& lUserID) override {
        QString noName;
        return GetUsers(lUserID, noName);
    }
    RecordsetPtr GetUserPurview(int32_t& lUserID, int32_t& lObjectID) override {
        v1::GrantRef request;
        request.set_user_id(lUserID);
        request.set_object_id(lObjectID);
        return m_caller.rows([this](grpc::ClientContext* c,
                                    const v1::GrantRef& r) { return m_stub->GetUserPurview(c, r); },
                             request);
    }
    Variant DeleteUser(int32_t& lUserID) override {
        v1::UserRef request;
        request.set_user_id(lUserID);
        return m_caller.change(
            [this](auto* c, const auto& r, auto* a) { return m_stub->DeleteUser(c, r, a); },
            request);
    }
    // NewUser and UpdateUser send the same NamedValues message; a null info object sends an empty
    // one.
    Variant NewUser(NamedValuesPtr& oUserInfo) override {
        return m_caller.change(
            [this](auto* c, const auto& r, auto* a) { return m_stub->NewUser(c, r, a); },
            form(oUserInfo));
    }
    Variant UpdateUser(NamedValuesPtr& oUserInfo) override {
        return m_caller.change(
            [this](auto* c, const auto& r, auto* a) { return m_stub->UpdateUser(c, r, a); },
            form(oUserInfo));
    }
    // UpdateDB carries no arguments; its answer comes back as a Variant, as for the other changes.
    Variant UpdateDB() override {
        return m_caller.change(
            [this](auto* c, const auto& r, auto* a) { return m_stub->UpdateDB(c, r, a); },
            v1::Empty());
    }
    // A name check is a query, so answer() applies the ordinary error mapping.
    Variant chkUserName(QString& strUserName) override {
        v1::UserRef request;
        request.set_user_name(strUserName.toStdString());
        return m_caller.answer(
            [this](auto* c, const auto& r, auto* a) { return m_stub->ChkUserName(c, r, a); },
            request);
    }
    Variant SaveUserPurview(NamedValuesPtr& oPurview) override {
        return m_caller.change(
            [this](auto* c, const auto& r, auto* a) { return m_stub->SaveUserPurview(c, r, a); },
            form(oPurview));
    }
    // VerifyPassword and CheckPassword send the same request and differ only in the server method
    // they call.
    Variant VerifyPassword(QString& strUserName, QString& strStoredForm) override {
        return m_caller.answer(
            [this](auto* c, const auto& r, auto* a) { return m_stub->VerifyPassword(c, r, a); },
            passwordCheck(strUserName, strStoredForm));
    }
    Variant CheckPassword(QString& strUserName, QString& strStoredForm) override {
        return m_caller.answer(
            [this](auto* c, const auto& r, auto* a) { return m_stub->CheckPassword(c, r, a); },
            passwordCheck(strUserName, strStoredForm));
    }
    RecordsetPtr GetOperatorRights(int32_t& lUserID) override {
        v1::UserRef request;
        request.set_user_id(lUserID);
        return m_caller.rows(
            [this](grpc::ClientContext* c, const v1::UserRef& r) {
                return m_stub->GetOperatorRights(c, r);
            },
            request);
    }
    // The count arrives as a Variant and is converted with CLng.
    int32_t CountUsers(int32_t& lAfterUserID, int32_t& lBeforeUserID) override {
        v1::UserSpan request;
        request.set_after_user_id(lAfterUserID);
        request.set_before_user_id(lBeforeUserID);
        return CLng(m_caller.answer(
            [this](auto* c, const auto& r, auto* a) { return m_stub->CountUsers(c, r, a); },
            request));
    }
    // A page is a single unary reply, not a stream, wrapped as a row source that yields one chunk.
    RecordsetPtr GetUserPage(int32_t& lFromUserID, bool& bBackward, int32_t& lSkip,
                             int32_t& lCount) override {
        v1::UserPageRef request;
        request.set_from_user_id(lFromUserID);
        request.set_backward(bBackward);
        request.set_skip(lSkip);
        request.set_count(lCount);
        auto page = std::make_shared<v1::RowChunk>(m_caller.unary<v1::UserPageRef, v1::RowChunk>(
            [this](auto* c, const auto& r, auto* a) { return m_stub->GetUserPage(c, r, a); },
            request));
        // The first pull swaps the whole reply into the chunk and drops it; later pulls answer
        // false, so the recordset sees exactly one chunk.
        return wire::ReceiveRows([page](v1::RowChunk& chunk) mutable {
            if (!page) {
                return false;
            }
            // Swap moves the rows across without copying them.
            chunk.Swap(page.get());
            page.reset();
            return true;
        });
    }
    // Sends the name start and the user to search from; the integer answer comes back through
    // CLng.
    int32_t FindUserByName(QString& strStart, int32_t& lFromUserID) override {
        v1::NameStart request;
        request.set_start(strStart.toStdString());
        request.set_from_user_id(lFromUserID);
        return CLng(m_caller.answer(
            [this](auto* c, const auto& r, auto* a) { return m_stub->FindUserByName(c, r, a); },
            request));
    }

private:
    // A null values pointer sends an empty message instead of failing on the client.
    static v1::NamedValues form(const NamedValuesPtr& values) {
        v1::NamedValues sent;
        if (values) {
            wire::ToWire(*values, &sent);
        }
        return sent;
    }
    static v1::PasswordCheckRequest passwordCheck(const QString& name, const QString& storedForm) {
        v1::PasswordCheckRequest request;
        request.set_user_name(name.toStdString());
        request.set_stored_form(storedForm.toStdString());
        return request;
    }

    Caller m_caller;
    std::unique_ptr<v1::Users::Stub> m_stub;
};

class RemoteObjectService : public ObjectService {
public:
    explicit RemoteObjectService(ServerConnectionPtr connection)
        : m_caller(connection), m_stub(v1::Objects::NewStub(connection->channel())) {}

    // Object lists come back as streamed recordsets through the same rows() path as user lists.
    RecordsetPtr GetObjects() override {
        return m_caller.rows(
            [this](grpc::ClientContext* c, const v1::Empty& r) { return m_stub->GetObjects(c, r); },
            v1::Empty());
    }
    RecordsetPtr GetPurviews(int32_t lObjectID) override {
        v1::ObjectRef request;
        request.set_object_id(lObjectID);
        return m_caller.rows([this](grpc::ClientContext* c,
                                    const v1::ObjectRef& r) { return m_stub->GetPurviews(c, r); },
                             request);
    }

private:
    Caller m_caller;
    std::unique_ptr<v1::Objects::Stub> m_stub;
};

}  // namespace

// Each factory captures the connection by value, so every service it creates shares that
// connection and keeps it alive; each creation builds a new service with its own stub.
void RegisterRemoteServices(const ServerConnectionPtr& connection) {
    ObjectFactoryRegistry::registerFactory(progid::UserService, [connection] {
        return std::make_shared<RemoteUserService>(connection);
    });
    ObjectFactoryRegistry::registerFactory(progid::ObjectService, [connection] {
        return std::make_shared<RemoteObjectService>(connection);
    });
}

}  // namespace orb::remote
