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

}  // namespace orb
