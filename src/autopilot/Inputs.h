// Inputs: carries a plan out through the player's own inputs and nothing else: the
// stick and the look axes held as a thumb holds them, the virtual buttons, taps on the
// HUD, the panels and the dialog, and a finger on an advertisement's close button. It
// knows the length of the frame about to run, so a turn of the view comes out the same
// at any frame rate: a held look axis turns the view 6 degrees in each 1/60 s at full
// deflection (InputSystem, ThirdPersonOrbitCamBasic).
#pragma once

#include "platform/core/Math.h"

namespace bp {

class Engine;
class InputSystem;
class Object;
struct Plan;
struct Sight;

class Inputs {
public:
    // Everything let go: the stick, the view, the buttons.
    void release(Engine& engine);
    // The inputs for the frame of `dt` seconds about to run; `realNow` is the clock that
    // runs under a pause too, which paces the taps on the screen.
    void carryOut(Engine& engine, const Plan& plan, const Sight& sight, float dt, double realNow);

    long taps() const { return taps_; }

private:
    struct Controls {
        float horizontal = 0.f, vertical = 0.f, lookX = 0.f, lookY = 0.f;
        bool sprint = false;
    };

    void apply(InputSystem& input, const Controls& c) const;
    bool tap(Engine& engine, Object* button);
    void tapScreen(InputSystem& input, Vec2 at);
    bool paced(double realNow);

    static Controls walk(const Plan& plan, const Sight& s, float dt, float turnShare);
    static Controls fly(const Plan& plan, const Sight& s, float dt);
    static Controls drive(const Plan& plan, const Sight& s);
    // The held look axis that turns the view by `degrees` in a frame of `dt`.
    static float turnView(float degrees, float dt);

    double lastTapSec_ = -10.0;
    long taps_ = 0;
};

}  // namespace bp
