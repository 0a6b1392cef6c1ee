/*
 * Implements the two out-of-line Variant members: the runtime's type name and extraction of the
 * stored object reference.
 */
#include "automation/variant.h"

#include "automation/runtime_error.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

QString Variant::typeName() const {
    switch (type()) {
        case VariantType::Empty:
            return u"Empty"_s;
        case VariantType::Null:
            return u"Null"_s;
        case VariantType::Boolean:
            return u"Boolean"_s;
        case VariantType::Integer:
            return u"Integer"_s;
        case VariantType::Long:
            return u"Long"_s;
        case VariantType::Double:
            return u"Double"_s;
        case VariantType::String:
            return u"String"_s;
        case VariantType::Date:
            return u"Date"_s;
        case VariantType::Object:
            // An Object slot holding a null pointer reports Nothing, the runtime's name for an
            // unset reference.
            return std::get<ObjectPtr>(m_value) ? u"Object"_s : u"Nothing"_s;
    }
    return {};
}

ObjectPtr Variant::toObject() const {
    // Only the ObjectPtr alternative qualifies; Empty, Null and every scalar raise error 13, while
    // a stored null pointer is returned as it is.
    if (const auto* object = std::get_if<ObjectPtr>(&m_value)) {
        return *object;
    }
    throw AutomationError(ErrorNumber::TypeMismatch);
}

}  // namespace orb
