/*
 * Passes web addresses to whichever opener is installed and remembers the last one accepted.
 */
#include "platform/services/Links.h"

#include <SDL2/SDL.h>

namespace bp {

bool Links::open(const std::string& url) {
    const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    // A refused address leaves last_ unchanged and never reaches the opener.
    if (!web || url.find_first_of(" \n\r\t") != std::string::npos) return false;
    last_ = url;
    // With no opener set, an accepted address still counts as opened.
    return opener_ ? opener_(url) : true;
}

Links::Opener Links::systemBrowser() {
    return [](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; };
}

}  // namespace bp
