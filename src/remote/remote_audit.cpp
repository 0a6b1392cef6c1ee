/*
 * Reads the audit trail over a server-streaming gRPC call. The filter becomes a query message that
 * holds only its set fields. The stream is then read chunk by chunk, and each record is converted
 * and handed to the visitor before the next chunk is read.
 */
#include "remote/remote_audit.h"

#include "orb_usermgr.grpc.pb.h"
#include "wire/wire_errors.h"

namespace orb::remote {

namespace v1 = ::orb::usermgr::v1;

namespace {

v1::AuditQuery queryOf(const store::AuditFilter& filter) {
    v1::AuditQuery query;
    // Unset optional filters leave their fields unset in the query; times are sent as milliseconds
    // since the epoch.
    if (filter.userName) {
        query.set_user_name(filter.userName->toStdString());
    }
    if (filter.operatorName) {
        query.set_operator_name(filter.operatorName->toStdString());
    }
    if (filter.since) {
        query.set_since_ms(filter.since->toMSecsSinceEpoch());
    }
    if (filter.until) {
        query.set_until_ms(filter.until->toMSecsSinceEpoch());
    }
    if (filter.userId) {
        query.set_user_id(static_cast<int32_t>(*filter.userId));
    }
    return query;
}

store::AuditRecord recordOf(const v1::AuditRecord& sent) {
    const auto text = [](const std::string& value) { return QString::fromStdString(value); };
    return {sent.id(),
            text(sent.time()),
            sent.operator_id(),
            text(sent.operator_name()),
            text(sent.host()),
            text(sent.source()),
            text(sent.action()),
            sent.user_id(),
            text(sent.user_name()),
            text(sent.details())};
}

}  // namespace

void ReadAuditRecords(ServerConnection& server, const store::AuditFilter& filter,
                      const std::function<void(const store::AuditRecord&)>& visit) {
    const auto context = server.context(server.listDeadline());
    const auto reader = v1::Audit::NewStub(server.channel())->Read(context.get(), queryOf(filter));
    v1::AuditChunk chunk;
    while (reader->Read(&chunk)) {
        for (const v1::AuditRecord& record : chunk.records()) {
            visit(recordOf(record));
        }
    }
    // Finish is called only after the stream ends, so records already handed to the visitor stay
    // visited even when the call then fails; the failed status becomes the thrown error.
    if (const grpc::Status status = reader->Finish(); !status.ok()) {
        throw wire::FromStatus(status, server.servers());
    }
}

}  // namespace orb::remote
