/*
 * Registers a factory for each token ProgID. On every creation, the factory reads that ProgID's
 * value under the tokens key and builds an empty object only when the value converts to true.
 */
#include "providers/token_probes.h"

#include "automation/object_factory.h"
#include "component/prog_ids.h"
#include "sys/registry_reader.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

namespace {

const QString kTokensKey = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\NORVANE\\NVPRODUCT\\Tokens"_s;

// Stands for an installed token component.
class InstalledTokenComponent : public Object {};

void registerProbe(const QString& progId) {
    ObjectFactoryRegistry::registerFactory(progId, [progId]() -> ObjectPtr {
        // A missing value defaults to an empty text. A value that CBool cannot convert raises an
        // error that is swallowed here, so it counts as not installed, just as "0" does.
        const Variant declared = CreateObjectAs<RegistryReader>(progid::RegistryReader)
                                     ->ReadValue(kTokensKey, progId, QString());
        bool installed = false;
        try {
            installed = CBool(declared);
        } catch (const AutomationError&) {
        }
        if (!installed) {
            // A refused creation raises CannotCreateObject with the ProgID as its source.
            throw AutomationError(
                ErrorNumber::CannotCreateObject,
                AutomationError::withDetails(ErrorNumber::CannotCreateObject,
                                             progId + u"，"_s + u"该部件未安装"_s),
                progId);
        }
        return std::make_shared<InstalledTokenComponent>();
    });
}

}  // namespace

void RegisterTokenProbes() {
    registerProbe(progid::TokenAuthentication);
    registerProbe(progid::SmartKey);
}

}  // namespace orb
