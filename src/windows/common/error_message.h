#pragma once

// What a window tells a person about an error it caught: a sentence in the window's language
// that says what happened and what to do, and apart from it, collapsed, the details (where, the
// engine's own words, numbers) for whoever has to mend things.

#include <exception>

#include <QString>

#include "automation/runtime_error.h"

namespace orb {

struct ErrorParts {
    QString sentence;
    QString details;
};

// A description in the service's form, "<sentence>：<details>", as a person reads it: the
// sentence in the thread's language and ending as a sentence does, the details after it with
// our own words among them translated.
ErrorParts SplitErrorText(const QString& description);

// Any error a window caught. The service's errors are sentences for the person already; a user
// deleted meanwhile reads the same wherever it is met. Anything else (the object model, the
// runtime, the toolkit) means the program failed: the person reads what to do, and the error's
// own text and number are the details.
ErrorParts ErrorPartsOf(const AutomationError& error);
ErrorParts ErrorPartsOf(const std::exception& error);

// A failure, told with the warning icon under the window's title; a lead ("新增用户失败：",
// translated by the caller) goes before the sentence.
void ShowFailure(const ErrorParts& parts, const QString& title, const QString& lead = {});

// Tells a person, in a message box, that the user store could not be opened, why, and what to
// do; the details hold the location and the engine's words.
void ShowStoreOpenFailure(const AutomationError& error);

}  // namespace orb
