#pragma once

// What a window tells a person about an error it caught.

#include <QString>

#include "automation/runtime_error.h"

namespace orb {

// The store's own errors are sentences for the person at the window already, with their
// details after them. Anything else (the object model, the runtime, the toolkit) means the
// program failed: the person reads what happened and what to do, and the error's own text and
// number follow for whoever has to mend it. In the thread's language.
QString ErrorMessageText(const AutomationError& error);
QString ErrorMessageText(const std::exception& error);

// A store's error as a person reads it: the sentence, in the thread's language and ending as
// a sentence does, and what followed it (where, the engine's own words) for the details. The
// cause of an object that could not be made is the error read.
struct ErrorParts {
    QString sentence;
    QString details;
};
ErrorParts SplitErrorText(const AutomationError& error);

// Tells a person, in a message box, that the user store could not be opened, why, and what to
// do; the details hold the location and the engine's words.
void ShowStoreOpenFailure(const AutomationError& error);

}  // namespace orb
