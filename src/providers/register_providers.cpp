#include "providers/register_providers.h"

#include "automation/object_factory.h"
#include "component/prog_ids.h"
#include "providers/ordered_named_values.h"

namespace orb {

void RegisterProviders() {
    ObjectFactoryRegistry::registerFactory(
        progid::NamedValues, [] { return std::make_shared<OrderedNamedValues>(); });
}

}  // namespace orb
