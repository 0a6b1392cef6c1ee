#pragma once

// The manual page and the bash completion of orb-usermgr, made from the command table at
// build time, so they list what the program really takes.

#include <QString>

namespace orb::host {

// orb-usermgr(1) in roff.
QString ManualPage(const QString& version);

// A bash completion script for orb-usermgr: commands, their options, and the values of the
// options that take one of a few.
QString BashCompletion();

}  // namespace orb::host
