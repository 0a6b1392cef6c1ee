#pragma once

// What a middle-tier server does with its store as a whole, asked for from a workstation.

#include <QString>

#include "remote/server_connection.h"

namespace orb::remote {

struct ServerBackup {
    QString path;  // on the server's machine
    qint64 bytes = 0;
};

// Has the server make an online copy of its store, named `fileName`, in its backup folder.
ServerBackup BackupThroughServer(ServerConnection& server, const QString& fileName);

}  // namespace orb::remote
