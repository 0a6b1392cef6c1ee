/*
 * Registers the widget window-resource loader; each creation gets its own loader, with its own
 * string catalogue cache.
 */
#include "providers/register_window_providers.h"

#include "automation/object_factory.h"
#include "i18n/localization_prog_ids.h"
#include "providers/frm_res_loader.h"

namespace orb {

void RegisterWindowProviders() {
    ObjectFactoryRegistry::registerFactory(progid::FrmResLoader,
                                           [] { return std::make_shared<WidgetFrmResLoader>(); });
}

}  // namespace orb
