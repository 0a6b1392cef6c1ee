#pragma once

#include <functional>

#include <QDialog>

namespace orb {

// Shows a window modally, without an owner, and returns when it is hidden or closed.
void RunModal(QDialog* window);

// Tests act on a modal window while it is up: while a hook is installed, RunModal shows the
// window, calls the hook with it instead of running an event loop, and returns. The hook
// ends the showing the way a person would (OK, Cancel, the close box).
using ModalShowHook = std::function<void(QDialog*)>;
void SetModalShowHook(ModalShowHook hook);

}  // namespace orb
