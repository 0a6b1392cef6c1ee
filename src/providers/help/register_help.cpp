/*
 * Makes the help component creatable by its ProgID; each creation builds a fresh HelpViewer that
 * has no window yet.
 */
#include "providers/help/register_help.h"

#include "automation/object_factory.h"
#include "component/prog_ids.h"
#include "providers/help/help_viewer.h"

namespace orb {

void RegisterHelpProvider() {
    ObjectFactoryRegistry::registerFactory(progid::Help,
                                           [] { return std::make_shared<HelpViewer>(); });
}

}  // namespace orb
