#include "providers/ini_registry_reader.h"

#include "automation/class_registry.h"

namespace orb {

// One reading of registry.conf for every caller, the object model's class lookups included,
// so a value is found in the same files whoever asks.
Variant IniRegistryReader::ReadValue(const QString& keyPath, const QString& valueName,
                                     const Variant& defaultValue) {
    if (const auto value = ReadRegistryValue(keyPath, valueName)) {
        return Variant(*value);
    }
    return defaultValue;
}

}  // namespace orb
