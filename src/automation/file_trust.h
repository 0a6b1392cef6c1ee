#pragma once

#include <optional>

#include <QString>

#include "automation/automation_export.h"

namespace orb {

// Why a file that decides what code a process loads (a registry file, a component library)
// cannot be trusted, or nothing when it can: it, or the folder it is in, may be changed by
// somebody other than its owner, or it belongs to somebody other than this user or root. As
// ssh refuses a configuration file others can write.
ORB_AUTOMATION_EXPORT std::optional<QString> UntrustedFileReason(const QString& path);

}  // namespace orb
