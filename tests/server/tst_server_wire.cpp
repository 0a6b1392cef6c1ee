// The server called as any program that speaks its contract can call it, without
// orb-usermgr's client: what it refuses, and that a refusal carries the service's number,
// sentence and details in fields of their own.

#include <future>
#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/grpcpp.h>
#include <memory>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "../support/host_run.h"
#include "automation/runtime_error.h"
#include "orb_usermgr.grpc.pb.h"
#include "store/statement.h"
#include "store_test_support.h"

using namespace Qt::Literals::StringLiterals;
namespace v1 = orb::usermgr::v1;

namespace {

const QString kProgram = QStringLiteral(ORB_USERMGR_PATH);

std::unique_ptr<grpc::ClientContext> call(const std::string& token = {}) {
    auto context = std::make_unique<grpc::ClientContext>();
    context->set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(10));
    if (!token.empty()) {
        context->AddMetadata("authorization", "Bearer " + token);
    }
    return context;
}

v1::NamedValues form(std::initializer_list<std::pair<std::string, int32_t>> values) {
    v1::NamedValues sent;
    for (const auto& [name, value] : values) {
        v1::NamedValue* entry = sent.add_values();
        entry->set_name(name);
        entry->mutable_value()->set_long_(value);
    }
    return sent;
}

// A call by the method's path with the request's bytes as given, as a program without our
// contract (or one that means harm) sends it; answers the status and the reply's bytes.
grpc::Status rawCall(const std::shared_ptr<grpc::Channel>& channel, const std::string& method,
                     const std::string& bytes, const std::string& token, std::string* reply) {
    grpc::GenericStub stub(channel);
    const auto context = call(token);
    grpc::Slice slice(bytes);
    const grpc::ByteBuffer request(&slice, 1);
    grpc::ByteBuffer response;
    std::promise<grpc::Status> done;
    stub.UnaryCall(context.get(), method, grpc::StubOptions(), &request, &response,
                   [&done](const grpc::Status& status) { done.set_value(status); });
    const grpc::Status status = done.get_future().get();
    std::vector<grpc::Slice> slices;
    if (status.ok() && response.Dump(&slices).ok()) {
        for (const grpc::Slice& part : slices) {
            reply->append(reinterpret_cast<const char*>(part.begin()), part.size());
        }
    }
    return status;
}

}  // namespace

class TestServerWire : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    std::unique_ptr<orb::test::TemporaryStore> m_store;
    QProcess m_server;
    std::shared_ptr<grpc::Channel> m_channel;

    orb::test::HostRun local(const QStringList& arguments, const QByteArray& input = {}) {
        return orb::test::RunHost(kProgram,
                                  QStringList{u"--store"_s, m_store->location()} + arguments, input,
                                  orb::test::HostEnvironment(m_folder.filePath(u"s"_s)));
    }

    std::string signIn(const std::string& name, const std::string& password) {
        v1::SignInRequest request;
        request.set_name(name);
        request.set_password(password);
        v1::SignInReply reply;
        const grpc::Status status =
            v1::Session::NewStub(m_channel)->SignIn(call().get(), request, &reply);
        return status.ok() ? reply.token() : std::string();
    }

    std::string m_manager;  // a session of a user who may manage users, not authorize them

private slots:
    void initTestCase() {
        ORB_REQUIRE_TEST_ENGINE();
        QVERIFY(orb::test::RegisterHost(kProgram, m_folder.filePath(u"s"_s)));
        m_store = std::make_unique<orb::test::TemporaryStore>();
        QCOMPARE(local({u"add-user"_s, u"manager"_s, u"--password-stdin"_s}, "m-pass\n").status, 0);
        QCOMPARE(
            local({u"grant"_s, u"manager"_s, u"--object"_s, u"1"_s, u"--mask"_s, u"128"_s}).status,
            0);
        const QString socket = m_folder.filePath(u"wire.sock"_s);
        m_server.setProcessEnvironment(orb::test::HostEnvironment(m_folder.filePath(u"s"_s)));
        m_server.start(kProgram, {u"serve"_s, u"--store"_s, m_store->location(), u"--listen"_s,
                                  u"unix:"_s + socket, u"--stall-timeout"_s, u"1"_s});
        QVERIFY(m_server.waitForReadyRead(10000));
        m_channel =
            grpc::CreateChannel("unix:" + socket.toStdString(), grpc::InsecureChannelCredentials());
        m_manager = signIn("manager", "m-pass");
        QVERIFY(!m_manager.empty());
    }

    void cleanupTestCase() {
        m_server.terminate();
        m_server.waitForFinished(10000);
    }

    // Without a session, or with one the server never gave, nothing is served.
    void callsWithoutASessionAreRefused_data() {
        QTest::addColumn<QByteArray>("token");
        QTest::newRow("no session") << QByteArray();
        QTest::newRow("a forged token")
            << QByteArray("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
        QTest::newRow("a token's prefix") << QByteArray(m_manager.substr(0, 20).c_str());
    }
    void callsWithoutASessionAreRefused() {
        QFETCH(QByteArray, token);
        auto users = v1::Users::NewStub(m_channel);
        v1::Answer answer;
        v1::UserRef user;
        user.set_user_id(1);
        const grpc::Status deleted =
            users->DeleteUser(call(token.toStdString()).get(), user, &answer);
        QCOMPARE(int(deleted.error_code()), int(grpc::StatusCode::UNAUTHENTICATED));
        const auto listing = call(token.toStdString());  // lives as long as the stream
        auto reader = users->GetUsers(listing.get(), v1::UserRef());
        v1::RowChunk chunk;
        QVERIFY(!reader->Read(&chunk));
        QCOMPARE(int(reader->Finish().error_code()), int(grpc::StatusCode::UNAUTHENTICATED));
    }

    // The list a window at a time, as the store itself answers it: one page per request,
    // never more than a page however many rows are asked for, for a signed-in operator only.
    void theListIsServedAPageAtATime() {
        {
            const auto connection = m_store->inspect();
            orb::store::Transaction transaction(*connection, orb::store::TransactionKind::Write);
            for (int i = 1; i <= orb::kUserPageLimit + 50; ++i) {
                const QString name = u"w%1"_s.arg(i, 4, 10, QChar(u'0'));
                connection->execute(
                    u"INSERT INTO users (FName, FNameKey, FType, FDescription, FPassword,"
                    u" FForbidden, FSafeMode, FAcctAuth, FCreator, FcreateTime, FLastUpdatedUser,"
                    u" FLastUpdatedTime) VALUES ($1, $1, 'u', '', '', 0, 0, 0, 1, '', 0, '')",
                    {name});
            }
            transaction.commit();
        }
        const auto store = m_store->users();
        auto users = v1::Users::NewStub(m_channel);

        v1::UserSpan everyone;
        v1::Answer count;
        QVERIFY(users->CountUsers(call(m_manager).get(), everyone, &count).ok());
        int32_t after = 0;
        int32_t before = 0;
        QCOMPARE(count.value().long_(), store->CountUsers(after, before));

        const auto servedPage = [&](int32_t from, bool backward, int32_t skip, int32_t rows) {
            v1::UserPageRef ref;
            ref.set_from_user_id(from);
            ref.set_backward(backward);
            ref.set_skip(skip);
            ref.set_count(rows);
            v1::RowChunk page;
            const grpc::Status status = users->GetUserPage(call(m_manager).get(), ref, &page);
            QList<int32_t> ids;
            for (const v1::Row& row : page.rows()) {
                ids << row.values(0).long_();
            }
            return std::pair{status, ids};
        };
        const auto storePage = [&](int32_t from, bool backward, int32_t skip, int32_t rows) {
            QList<int32_t> ids;
            for (const orb::Variant& id : orb::test::ReadColumn(
                     store->GetUserPage(from, backward, skip, rows), u"FUserID"_s)) {
                ids << orb::CLng(id);
            }
            return ids;
        };
        for (const auto& [from, backward, skip, rows] :
             {std::tuple{0, false, 0, 1'000'000}, std::tuple{0, true, 3, 7},
              std::tuple{500, false, 10, 20}, std::tuple{500, true, 0, 5}}) {
            const auto [status, ids] = servedPage(from, backward, skip, rows);
            QVERIFY2(status.ok(), status.error_message().c_str());
            QCOMPARE(ids, storePage(from, backward, skip, rows));
            QVERIFY(ids.size() <= orb::kUserPageLimit);
        }
        QCOMPARE(servedPage(0, false, 0, 1'000'000).second.size(), orb::kUserPageLimit);

        // A window outside the rules is refused with the runtime's number, as on the store.
        const auto [refused, none] = servedPage(0, false, -1, 5);
        QVERIFY(!refused.ok());
        v1::ServiceError error;
        QVERIFY(error.ParseFromString(refused.error_details()));
        QCOMPARE(error.number(), int(orb::ErrorNumber::InvalidProcedureCall));

        v1::NameStart start;
        start.set_start("W07");
        v1::Answer found;
        QVERIFY(users->FindUserByName(call(m_manager).get(), start, &found).ok());
        QString typed = u"w07"_s;
        int32_t from = 0;
        QCOMPARE(found.value().long_(), store->FindUserByName(typed, from));
        QVERIFY(found.value().long_() > 0);

        // Without a session: nothing, not even the count.
        QCOMPARE(int(users->CountUsers(call().get(), everyone, &count).error_code()),
                 int(grpc::StatusCode::UNAUTHENTICATED));
        v1::RowChunk page;
        QCOMPARE(int(users->GetUserPage(call().get(), v1::UserPageRef(), &page).error_code()),
                 int(grpc::StatusCode::UNAUTHENTICATED));
        QCOMPARE(int(users->FindUserByName(call().get(), start, &found).error_code()),
                 int(grpc::StatusCode::UNAUTHENTICATED));
    }

    // A manager who may not authorize asks to save a grant: refused by the service's rule,
    // with its number, its sentence and its details apart.
    void aRefusalCarriesTheServicesError() {
        v1::Answer answer;
        const grpc::Status refused = v1::Users::NewStub(m_channel)->SaveUserPurview(
            call(m_manager).get(),
            form({{"FUserID", 2}, {"FObjectID", 1}, {"FAccessMask", 256}, {"FAcctID", 0}}),
            &answer);
        QCOMPARE(int(refused.error_code()), int(grpc::StatusCode::FAILED_PRECONDITION));
        v1::ServiceError error;
        QVERIFY(error.ParseFromString(refused.error_details()));
        QCOMPARE(error.number(), 3115);
        QCOMPARE(QString::fromStdString(error.sentence()), u"操作员没有“用户授权”权限"_s);
        QVERIFY2(QString::fromStdString(error.details()).contains(u"'manager'"_s),
                 error.details().c_str());
        QVERIFY(!local({u"grants"_s, u"manager"_s, u"--json"_s}).out.contains(u"256"_s));
    }

    // A message far larger than any form is refused before it is read; the server goes on.
    void anOversizedMessageIsRefused() {
        v1::NamedValues huge = form({{"FUserID", 2}});
        v1::NamedValue* description = huge.add_values();
        description->set_name("FDescription");
        description->mutable_value()->set_text(std::string(1 << 20, 'x'));
        v1::Answer answer;
        const grpc::Status refused =
            v1::Users::NewStub(m_channel)->UpdateUser(call(m_manager).get(), huge, &answer);
        QCOMPARE(int(refused.error_code()), int(grpc::StatusCode::RESOURCE_EXHAUSTED));
        v1::SignInReply who;
        QVERIFY(
            v1::Session::NewStub(m_channel)->WhoAmI(call(m_manager).get(), v1::Empty(), &who).ok());
        QCOMPARE(who.user_name(), std::string("manager"));
    }

    // A call still unanswered at its deadline ends there; the server goes on serving.
    void aCallPastItsDeadlineEnds() {
        grpc::ClientContext context;
        context.AddMetadata("authorization", "Bearer " + m_manager);
        // Already past: whatever the timing, the call cannot be answered before it.
        context.set_deadline(std::chrono::system_clock::now() - std::chrono::seconds(1));
        auto reader = v1::Users::NewStub(m_channel)->GetUsers(&context, v1::UserRef());
        v1::RowChunk chunk;
        while (reader->Read(&chunk)) {
        }
        QCOMPARE(int(reader->Finish().error_code()), int(grpc::StatusCode::DEADLINE_EXCEEDED));
        v1::SignInReply who;
        QVERIFY(
            v1::Session::NewStub(m_channel)->WhoAmI(call(m_manager).get(), v1::Empty(), &who).ok());
    }

    // Bytes that are no message of the contract are refused before any service sees them, and
    // the server goes on; the standard health service answers SERVING without a session.
    void malformedMessagesAreRefusedAndHealthAnswers_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("a truncated field") << QByteArray("\x0a\x05\x0a\x03F", 5);
        QTest::newRow("a tag of field 0") << QByteArray("\x00\x01", 2);
        QTest::newRow("a varint that never ends") << QByteArray(12, '\xff');
    }
    void malformedMessagesAreRefusedAndHealthAnswers() {
        QFETCH(QByteArray, bytes);
        const QString before = local({u"users"_s, u"--json"_s}).out;
        std::string reply;
        const grpc::Status refused = rawCall(m_channel, "/orb.usermgr.v1.Users/UpdateUser",
                                             bytes.toStdString(), m_manager, &reply);
        QVERIFY(!refused.ok());
        QCOMPARE(int(refused.error_code()), int(grpc::StatusCode::INTERNAL));
        QCOMPARE(local({u"users"_s, u"--json"_s}).out, before);

        std::string health;
        QVERIFY(rawCall(m_channel, "/grpc.health.v1.Health/Check", {}, {}, &health).ok());
        QCOMPARE(QByteArray::fromStdString(health), QByteArray("\x08\x01"));  // SERVING
    }

    // A reader that stops taking the parts of a list is cut off by the server, which meanwhile
    // goes on serving others; the reader sees the list end in an error, never as complete.
    void aReaderThatStopsIsCutOff() {
        m_store->inspect()->execute(
            u"WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000)"
            u" INSERT INTO users (FName, FType, FDescription, FPassword, FForbidden, FSafeMode,"
            u" FAcctAuth, FCreator, FcreateTime, FLastUpdatedUser, FLastUpdatedTime, FNameKey,"
            u" FNameSkeleton) SELECT 'bulk' || i, FType, FDescription, FPassword, 0, FSafeMode,"
            u" FAcctAuth, 1, FcreateTime, 1, FLastUpdatedTime, 'bulk' || i, 'bulk' || i"
            u" FROM n, users WHERE FUserID = 1"_s);
        // A client that takes little at a time: the server must wait on it.
        grpc::ChannelArguments narrow;
        narrow.SetInt(GRPC_ARG_HTTP2_BDP_PROBE, 0);
        narrow.SetInt(GRPC_ARG_HTTP2_STREAM_LOOKAHEAD_BYTES, 1024);
        const auto slow =
            grpc::CreateCustomChannel("unix:" + m_folder.filePath(u"wire.sock"_s).toStdString(),
                                      grpc::InsecureChannelCredentials(), narrow);
        grpc::ClientContext context;
        context.AddMetadata("authorization", "Bearer " + m_manager);
        context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(60));
        auto reader = v1::Users::NewStub(slow)->GetUsers(&context, v1::UserRef());
        v1::RowChunk chunk;
        QVERIFY(reader->Read(&chunk));
        QThread::sleep(3);
        v1::SignInReply who;
        QVERIFY(
            v1::Session::NewStub(m_channel)->WhoAmI(call(m_manager).get(), v1::Empty(), &who).ok());
        int rows = chunk.rows_size();
        while (reader->Read(&chunk)) {
            rows += chunk.rows_size();
        }
        const grpc::Status ended = reader->Finish();
        QVERIFY2(!ended.ok(), qPrintable(u"%1 rows"_s.arg(rows)));
        QCOMPARE(int(ended.error_code()), int(grpc::StatusCode::CANCELLED));
        QVERIFY(rows < 4000);
    }

    // The operator is the session's: no field of a call names another one.
    void theOperatorIsTheSessions() {
        v1::UserRef user;
        user.set_user_id(1);  // the administrator, above the manager
        v1::Answer answer;
        const grpc::Status refused =
            v1::Users::NewStub(m_channel)->DeleteUser(call(m_manager).get(), user, &answer);
        QCOMPARE(int(refused.error_code()), int(grpc::StatusCode::FAILED_PRECONDITION));
        QVERIFY(local({u"users"_s}).out.contains(u"admin"_s));
    }
};

QTEST_MAIN(TestServerWire)
#include "tst_server_wire.moc"
