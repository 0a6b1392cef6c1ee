#include "automation/runtime_error.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

AutomationError::AutomationError(int number, QString description, QString source)
    : m_number(number),
      m_description(description.isEmpty() ? standardDescription(number) : std::move(description)),
      m_source(std::move(source)),
      m_what(m_description.toUtf8()) {}

AutomationError::AutomationError(ErrorNumber number, QString description, QString source)
    : AutomationError(static_cast<int>(number), std::move(description), std::move(source)) {}

QString AutomationError::standardDescription(int number) {
    switch (static_cast<ErrorNumber>(number)) {
        case ErrorNumber::InvalidProcedureCall:
            return u"Invalid procedure call or argument"_s;
        case ErrorNumber::Overflow:
            return u"Overflow"_s;
        case ErrorNumber::TypeMismatch:
            return u"Type mismatch"_s;
        case ErrorNumber::ObjectNotSet:
            return u"Object variable not set"_s;
        case ErrorNumber::InvalidUseOfNull:
            return u"Invalid use of Null"_s;
        case ErrorNumber::CannotCreateObject:
            return u"Cannot create object"_s;
        case ErrorNumber::MemberNotSupported:
            return u"Object doesn't support this property or method"_s;
    }
    return u"Application-defined or object-defined error"_s;
}

}  // namespace orb
