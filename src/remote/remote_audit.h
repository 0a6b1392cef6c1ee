#pragma once

// The audit trail read through a middle-tier server: the same records, filters and refusals
// as read from the store, for an operator signed in who may authorize users.

#include <functional>

#include "remote/server_connection.h"
#include "store/audit_trail.h"

namespace orb::remote {

// Hands each record that passes the filter to `visit`, oldest first, as the parts arrive.
void ReadAuditRecords(ServerConnection& server, const store::AuditFilter& filter,
                      const std::function<void(const store::AuditRecord&)>& visit);

}  // namespace orb::remote
