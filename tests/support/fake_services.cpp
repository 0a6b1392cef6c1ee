#include "support/fake_services.h"

#include "automation/object_factory.h"
#include "component/component_state.h"
#include "component/prog_ids.h"
#include "providers/register_providers.h"

namespace orb::test {

FakeServices::FakeServices() {
    ReleaseComponentState();
    RegisterProviders();
    ObjectFactoryRegistry::registerFactory(progid::UserService, [this] {
        ++userCreations;
        return user;
    });
    ObjectFactoryRegistry::registerFactory(progid::ObjectService, [this] {
        ++objectCreations;
        return object;
    });
}

FakeServices::~FakeServices() {
    ReleaseComponentState();
    ObjectFactoryRegistry::unregisterFactory(progid::UserService);
    ObjectFactoryRegistry::unregisterFactory(progid::ObjectService);
}

}  // namespace orb::test
