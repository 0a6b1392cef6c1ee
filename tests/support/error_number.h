#pragma once

#include <functional>

#include "automation/runtime_error.h"

namespace orb::test {

// The number of the error the action raises, 0 when it raises none.
inline int ErrorNumberOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const AutomationError& error) {
        return error.number();
    }
    return 0;
}

}  // namespace orb::test
