// The system browser as the link opener. A link is handed to the desktop's (or the
// phone's) handler for web addresses directly, never through a shell; Links keeps
// the http(s)-only rule in front of it.
//
// On a Linux desktop the handler is xdg-open, started with the address as its one
// argument. It exits once a browser has the page, or with a failure code when it
// found none that would take it; the wait is never the game's: each frame's poll
// looks whether it has exited, and a failure within kVerdictSec is reported to
// Links (the log and the screen say so). In the browser build the link opens in a
// new tab. Elsewhere SDL's URL opener hands the link on and what it reports is what
// is known.
#pragma once

#include "platform/core/Links.h"

namespace bp {

// How long after the hand-off an exit of the handler still says whether the page
// opened; a handler that is still running then has a browser open.
inline constexpr double kLinkVerdictSec = 10.0;

// Installs the opener (and its poll) on `links`. `helper` replaces xdg-open on a
// Linux desktop (tests start `false` and `true`).
void installSystemBrowser(Links& links, const char* helper = "xdg-open");

}  // namespace bp
