#pragma once

// A refusal or failure of the services as the server's contract carries it: a gRPC status
// whose details hold the service's number, the sentence and its details in fields of their
// own, so that a workstation raises the same error a local store would.

#include <grpcpp/support/status.h>

#include "automation/runtime_error.h"

namespace orb::wire {

grpc::Status ToStatus(const AutomationError& error);

// The error a status stands for: the service's own when it carries one; otherwise one that
// says the server could not be reached or refused the call, with gRPC's words as details.
AutomationError FromStatus(const grpc::Status& status, const QString& server);

// The same for a change: one whose answer did not come back (the link broke, the time ran out,
// the server failed without the service's answer) may have been made before, so it is reported
// as neither done nor refused.
AutomationError FromChangeStatus(const grpc::Status& status, const QString& server);

}  // namespace orb::wire
