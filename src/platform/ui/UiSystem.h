// UiSystem: lays out every active canvas, hands the fingers to the UI elements
// under them and draws the canvases.
//
// At the start of each frame it lays out against engine.screenSize() (so headless
// runs and scripts see exactly what a window shows), hit-tests each new finger
// against the active elements topmost first (the last drawn wins; inactive objects
// and disabled components are never hit), and keeps that finger with what it landed
// on: a button clicks when the finger comes up still inside it, a slider follows
// it, a stick or look area turns its movement into axes, a virtual button is held.
// Elements that only show something (images, raycast texts) still catch the finger,
// so nothing beneath them is reached. Key and controller shortcuts of buttons click
// them in the frame they are pressed, if a tap at the button's centre would.
//
// Keyboard and pad focus: the arrow keys and the pad's D-pad move a visible focus
// to the nearest reachable button in that direction (a button a tap at its centre
// would reach, so a panel keeps the focus inside it); Return, keypad Enter or the
// pad's A press it (Space too). The first such key only shows where the focus is; a finger
// hides it again. When the focused button goes away the focus moves to the
// screen's first button (a panel that opened, a new scene), or back to the button
// it left (a panel that closed). A key moves it to the nearest button within a
// quarter turn of its direction or along the focused button's row or column, and
// only when there is none there to the nearest one anywhere that way. Buttons with
// `navigation` false are never focused.
//
// Modal panels: an element whose UiRect is `modal` takes all input while it is up.
// The last one laid out (the topmost) catches every finger that lands outside what
// is drawn above it, so nothing beneath it (buttons, sticks, the look area, the 3D
// view) is reached; key and pad shortcuts, the focus and the virtual buttons' names
// reach only it and what is drawn above it; and the engine's input is captured, so
// the game reads no axis or button while it is up. Beneath it the screen is dimmed
// by its backdrop colour. An advertisement's cover (the input blocker) wins over it,
// and captures the engine's input too while it is up and in the frame after.
//
// Teaching the touch controls from the keys: while a button's key or pad button (a
// virtual button's name) is held on the keyboard, a pad or by a script, and a tap at
// its centre would reach it, it shows pressed (lit); a stick's knob is drawn where
// those devices push its axes, in the unit circle, while no finger holds it.
//
// Notices: a line or two for the player from the platform itself, drawn over every
// canvas near the bottom of the screen for a few seconds of real time (they show
// on a paused game too). A link that no browser opened is one (Links counts its
// failures; each new one puts up "Could not open the link" with the address, which
// the log also has with the reason). Scripts read the one up as "ui.notice".
//
// Drawing goes into the current Dear ImGui frame (the window's), in hierarchy
// order per canvas, canvases by sortOrder, then the notice.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/ui/UiRect.h"

namespace bp {

class Canvas;
class Component;
class InputSystem;
class Object;
class UiButton;
class UiElement;
class UiImage;
class UiPainter;
class UiText;

// A rectangle on the screen in drawable pixels, y pointing down.
struct UiScreenRect {
    Vec2 min{0.f};
    Vec2 max{0.f};
    bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    Vec2 centre() const { return (min + max) * 0.5f; }
    Vec2 size() const { return max - min; }
};

class UiSystem : public EngineSystem {
public:
    // How long a notice stays up, in seconds of real time.
    static constexpr double kNoticeSec = 5.0;

    UiSystem();
    ~UiSystem() override;

    void beginFrame(Engine& engine) override;
    void render(Engine& engine) override;
    void sceneUnloading(Engine& engine) override;
    // Picks up canvases that came alive before this system saw them (objects kept
    // across the load, a system added after the scene).
    void sceneLoaded(Engine& engine, const nlohmann::json& settings) override;

    // Draws every active canvas into the current ImGui frame; nothing when no frame
    // is open. render() calls it; tests and benchmarks call it on their own frame.
    void drawCanvases(Engine& engine);

    // Taps the centre of `button` as a player would, at once: false, with the reason
    // in `error`, when it is not a button, not active in the hierarchy, not
    // interactable, off the screen or under another element.
    bool tap(Object& button, std::string& error);
    // Where a player's finger would press `button` (screen pixels), under the same
    // conditions as tap(); the page's browser tests touch the screen there.
    bool tapPoint(Object& button, Vec2& point, std::string& error);

    // The topmost element under a point (drawable pixels, y down), laid out now.
    Object* elementAt(Engine& engine, Vec2 point);
    // Where an active UI object is on the screen, laid out now.
    bool screenRect(Engine& engine, const Object& object, UiScreenRect& out);
    // What it draws there: for a text, the lines its glyphs cover (measured with the
    // font of the current ImGui context, its rectangle when there is none); for
    // anything else its rectangle. A layout check compares these.
    bool drawnRect(Engine& engine, const Object& object, UiScreenRect& out);

    // How much of `r` (square pixels) what the player presses or reads covers, as
    // laid out last: buttons, sliders, sticks and virtual buttons count four times,
    // texts once; under a modal panel only the panel and what is above it count. The
    // frame-time display keeps out of their way with it.
    float coveredArea(const UiScreenRect& r) const;

    // The button the keyboard focus is on while it is shown, else nullptr.
    Object* focused() const;
    bool focusShown() const { return focusShown_; }
    // The topmost modal element laid out now, else nullptr.
    Object* modalPanel() const;

    // While `blocker` answers true (a full-screen advertisement is up) fingers and key
    // shortcuts reach no element: fingers that land are swallowed, what a finger
    // already holds lets go without a click, and the game reads no input (as under a
    // modal panel). tap() is not blocked: a script presses the button itself. Nothing
    // is drawn beneath it either: the advertisement is opaque. An empty function
    // blocks nothing.
    void setInputBlocker(std::function<bool()> blocker) { blocker_ = std::move(blocker); }

    // Puts `text` up as the notice for `seconds` of real time, in place of any other.
    void showNotice(std::string text, double seconds = kNoticeSec);
    // The notice up now, or "" when none.
    const std::string& notice() const { return notice_; }

    // Canvases announce themselves while they are active.
    void addCanvas(Canvas& canvas);
    void removeCanvas(Canvas& canvas);

private:
    UiElement* tappable(Object& object, Vec2& centre, std::string& error);
    struct Node {
        Object* object = nullptr;
        int parent = -1;
        int handler = -1;       // the node whose interactive element takes a finger landing here
        UiBox box;              // reference pixels, y up
        Vec2 scale{1.f};        // the transforms' scale, carried down
        float unitPx = 1.f;     // screen pixels per reference pixel of the canvas
        UiScreenRect screen;
        UiImage* image = nullptr;
        UiText* text = nullptr;
        UiElement* interactive = nullptr;
        bool catchesFingers = false;
        bool modal = false;
        Color backdrop{0.f};
    };
    struct Capture {
        std::uint64_t serial = 0;
        Ref<UiElement> target;
    };

    void layout(Engine& engine);
    void visit(Object& object, int parent, const UiBox& parentBox, Vec2 parentScale, float unitPx, float screenHeight);
    int hitTest(Vec2 point) const;
    int handlerAt(Vec2 point) const;
    int nodeOf(const Component* c) const;
    void relayoutIfStale(Engine& engine);
    void fingerLands(InputSystem& input, std::uint64_t serial, Vec2 position);
    void fingerMoves(Engine& engine, Capture& capture, Vec2 position, Vec2 delta);
    void fingerLifts(Engine& engine, Capture& capture, Vec2 position);
    void letGo(Capture& capture);
    void runShortcuts(Engine& engine);
    // Moves the focus by the frame's keys; returns the focused button a press asked
    // to click, or nullptr.
    UiButton* navigate(Engine& engine);
    bool focusable(int node) const;
    int focusedNode() const;
    int firstFocusNode() const;
    int neighbour(int from, Vec2 direction) const;
    void writeAxes(Engine& engine);
    // Buttons whose keys are held show pressed, sticks follow the keys' axes.
    void echoDevices(Engine& engine, bool blocked);
    void releaseAll();
    void drawNode(UiPainter& painter, const Node& node) const;
    void drawNotice(UiPainter& painter, Vec2 screen) const;
    void updateNotice(Engine& engine);

    std::vector<Ref<Canvas>> canvases_;
    std::vector<Canvas*> order_;
    std::vector<Node> nodes_;
    std::vector<Capture> captures_;
    std::vector<Ref<UiElement>> shortcutHits_;  // buttons and virtual buttons
    std::function<bool()> blocker_;
    InputSystem* input_ = nullptr;
    bool inputLooked_ = false;
    bool stale_ = false;  // a binding ran since the last layout
    Ref<UiButton> focus_;
    Ref<UiButton> resume_;  // had the focus before what now has it came up
    bool focusShown_ = false;
    int modal_ = -1;  // the node of the topmost modal element, -1 when none
    bool blockedAtStart_ = false;  // an advertisement covered the screen last frame
    Engine* engine_ = nullptr;     // where "ui.notice" is published, from the first frame
    std::string notice_;
    double noticeUntilSec_ = 0.0;  // real time (the clock's unscaled seconds)
    std::uint32_t linkFailuresSeen_ = 0;
};

}  // namespace bp
