#pragma once

#include <exception>

#include <QString>

#include "automation/automation_export.h"

namespace orb {

// The runtime's error numbers the component raises or relies on.
enum class ErrorNumber : int {
    InvalidProcedureCall = 5,
    Overflow = 6,
    SubscriptOutOfRange = 9,
    TypeMismatch = 13,
    ObjectNotSet = 91,
    InvalidUseOfNull = 94,
    CannotCreateObject = 429,
    MemberNotSupported = 438,
    ArgumentNotOptional = 449,
    WrongNumberOfArguments = 450,
    InvalidPropertyValue = 380,
    InvalidPropertyArrayIndex = 381,
    NoCurrentRecord = 3021,
    IndexOutOfBounds = 35600,  // a list's item position outside the list
    ElementNotFound = 35601,   // a tree's parent key that no node has
};

// The one error type that crosses the object model: number, description and source.
class ORB_AUTOMATION_EXPORT AutomationError : public std::exception {
public:
    AutomationError(int number, QString description, QString source = {});
    AutomationError(ErrorNumber number, QString description = {}, QString source = {});

    int number() const noexcept { return m_number; }
    const QString& description() const noexcept { return m_description; }
    const QString& source() const noexcept { return m_source; }
    const char* what() const noexcept override { return m_what.constData(); }

    // The runtime's own wording for a well-known number, or a generic text. Like every
    // text a person may see, it is Simplified Chinese; whoever shows it passes it through
    // the localized-text lookup. A description with details is the standard wording, a
    // full-width colon, then the details (see withDetails).
    static QString standardDescription(int number);
    static QString withDetails(ErrorNumber number, const QString& details);

private:
    int m_number;
    QString m_description;
    QString m_source;
    QByteArray m_what;
};

}  // namespace orb
