// The system browser as a link opener (Links::setOpener), through SDL's URL opener:
// it starts the desktop's (or the phone's) handler for the address directly, never
// through a shell. Links keeps the http(s)-only rule in front of it.
#pragma once

#include "platform/core/Links.h"

namespace bp {

Links::Opener systemBrowser();

}  // namespace bp
