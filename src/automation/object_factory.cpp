#include "automation/object_factory.h"

#include <QHash>
#include <mutex>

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

QString keyOf(const QString& progId) { return progId.toCaseFolded(); }

[[noreturn]] void cannotCreate(const QString& progId, const QString& cause) {
    QString description = u"Cannot create object '%1'"_s.arg(progId);
    if (!cause.isEmpty()) {
        description += u": "_s + cause;
    }
    throw AutomationError(ErrorNumber::CannotCreateObject, description, progId);
}

}  // namespace

void ObjectFactoryRegistry::registerFactory(const QString& progId, ObjectFactory factory) {
    std::scoped_lock lock(registry().mutex);
    registry().factories.insert(keyOf(progId), std::move(factory));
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
        factory = registry().factories.value(keyOf(progId));
    }
    if (!factory) {
        // No factory in the process: the class may be registered with an in-process server.
        if (const auto registration = FindRegisteredClass(progId)) {
            return CreateRegisteredObject(*registration);
        }
        cannotCreate(progId, u"the class is not registered"_s);
    }
    ObjectPtr object;
    try {
        object = factory();
    } catch (const AutomationError& error) {
        cannotCreate(progId, error.description());
    } catch (const std::exception& error) {
        cannotCreate(progId, QString::fromLocal8Bit(error.what()));
    }
    if (!object) {
        cannotCreate(progId, u"the factory answered no object"_s);
    }
    return object;
}

}  // namespace orb
