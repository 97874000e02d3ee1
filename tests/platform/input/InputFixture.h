// An engine with only the input system, and the SDL events a keyboard, mouse or
// game controller sends, for the input tests (and the UI's finger tests).
#pragma once

#include <memory>

#include <SDL.h>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Registry.h"
#include "platform/input/InputSystem.h"

namespace bp::test {

inline void sendKey(InputSystem& input, SDL_Keycode sym, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    input.handleEvent(e);
}

// The controller is joystick 3, as a second pad plugged in after others would be.
inline void sendPadAxis(InputSystem& input, SDL_GameControllerAxis axis, float v) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = 3;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = static_cast<Sint16>(v * 32767.f);
    input.handleEvent(e);
}

inline void sendPadButton(InputSystem& input, SDL_GameControllerButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = 3;
    e.cbutton.button = static_cast<Uint8>(b);
    input.handleEvent(e);
}

// A motion, or a press or release of the left button, at screen pixel (x, y).
inline void sendMouse(InputSystem& input, Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    input.handleEvent(e);
}

struct InputFixture {
    static constexpr float kDt = 1.f / 60.f;

    Registry registry;
    std::unique_ptr<Engine> engine;
    InputSystem* input = nullptr;

    InputFixture() {
        engine = std::make_unique<Engine>(registry);
        auto in = std::make_unique<InputSystem>();
        input = in.get();
        engine->addSystem(std::move(in));
    }

    Input& in() { return engine->input(); }
    void frame() { engine->runFrame(kDt); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void key(SDL_Keycode sym, bool down) { sendKey(*input, sym, down); }
    void padAxis(SDL_GameControllerAxis axis, float v) { sendPadAxis(*input, axis, v); }
    void padButton(SDL_GameControllerButton b, bool down) { sendPadButton(*input, b, down); }
};

}  // namespace bp::test
