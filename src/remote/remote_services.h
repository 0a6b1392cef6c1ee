#pragma once

// VTSUsrMgr.cUser and VTSUsrMgr.cObject reached through a middle-tier server: the same
// contract as the store's, each call sent for the signed-in session. The operator is the
// session's; BindOperator is the server's business and changes nothing here.

#include "component/service_contract.h"
#include "remote/server_connection.h"

namespace orb::remote {

// Registers both services under their ProgIDs, reached through the connection.
void RegisterRemoteServices(const ServerConnectionPtr& connection);

}  // namespace orb::remote
