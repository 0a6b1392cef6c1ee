#pragma once

#include "automation/type_info.h"

namespace orb {

// _cUserMgr as late-bound callers see it: the nine members in the order of its table of
// operations, with their member ids, kinds, parameters and results.
const InterfaceInfo& UserMgrInterfaceInfo();

// The ORBUserMgr type library: the interface _cUserMgr and the class cUserMgr.
const TypeLibInfo& UserMgrTypeLib();

}  // namespace orb
