/*
 * Has a middle-tier server make an online backup of its store under a given file name. The call
 * carries the session's token and gets twenty times the call deadline. A failed status is raised
 * as the wire layer's error.
 */
#include "remote/remote_store.h"

#include "orb_usermgr.grpc.pb.h"
#include "wire/wire_errors.h"

namespace orb::remote {

namespace v1 = ::orb::usermgr::v1;

ServerBackup BackupThroughServer(ServerConnection& server, const QString& fileName) {
    v1::BackupRequest request;
    request.set_file_name(fileName.toStdString());
    v1::BackupReply reply;
    const auto context = server.context(server.listDeadline());
    if (const grpc::Status status =
            v1::Store::NewStub(server.channel())->Backup(context.get(), request, &reply);
        !status.ok()) {
        throw wire::FromChangeStatus(status, server.servers());
    }
    return {QString::fromStdString(reply.path()), reply.bytes()};
}

}  // namespace orb::remote
