#pragma once

#include <memory>

#include "automation/automation_export.h"

namespace orb {

// Base of every object that crosses the object model: services, recordsets, named values,
// components. Holding a shared_ptr is holding a reference; dropping it is a release.
class ORB_AUTOMATION_EXPORT Object {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Objects alive in this process, so a component can tell whether it may be unloaded.
    static long liveObjects();
};

using ObjectPtr = std::shared_ptr<Object>;

}  // namespace orb
