#include "platform/services/Screen.h"

#include <SDL2/SDL.h>

#include "platform/core/Engine.h"

namespace bp {

namespace {

// One screen per process: the last request is a fact about the device, not about
// any scene.
ScreenOrientation gOrientation = ScreenOrientation::LandscapeLeft;
bool gAwake = false;

}  // namespace

const char* Screen::hintValue(ScreenOrientation orientation) {
    switch (orientation) {
        case ScreenOrientation::LandscapeLeft: return "LandscapeLeft";
        case ScreenOrientation::LandscapeRight: return "LandscapeRight";
        case ScreenOrientation::Portrait: return "Portrait";
        case ScreenOrientation::PortraitUpsideDown: return "PortraitUpsideDown";
    }
    return "LandscapeLeft";
}

void Screen::prepareLandscape() {
    gOrientation = ScreenOrientation::LandscapeLeft;
    SDL_SetHint(SDL_HINT_ORIENTATIONS, hintValue(gOrientation));
}

void Screen::setOrientation(Engine& engine, ScreenOrientation orientation) {
    gOrientation = orientation;
    if (engine.headless()) return;
    SDL_SetHint(SDL_HINT_ORIENTATIONS, hintValue(orientation));
}

ScreenOrientation Screen::orientation() { return gOrientation; }

void Screen::keepAwake(bool awake) {
    gAwake = awake;
    // The hint covers a video subsystem started later; the calls one that runs now.
    // Both are safe with no video at all.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, awake ? "0" : "1");
    if (awake) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
}

bool Screen::keptAwake() { return gAwake; }

void Screen::quit(Engine& engine) { engine.requestQuit(); }

}  // namespace bp
