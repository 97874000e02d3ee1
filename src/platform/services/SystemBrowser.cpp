/*
 * Wraps SDL's URL call as an opener, turning its zero-on-success result into true.
 */
#include "platform/services/SystemBrowser.h"

#include <SDL2/SDL.h>

namespace bp {

Links::Opener systemBrowser() {
    return [](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; };
}

}  // namespace bp
