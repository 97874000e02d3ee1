#include "platform/services/SystemBrowser.h"

#include <SDL2/SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace bp {

Links::Opener systemBrowser() {
#ifdef __EMSCRIPTEN__
    // In a page a link opens in a new tab, which gets no handle back on the game's.
    return [](const std::string& url) {
        return EM_ASM_INT({ return window.open(UTF8ToString($0), '_blank', 'noopener,noreferrer') !== undefined; },
                          url.c_str()) != 0;
    };
#else
    return [](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; };
#endif
}

}  // namespace bp
