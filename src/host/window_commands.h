#pragma once

#include <QTextStream>

#include "host/host_options.h"

namespace orb::host {

// What is wrong with the window's options, or the empty text: --dialog, --select and --object
// say what to render, so they need --screenshot.
QString CheckWindowOptions(const HostOptions& options);

// Opens the user management window the way a business application does: cUserMgr by
// ProgID, the logged-in user, ShowUserList. Needs a display.
// Through a --server without a session, asks who signs in first; the window's operator is
// the user signed in. False when the person cancelled.
bool SignInForWindow(HostOptions& options);

int RunWindow(const HostOptions& options, QTextStream& err);

// Renders the window, or one of its dialogs as it opens, to a PNG without entering a modal
// loop: --dialog add|properties|warrant, --select NAME, --object ID.
int RunScreenshot(const HostOptions& options, QTextStream& out, QTextStream& err);

// Opens the window, waits for its first painted frame and closes it (for measuring start-up).
int RunFirstPaint(const HostOptions& options, QTextStream& err);

}  // namespace orb::host
