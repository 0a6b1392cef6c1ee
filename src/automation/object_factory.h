#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "automation/automation_export.h"
#include "automation/object.h"
#include "automation/runtime_error.h"

namespace orb {

using ObjectFactory = std::function<ObjectPtr()>;

// Creation by ProgID. Factories are registered explicitly by whoever wants them (the host,
// a test); the registry is process-wide so a loaded component finds what the host put in.
class ORB_AUTOMATION_EXPORT ObjectFactoryRegistry {
public:
    // Registers or replaces the factory for a ProgID (compared case-insensitively, as the
    // system registry compares keys).
    static void registerFactory(const QString& progId, const ObjectFactory& factory);
    static void unregisterFactory(const QString& progId);
    static bool isRegistered(const QString& progId);
};

// Creates a new object by ProgID: from the factory registered in the process, or else from
// the in-process server the registry names for the ProgID (see class_registry.h). Raises
// error 429 naming the ProgID when neither has the class or creation fails.
ORB_AUTOMATION_EXPORT ObjectPtr CreateObject(const QString& progId);

// Creates an object and takes the interface the caller needs; error 13 when the object does
// not have it.
template <class T>
std::shared_ptr<T> CreateObjectAs(const QString& progId) {
    auto object = std::dynamic_pointer_cast<T>(CreateObject(progId));
    if (!object) {
        throw AutomationError(ErrorNumber::TypeMismatch, {}, progId);
    }
    return object;
}

}  // namespace orb
