#include "platform/services/SystemBrowser.h"

#include <SDL2/SDL.h>

namespace bp {

Links::Opener systemBrowser() {
    return [](const std::string& url, std::string& why) {
        if (SDL_OpenURL(url.c_str()) == 0) return true;
        // SDL says what failed (no handler for the address, xdg-open finding no
        // browser that starts); Links writes it to the log and the UI tells the player.
        const char* e = SDL_GetError();
        why = e && *e ? e : "the system has no browser for it";
        return false;
    };
}

}  // namespace bp
