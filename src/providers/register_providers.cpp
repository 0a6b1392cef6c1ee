/*
 * Registers one factory per ProgID for the providers that need no windows; each factory builds a
 * new, separate object every time one is created.
 */
#include "providers/register_providers.h"

#include "automation/object_factory.h"
#include "component/prog_ids.h"
#include "i18n/localization_prog_ids.h"
#include "providers/ini_registry_reader.h"
#include "providers/ordered_named_values.h"
#include "providers/qm_res_loader.h"
#include "providers/settings_lang_info.h"
#include "providers/token_probes.h"
#include "sys/registry_reader.h"

namespace orb {

void RegisterProviders() {
    ObjectFactoryRegistry::registerFactory(progid::NamedValues,
                                           [] { return std::make_shared<OrderedNamedValues>(); });
    ObjectFactoryRegistry::registerFactory(progid::LangInfo,
                                           [] { return std::make_shared<SettingsLangInfo>(); });
    ObjectFactoryRegistry::registerFactory(progid::ResLoader,
                                           [] { return std::make_shared<QmResLoader>(); });
    ObjectFactoryRegistry::registerFactory(progid::RegistryReader,
                                           [] { return std::make_shared<IniRegistryReader>(); });
    // The probes look up the registry reader through the factory registry only when one of their
    // objects is created, so the order of registration here does not affect them.
    RegisterTokenProbes();
}

}  // namespace orb
