/*
 * Reads a row's FVersion, treating a missing field, Empty or Null as having no version.
 */
#include "component/row_version.h"

#include "automation/runtime_error.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

std::optional<int32_t> RowVersion(const Recordset& row) {
    try {
        const Variant version = row.fields(u"FVersion"_s);
        if (version.type() == VariantType::Empty || version.isNull()) {
            return std::nullopt;
        }
        return CLng(version);
    } catch (const AutomationError&) {
        return std::nullopt;
    }
}

}  // namespace orb
