/*
 * Fills the calling thread's error record, from a trapped AutomationError or just before raising
 * one.
 */
#include "automation/error_record.h"

namespace orb {

void ErrObject::Set(const AutomationError& error) {
    m_info = ErrorInfo{error.number(), error.description(), error.source(), {}, 0};
}

void ErrObject::Raise(int32_t number, QString source, QString description, QString helpFile,
                      int32_t helpContext) {
    // Number 0 means no error, so raising it records and throws 5 instead.
    if (number == 0) {
        number = static_cast<int32_t>(ErrorNumber::InvalidProcedureCall);
    }
    if (description.isEmpty()) {
        description = AutomationError::standardDescription(number);
    }
    m_info = ErrorInfo{number, description, source, std::move(helpFile), helpContext};
    throw AutomationError(number, std::move(description), std::move(source));
}

ErrObject& Err() {
    // One record per thread, so concurrent handlers never see each other's errors.
    thread_local ErrObject record;
    return record;
}

}  // namespace orb
