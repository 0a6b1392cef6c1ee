#pragma once

#include <memory>

#include <QString>

#include "automation/object.h"
#include "automation/variant.h"

namespace orb {

namespace progid {
// Our utility library's registry reader.
inline const QString RegistryReader = QStringLiteral("Q7Util.RegistryReader");
}  // namespace progid

// Reads one value of the system registry, or of whatever stands in for it.
class RegistryReader : public Object {
public:
    // The value named valueName under the full key path (hive name first, "\" between
    // keys, a trailing "\" allowed), or defaultValue when there is none.
    virtual Variant ReadValue(const QString& keyPath, const QString& valueName,
                              const Variant& defaultValue) = 0;
};
using RegistryReaderPtr = std::shared_ptr<RegistryReader>;

}  // namespace orb
