// Screen: the phone's screen as the game asks for it: which way up it is held,
// whether it may dim and sleep during play, and leaving the game. Only the
// platform bits live here; a headless run records what was asked and touches
// no display.
#pragma once

namespace bp {

class Engine;

enum class ScreenOrientation { LandscapeLeft, LandscapeRight, Portrait, PortraitUpsideDown };

class Screen {
public:
    // Before the window opens: phones read the allowed orientations when the
    // window is made, so the game starts the right way up.
    static void prepareLandscape();

    // The orientation the game asks for now. On phones the system turns the
    // picture; on desktop the window keeps its shape.
    static void setOrientation(Engine& engine, ScreenOrientation orientation);
    // What was asked for last (landscape-left until anything else is).
    static ScreenOrientation orientation();

    // true: the screen stays lit while the game runs (nobody touches a phone
    // during a cut-scene); false gives the system its screen saver back.
    static void keepAwake(bool awake);
    static bool keptAwake();

    // Leaves the game at the end of this frame, as the system's quit would.
    static void quit(Engine& engine);

    static const char* hintValue(ScreenOrientation orientation);
};

}  // namespace bp
