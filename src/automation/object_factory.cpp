/*
 * Keeps a process-wide, mutex-guarded table of in-process factories keyed by ProgID. CreateObject
 * looks there first and falls back to a class registered with an in-process server in the registry
 * files. Every failure, including exceptions a factory throws, surfaces as error 429 with the
 * ProgID as source and the cause in the description.
 */
#include "automation/object_factory.h"

#include <mutex>

#include <QHash>

#include "automation/class_registry.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

namespace {

struct Registry {
    std::mutex mutex;
    QHash<QString, ObjectFactory> factories;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

// Case folding makes "ORBUserMgr.cUserMgr" and "orbusermgr.cusermgr" one key. Registering either
// replaces the other's factory.
QString keyOf(const QString& progId) { return progId.toCaseFolded(); }

// The cause follows the ProgID after a full-width comma, or is omitted when empty.
[[noreturn]] void cannotCreate(const QString& progId, const QString& cause) {
    throw AutomationError(
        ErrorNumber::CannotCreateObject,
        AutomationError::withDetails(ErrorNumber::CannotCreateObject,
                                     cause.isEmpty() ? progId : progId + u"，"_s + cause),
        progId);
}

}  // namespace

void ObjectFactoryRegistry::registerFactory(const QString& progId, const ObjectFactory& factory) {
    std::scoped_lock lock(registry().mutex);
    registry().factories.insert(keyOf(progId), factory);
}

void ObjectFactoryRegistry::unregisterFactory(const QString& progId) {
    std::scoped_lock lock(registry().mutex);
    registry().factories.remove(keyOf(progId));
}

bool ObjectFactoryRegistry::isRegistered(const QString& progId) {
    std::scoped_lock lock(registry().mutex);
    return registry().factories.contains(keyOf(progId));
}

ObjectPtr CreateObject(const QString& progId) {
    ObjectFactory factory;
    {
        std::scoped_lock lock(registry().mutex);
        // The factory is copied out and called after the lock is released. A factory that itself
        // registers classes or creates objects thus does not block on this non-recursive mutex. A
        // missing ProgID yields an empty function.
        factory = registry().factories.value(keyOf(progId));
    }
    if (!factory) {
        // No factory in the process: the class may be registered with an in-process server.
        if (const auto registration = FindRegisteredClass(progId)) {
            return CreateRegisteredObject(*registration);
        }
        cannotCreate(progId, u"该类未注册"_s);
    }
    ObjectPtr object;
    // Only AutomationError and std::exception are caught and rewrapped as 429; their descriptions
    // become the cause.
    try {
        object = factory();
    } catch (const AutomationError& error) {
        cannotCreate(progId, error.description());
    } catch (const std::exception& error) {
        cannotCreate(progId, QString::fromLocal8Bit(error.what()));
    }
    // A factory that returns null without throwing is also reported as 429.
    if (!object) {
        cannotCreate(progId, u"类工厂未返回对象"_s);
    }
    return object;
}

}  // namespace orb
