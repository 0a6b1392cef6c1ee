#pragma once

#include <cstdint>
#include <utility>

#include <QString>

#include "automation/automation_export.h"
#include "automation/runtime_error.h"

namespace orb {

// What the thread's error record holds.
struct ErrorInfo {
    int32_t number = 0;
    QString description;
    QString source;
    QString helpFile;
    int32_t helpContext = 0;

    bool operator==(const ErrorInfo&) const = default;
};

// The thread's current error, as the runtime's Err object keeps it. Exceptions carry an
// error up the stack; this record is what stays behind for code that traps an error and
// goes on working (a handler that still has to localize its message, say), and what
// routines that promise to leave a caller's error alone save and put back. A number of 0
// means no error is pending.
//
// Properties follow the runtime's names: Number() reads, Number(value) writes.
class ORB_AUTOMATION_EXPORT ErrObject {
public:
    int32_t Number() const { return m_info.number; }
    void Number(int32_t number) { m_info.number = number; }
    const QString& Description() const { return m_info.description; }
    void Description(QString description) { m_info.description = std::move(description); }
    const QString& Source() const { return m_info.source; }
    void Source(QString source) { m_info.source = std::move(source); }
    const QString& HelpFile() const { return m_info.helpFile; }
    void HelpFile(QString helpFile) { m_info.helpFile = std::move(helpFile); }
    int32_t HelpContext() const { return m_info.helpContext; }
    void HelpContext(int32_t helpContext) { m_info.helpContext = helpContext; }

    const ErrorInfo& info() const { return m_info; }

    // Empties the record.
    void Clear() { m_info = ErrorInfo{}; }

    // Records a trapped error, as entering an error handler does.
    void Set(const AutomationError& error);

    // Fills the record and raises the error as an AutomationError. An empty description
    // takes the runtime's wording for the number; number 0 is itself an invalid call (5).
    [[noreturn]] void Raise(int32_t number, QString source = {}, QString description = {},
                            QString helpFile = {}, int32_t helpContext = 0);

private:
    ErrorInfo m_info;
};

// The calling thread's error record.
ORB_AUTOMATION_EXPORT ErrObject& Err();

}  // namespace orb
