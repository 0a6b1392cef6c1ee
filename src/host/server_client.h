#pragma once

// The middle-tier server this run reaches (--server), and the session signed in there.

#include "host/host_options.h"
#include "remote/server_connection.h"

namespace orb::host {

// The connection to the --server of this run, made on first use; null without --server.
remote::ServerConnectionPtr ConnectToServer(const HostOptions& options);

}  // namespace orb::host
