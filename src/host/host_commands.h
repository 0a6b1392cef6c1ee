#pragma once

#include <QIODevice>
#include <QTextStream>

#include "host/host_options.h"

namespace orb::host {

// Exit statuses of the data commands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitRefused = 1;  // a refusal or an error: one line on standard error
inline constexpr int kExitUsage = 2;
// verify-password: 0 match, 1 no match, 2 an error.
inline constexpr int kExitVerifyError = 2;

// Runs one data command against the registered services; prints results to out, and every
// refusal or error as one line to err.
int RunCommand(const HostOptions& options, QTextStream& out, QTextStream& err, QIODevice& in);

}  // namespace orb::host
