/*
 * Gathers SDL events, directly fed fingers and script requests between frames, then turns them
 * once a frame into Input's named axes and buttons, written separately per source. The event side
 * only changes held and latched flags, stick positions, finger entries and the wheel total;
 * update() is where these become the frame's values. In update() the script countdowns run first,
 * then fingers, keyboard and controllers, and last "Submit", which reads back what the earlier
 * steps wrote. Keys, buttons and fingers each carry a since-last-frame mark next to their present
 * state, so a tap shorter than a frame still shows in one.
 */
#include "platform/input/InputSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <SDL.h>

#include "platform/core/Input.h"

// Sections: device state | events | the frame | fingers | scripts.

namespace bp {

namespace {

// The names the game reads; declared first so no run of odd keys can crowd them out.
constexpr std::array<const char*, 16> kGameNames = {
    "Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse ScrollWheel", "Sprint", "Jump", "Fly",
    "Escape",     "Back",     "Pointer", "Left",    "Right",             "Up",     "Down", "Submit"};

// Our names for the controller's buttons, in SDL's order.
constexpr std::array<const char*, 21> kPadNames = {
    "Pad A",         "Pad B",          "Pad X",           "Pad Y",          "Pad Back",
    "Pad Guide",     "Pad Start",      "Pad LeftStick",   "Pad RightStick", "Pad LeftShoulder",
    "Pad RightShoulder", "Pad DpadUp", "Pad DpadDown",    "Pad DpadLeft",   "Pad DpadRight",
    "Pad Misc",      "Pad Paddle1",    "Pad Paddle2",     "Pad Paddle3",    "Pad Paddle4",
    "Pad Touchpad"};
// The smaller of SDL's count and the name table's length, so an index below it fits both. Events
// for buttons at or above it are dropped in handleEvent.
constexpr int kPadButtons = std::min<int>(SDL_CONTROLLER_BUTTON_MAX, static_cast<int>(kPadNames.size()));
constexpr int kPadAxes = SDL_CONTROLLER_AXIS_MAX;

// Sticks rest a little off centre; inside this radius they read 0.
constexpr float kStickDeadZone = 0.2f;
// The look axes' units: a drag of this many reference pixels in a frame is 1.
constexpr float kReferenceHeight = 720.f;
// Entries are not removed from the key table, so once this many different keys have been pressed,
// further new ones are ignored while the known ones go on working.
constexpr std::size_t kMaxKeys = 96;
constexpr std::size_t kMaxPads = 8;

constexpr std::int64_t kMouse = InputSystem::kMouseFinger;
constexpr std::int64_t kScript = InputSystem::kScriptFinger;

// Works on the stick's length, not on each axis, so the direction is kept. Beyond the dead zone
// the length is stretched to start again from 0: a length of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5. A
// corner such as (1, 1), length 1.41, is cut to length 1. The early return also keeps a centred
// stick from dividing by 0.
Vec2 radialDeadZone(Vec2 v) {
    const float m = glm::length(v);
    if (m < kStickDeadZone) return Vec2(0.f);
    const float scaled = std::min(1.f, (m - kStickDeadZone) / (1.f - kStickDeadZone));
    return v * (scaled / m);
}

// The value further from 0, sign kept: -0.8 and 0.5 give -0.8. On a tie the first argument wins,
// so 1 and -1 give 1.
float largest(float a, float b) { return std::abs(b) > std::abs(a) ? b : a; }

}  // namespace

// --- device state ------------------------------------------------------------------------

struct InputSystem::Devices {
    // held follows the events; reported is the answer fixed for the frame, held or latched. For a
    // press and release between two updates, held is already false but latched is true, so
    // reported is true for one frame and false in the next.
    struct Key {
        SDL_Keycode sym = SDLK_UNKNOWN;
        std::array<char, 32> name{};
        bool held = false;
        bool latched = false;  // went down since the last frame: a tap between frames still counts once
        bool reported = false;
    };
    // One controller, found by SDL's instance id. The handle can be null: an axis or button event
    // makes the entry if none exists yet, and the device-added event fills the handle in. The
    // three button arrays work as the flags of Key do.
    struct Pad {
        SDL_JoystickID instance = -1;
        SDL_GameController* handle = nullptr;
        std::array<float, kPadAxes> axes{};
        std::array<bool, kPadButtons> held{}, latched{}, reported{};
    };
    std::vector<Key> keys;
    std::vector<Pad> pads;

    Devices() {
        keys.reserve(kMaxKeys);
        pads.reserve(kMaxPads);
    }
    ~Devices() {
        // After SDL_Quit the handles are already gone.
        if (SDL_WasInit(SDL_INIT_GAMECONTROLLER))
            for (Pad& p : pads)
                if (p.handle) SDL_GameControllerClose(p.handle);
    }

    // With add false an unknown key gives null and takes no slot, which is what a release wants.
    // With add true null means the table is full, so callers have to check either way.
    Key* key(SDL_Keycode sym, bool add) {
        for (Key& k : keys)
            if (k.sym == sym) return &k;
        if (!add || keys.size() >= kMaxKeys) return nullptr;
        Key& k = keys.emplace_back();
        k.sym = sym;
        const char* n = SDL_GetKeyName(sym);
        // Copies at most 31 characters; the zero-filled array supplies the terminator, and longer
        // names are cut. A key without a name keeps an empty one, which updateKeyboard does not
        // send to Input.
        std::strncpy(k.name.data(), n ? n : "", k.name.size() - 1);
        return &k;
    }
    bool reported(SDL_Keycode sym) const {
        for (const Key& k : keys)
            if (k.sym == sym) return k.reported;
        return false;
    }
    Pad* pad(SDL_JoystickID instance, bool add) {
        for (Pad& p : pads)
            if (p.instance == instance) return &p;
        if (!add || pads.size() >= kMaxPads) return nullptr;
        Pad& p = pads.emplace_back();
        p.instance = instance;
        return &p;
    }
};

InputSystem::InputSystem() : devices_(std::make_unique<Devices>()) {
    // Twice the finger limit, because lifted fingers stay in the list until a later update drops
    // them. fingerDown refuses to go past the capacity, so the vector is not reallocated while
    // touches arrive.
    fingers_.reserve(2 * kMaxFingers);
    scriptButtons_.reserve(16);
    scriptAxes_.reserve(8);
}

InputSystem::~InputSystem() {
    devices_.reset();  // closes the controllers while SDL still knows them
    // SDL counts how often a subsystem was started, so this pairs with the one successful start in
    // openControllers.
    if (controllersOpened_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool InputSystem::openControllers(std::string& error) {
    // A second call must not start the subsystem again, since the destructor stops it only once.
    // After a failure the flag is still false, so the call can be repeated.
    if (controllersOpened_) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        error = SDL_GetError();
        return false;
    }
    controllersOpened_ = true;
    return true;
}

// --- events --------------------------------------------------------------------------------

namespace {

// Mouse coordinates are in window units; the game lays out in drawable pixels,
// which differ on high-density screens.
Vec2 mouseToDrawable(Uint32 windowId, int x, int y) {
    Vec2 p(static_cast<float>(x), static_cast<float>(y));
    if (SDL_Window* w = SDL_GetWindowFromID(windowId)) {
        int ww = 0, wh = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(w, &ww, &wh);
        SDL_GL_GetDrawableSize(w, &dw, &dh);
        // With an unknown window or a zero size the point is returned unscaled. Otherwise, in a
        // 640x360 window with a 1280x720 drawable, (100, 50) becomes (200, 100).
        if (ww > 0 && wh > 0 && dw > 0 && dh > 0)
            p *= Vec2(static_cast<float>(dw) / static_cast<float>(ww), static_cast<float>(dh) / static_cast<float>(wh));
    }
    return p;
}

}  // namespace

void InputSystem::handleEvent(const SDL_Event& e) {
    Devices& d = *devices_;
    switch (e.type) {
        case SDL_KEYDOWN:
            // Auto-repeat sends more downs for a key already held. Taking them could switch a key
            // back on after releaseEverything let go of it.
            if (e.key.repeat) break;
            if (Devices::Key* k = d.key(e.key.keysym.sym, true)) {
                k->held = true;
                k->latched = true;
            }
            lastDevice_ = InputDevice::KeysAndMouse;
            break;
        case SDL_KEYUP:
            // latched is left alone, so a key released before the next update is still reported
            // there.
            if (Devices::Key* k = d.key(e.key.keysym.sym, false)) k->held = false;
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Touches also arrive as mouse events; they are taken as fingers instead.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            lastDevice_ = InputDevice::KeysAndMouse;
            fingerDown(kMouse, mouseToDrawable(e.button.windowID, e.button.x, e.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            fingerUp(kMouse, mouseToDrawable(e.button.windowID, e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            // Without the left button down there is no live mouse finger, so plain hovering
            // changes nothing.
            fingerMove(kMouse, mouseToDrawable(e.motion.windowID, e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEWHEEL:
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            // Adds up until updateFingers uses it: three notches between two frames give 3 * 0.1 =
            // 0.3 on the axis at the default wheelStep.
            wheel_ += static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Mouse events mirrored as touches: the mouse is already a finger.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            // SDL gives touch positions as fractions of the window, 0 to 1. They are scaled by the
            // size stored at the last update, or by 1280x720 before the first one.
            const Vec2 p(e.tfinger.x * screenSize_.x, e.tfinger.y * screenSize_.y);
            const std::int64_t id = static_cast<std::int64_t>(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                lastDevice_ = InputDevice::Touch;
                fingerDown(id, p);
            }
            else if (e.type == SDL_FINGERMOTION) fingerMove(id, p);
            else fingerUp(id, p);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* gc = SDL_GameControllerOpen(e.cdevice.which)) {
                // In this event "which" is a device index, while the removal, axis and button
                // events carry the instance id. The entry has to be stored under the instance id
                // for those to find it.
                const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
                Devices::Pad* p = d.pad(id, true);
                // The entry keeps one open handle. If it already has one, or the pad table is
                // full, this extra open is closed again at once.
                if (p && !p->handle) p->handle = gc;
                else SDL_GameControllerClose(gc);
                lastDevice_ = InputDevice::Controller;
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            for (std::size_t i = 0; i < d.pads.size(); ++i)
                if (d.pads[i].instance == e.cdevice.which) {
                    if (d.pads[i].handle) SDL_GameControllerClose(d.pads[i].handle);
                    d.pads.erase(d.pads.begin() + static_cast<std::ptrdiff_t>(i));
                    // Falls back to the keyboard only when the last pad is gone; with another
                    // still connected the last device stays Controller.
                    if (d.pads.empty() && lastDevice_ == InputDevice::Controller) lastDevice_ = InputDevice::KeysAndMouse;
                    break;
                }
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis < kPadAxes)
                if (Devices::Pad* p = d.pad(e.caxis.which, true)) {
                    // SDL's range is -32768 to 32767, so the lowest value would come out just
                    // under -1 without the clamp.
                    const float v = std::clamp(static_cast<float>(e.caxis.value) / 32767.f, -1.f, 1.f);
                    p->axes[e.caxis.axis] = v;
                    // A stick resting off centre is nobody using it.
                    if (std::abs(v) > 0.5f) lastDevice_ = InputDevice::Controller;
                }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (e.cbutton.button < kPadButtons)
                if (Devices::Pad* p = d.pad(e.cbutton.which, true)) {
                    const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
                    p->held[e.cbutton.button] = down;
                    if (down) {
                        p->latched[e.cbutton.button] = true;
                        lastDevice_ = InputDevice::Controller;
                    }
                }
            break;
        case SDL_WINDOWEVENT:
            // A browser tab put in the background is hidden without always losing the focus.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                e.window.event == SDL_WINDOWEVENT_HIDDEN)
                windowLostFocus();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            windowLostFocus();
            break;
        default:
            break;
    }
}

void InputSystem::windowLostFocus() {
    // Keys let go while another window has the focus never send their release.
    releaseEverything();
    focusLostSinceFrame_ = true;
}

// Latched presses are kept, so a tap just before the loss still counts for one frame. Fingers go
// through fingerUp, so the UI sees them end, the script's own finger included. Script buttons and
// axes are not changed. Sticks read 0 until their next motion event.
void InputSystem::releaseEverything() {
    for (Devices::Key& k : devices_->keys) k.held = false;
    for (Devices::Pad& p : devices_->pads) {
        p.held.fill(false);
        p.axes.fill(0.f);
    }
    for (Finger& f : fingers_)
        if (f.down) fingerUp(f.id, f.position);
}

// --- the frame -------------------------------------------------------------------------------

void InputSystem::beginFrame(Engine& engine) { update(engine); }

void InputSystem::update(Engine& engine) {
    // The first caller in a frame does the work and later calls return. The stored number starts
    // at the largest 64-bit value, so frame 0 is not mistaken for one already done.
    if (updatedFrame_ == engine.clock().frame) return;
    updatedFrame_ = engine.clock().frame;
    screenSize_ = engine.screenSize();
    // 1 at 60 frames per second, 2 at 30, 0.5 at 120. It has to be set before the script axes and
    // controllers below, which multiply by it.
    heldLookShare_ = engine.clock().unscaledDeltaTime * 60.f;
    // Events set the pending flag at any time; moving it here and clearing it gives readers one
    // whole frame in which lostFocus() is true.
    focusLost_ = focusLostSinceFrame_;
    focusLostSinceFrame_ = false;
    Input& input = engine.input();
    if (!declared_) {
        for (const char* n : kGameNames) input.declare(n);
        for (int i = 0; i < kPadButtons; ++i) input.declare(kPadNames[static_cast<std::size_t>(i)]);
        declared_ = true;
    }

    // Scripts first: their keys count towards the keyboard's axes below.
    for (ScriptButton& b : scriptButtons_) {
        // A press starts at 2. The next update takes it to 1 and reports it held; the one after
        // reaches 0 and reports it released. A plain hold has 0 and skips the countdown.
        if (b.releaseIn > 0 && --b.releaseIn == 0) b.held = false;
        input.setButton(InputSource::Script, b.name, b.held);
    }
    // Only the look axes are scaled by the frame's length: 0.5 on "Mouse X" is written as 1 at 30
    // frames per second, while 0.5 on "Horizontal" is written as 0.5.
    for (const ScriptAxis& a : scriptAxes_)
        input.setAxis(InputSource::Script, a.name, a.name == "Mouse X" || a.name == "Mouse Y" ? a.value * heldLookShare_ : a.value);
    // Comes before updateFingers so that the release shows in this same frame. The finger may be
    // gone already, for instance lifted by a focus loss.
    if (scriptPointerReleaseIn_ > 0 && --scriptPointerReleaseIn_ == 0)
        if (Finger* f = liveFinger(kScript)) fingerUp(kScript, f->position);

    // These three calls must precede the "Submit" lines, which read "Return", "Jump" and "Pad A"
    // back from what was written here.
    updateFingers(input);
    updateKeyboard(input);
    updateControllers(input);
    input.setLastDevice(lastDevice_);
    input.setControllerConnected(!devices_->pads.empty());
    input.setButton(InputSource::Keyboard, "Submit",
                    input.sourceHeld(InputSource::Keyboard, "Return") ||
                        input.sourceHeld(InputSource::Keyboard, "Keypad Enter") ||
                        input.sourceHeld(InputSource::Keyboard, "Jump"));
    input.setButton(InputSource::Controller, "Submit", input.sourceHeld(InputSource::Controller, "Pad A"));
    // A script pressing Return or Space goes on as the keys would.
    input.setButton(InputSource::Script, "Submit",
                    scriptHeld("Submit") || scriptHeld("Return") || scriptHeld("Keypad Enter") || scriptHeld("Space"));
}

void InputSystem::updateKeyboard(Input& input) {
    Devices& d = *devices_;
    // Has to finish before the actions below, since they look at reported and not at held.
    for (Devices::Key& k : d.keys) {
        k.reported = k.held || k.latched;
        k.latched = false;
        if (k.name[0] != '\0') input.setButton(InputSource::Keyboard, k.name.data(), k.reported);
    }
    // A key held by a script moves the hero just as the real key does.
    auto key = [&](SDL_Keycode sym, std::string_view name) { return d.reported(sym) || scriptHeld(name); };
    const bool left = key(SDLK_a, "A") || key(SDLK_LEFT, "Left");
    const bool right = key(SDLK_d, "D") || key(SDLK_RIGHT, "Right");
    const bool up = key(SDLK_w, "W") || key(SDLK_UP, "Up");
    const bool down = key(SDLK_s, "S") || key(SDLK_DOWN, "Down");
    // Opposite keys cancel: left alone gives -1, left and right together 0.
    input.setAxis(InputSource::Keyboard, "Horizontal", static_cast<float>(right) - static_cast<float>(left));
    input.setAxis(InputSource::Keyboard, "Vertical", static_cast<float>(up) - static_cast<float>(down));
    input.setButton(InputSource::Keyboard, "Sprint", key(SDLK_LSHIFT, "Left Shift") || key(SDLK_RSHIFT, "Right Shift"));
    input.setButton(InputSource::Keyboard, "Jump", key(SDLK_SPACE, "Space"));
    input.setButton(InputSource::Keyboard, "Fly", key(SDLK_f, "F"));
    const bool escape = key(SDLK_ESCAPE, "Escape") || key(SDLK_AC_BACK, "AC Back");
    // For a known Escape key the loop above may already have written this name with that key's
    // state alone. Writing it afterwards adds the phone's back key and a script's hold.
    input.setButton(InputSource::Keyboard, "Escape", escape);
    input.setButton(InputSource::Keyboard, "Back", escape);
}

void InputSystem::updateControllers(Input& input) {
    Vec2 move(0.f), look(0.f);
    std::array<bool, kPadButtons> held{};
    for (Devices::Pad& p : devices_->pads) {
        for (int b = 0; b < kPadButtons; ++b) {
            p.reported[b] = p.held[b] || p.latched[b];
            p.latched[b] = false;
            held[b] = held[b] || p.reported[b];
        }
        // Stick y grows downwards; the game's "up" is positive.
        const Vec2 m = radialDeadZone({p.axes[SDL_CONTROLLER_AXIS_LEFTX], -p.axes[SDL_CONTROLLER_AXIS_LEFTY]});
        const Vec2 l = radialDeadZone({p.axes[SDL_CONTROLLER_AXIS_RIGHTX], -p.axes[SDL_CONTROLLER_AXIS_RIGHTY]});
        // Compares each axis by itself across the pads, so two pads do not add up: 0.4 and 0.9
        // give 0.9, and an idle pad does not disturb the one in use.
        move = {largest(move.x, m.x), largest(move.y, m.y)};
        look = {largest(look.x, l.x), largest(look.y, l.y)};
    }
    // A script's "Pad NAME" is that button of a pad: B flies in play as the real one does.
    for (int b = 0; b < kPadButtons; ++b)
        held[b] = held[b] || scriptHeld(kPadNames[static_cast<std::size_t>(b)]);
    // Uses held after the script names were merged in, so a script's "Pad DpadRight" moves as
    // well. A pressed direction counts as a full 1 and so beats a half-pushed stick: stick -0.6
    // with right pressed gives 1.
    const float dpadX = static_cast<float>(held[SDL_CONTROLLER_BUTTON_DPAD_RIGHT]) -
                        static_cast<float>(held[SDL_CONTROLLER_BUTTON_DPAD_LEFT]);
    const float dpadY = static_cast<float>(held[SDL_CONTROLLER_BUTTON_DPAD_UP]) -
                        static_cast<float>(held[SDL_CONTROLLER_BUTTON_DPAD_DOWN]);
    input.setAxis(InputSource::Controller, "Horizontal", largest(move.x, dpadX));
    input.setAxis(InputSource::Controller, "Vertical", largest(move.y, dpadY));
    input.setAxis(InputSource::Controller, "Mouse X", look.x * heldLookShare_);
    input.setAxis(InputSource::Controller, "Mouse Y", look.y * heldLookShare_);
    input.setButton(InputSource::Controller, "Jump", held[SDL_CONTROLLER_BUTTON_A]);
    input.setButton(InputSource::Controller, "Fly", held[SDL_CONTROLLER_BUTTON_B]);
    input.setButton(InputSource::Controller, "Sprint", held[SDL_CONTROLLER_BUTTON_LEFTSHOULDER]);
    input.setButton(InputSource::Controller, "Escape", held[SDL_CONTROLLER_BUTTON_BACK]);
    // In the menus B steps back too; in play it is the flight button and stays off "Escape".
    input.setButton(InputSource::Controller, "Back", held[SDL_CONTROLLER_BUTTON_BACK] || held[SDL_CONTROLLER_BUTTON_B]);
    for (int b = 0; b < kPadButtons; ++b)
        input.setButton(InputSource::Controller, kPadNames[static_cast<std::size_t>(b)], held[b]);
}

// --- fingers ----------------------------------------------------------------------------------

Finger* InputSystem::liveFinger(std::int64_t id) {
    // The down check matters because a lifted finger keeps its id in the list until it is dropped.
    // Two quick taps in one frame can leave two entries with one id but different serials.
    for (Finger& f : fingers_)
        if (f.id == id && f.down) return &f;
    return nullptr;
}

void InputSystem::fingerDown(std::int64_t id, Vec2 position) {
    // A release that never came (the event was lost): end the old touch first.
    if (Finger* old = liveFinger(id)) fingerUp(id, old->position);
    int live = 0;
    for (const Finger& f : fingers_) live += f.down;
    // A refused touch gets no entry, so its later moves and release find no live finger and do
    // nothing.
    if (live >= kMaxFingers || fingers_.size() >= fingers_.capacity()) return;
    Finger& f = fingers_.emplace_back();
    f.serial = nextSerial_++;
    f.id = id;
    // Setting framePosition too gives the first delta a valid starting point.
    f.position = f.downPosition = f.framePosition = position;
    f.down = true;
    f.downSinceFrame = true;
}

void InputSystem::fingerMove(std::int64_t id, Vec2 position) {
    // Only the position changes here. The delta is worked out in updateFingers, so several moves
    // within a frame become one.
    if (Finger* f = liveFinger(id)) f->position = position;
}

// Marks the finger lifted but keeps the entry, so the next update can report it as ended. An
// unknown or already lifted id does nothing.
void InputSystem::fingerUp(std::int64_t id, Vec2 position) {
    if (Finger* f = liveFinger(id)) {
        f->position = position;
        f->down = false;
        f->upSinceFrame = true;
    }
}

// Matches the serial, since SDL ids can come back for a new touch. A finger's first frame has
// delta 0, so a claim made in that frame comes before its movement can turn the view. The claim
// lasts as long as the entry.
void InputSystem::claim(std::uint64_t serial) {
    for (Finger& f : fingers_)
        if (f.serial == serial) f.claimed = true;
}

void InputSystem::updateFingers(Input& input) {
    // Drops the fingers reported as ended by the previous update. It has to run before the flags
    // are renewed below, so that each ended finger is visible for one full frame.
    std::erase_if(fingers_, [](const Finger& f) { return f.ended; });
    Vec2 drag(0.f);
    bool pointer = false;
    for (Finger& f : fingers_) {
        f.began = f.downSinceFrame;
        f.ended = f.upSinceFrame;
        f.downSinceFrame = f.upSinceFrame = false;
        // Movement before the first update is left out: down at x 100 and moved to 130 gives 0,
        // and a later move to 150 gives 20. A finger lifted this frame still adds its last
        // movement.
        f.delta = f.began ? Vec2(0.f) : f.position - f.framePosition;
        f.framePosition = f.position;
        if (!f.claimed) drag += f.delta;
        // A touch that came and went between two frames is still one frame's press.
        pointer = pointer || f.down || f.began;
    }
    // Converts drawable pixels to look units. At a height of 1440 and the default sensitivity it
    // is 0.05 * 720 / 1440 = 0.025, so a 40 pixel drag gives 1. The max keeps a height of 0 from
    // dividing by 0.
    const float perPixel = lookSensitivity * kReferenceHeight / std::max(1.f, screenSize_.y);
    input.setAxis(InputSource::Pointer, "Mouse X", drag.x * perPixel);
    // Finger y grows downwards, so the sign is turned to make an upward drag positive.
    input.setAxis(InputSource::Pointer, "Mouse Y", -drag.y * perPixel);
    input.setAxis(InputSource::Pointer, "Mouse ScrollWheel", wheel_ * wheelStep);
    // Without this reset one notch would go on scrolling in the frames that follow.
    wheel_ = 0.f;
    input.setButton(InputSource::Pointer, "Pointer", pointer);
}

// --- scripts ------------------------------------------------------------------------------------

InputSystem::ScriptButton& InputSystem::scriptButton(std::string_view name) {
    for (ScriptButton& b : scriptButtons_)
        if (b.name == name) return b;
    // Entries stay in the list after release, so false keeps being written for them. The returned
    // reference holds only until another new name is added, as the vector may then grow.
    ScriptButton& b = scriptButtons_.emplace_back();
    b.name = std::string(name);
    return b;
}

// False for a name no script has used. "Pointer" has no entry here either, being kept as a finger.
bool InputSystem::scriptHeld(std::string_view name) const {
    for (const ScriptButton& b : scriptButtons_)
        if (b.name == name) return b.held;
    return false;
}

void InputSystem::setScriptAxis(std::string_view name, float value) {
    for (ScriptAxis& a : scriptAxes_)
        if (a.name == name) { a.value = value; return; }
    scriptAxes_.push_back(ScriptAxis{std::string(name), value});
}

void InputSystem::holdScriptButton(std::string_view name, bool held) {
    if (name == "Pointer") {
        // Cancels a pending release, so a hold that follows a press keeps the finger down.
        scriptPointerReleaseIn_ = 0;
        const bool down = liveFinger(kScript) != nullptr;
        if (held && !down) fingerDown(kScript, scriptPointerSet_ ? scriptPointer_ : screenSize_ * 0.5f);
        if (!held && down) fingerUp(kScript, liveFinger(kScript)->position);
        return;
    }
    ScriptButton& b = scriptButton(name);
    b.held = held;
    b.releaseIn = 0;
}

void InputSystem::pressScriptButton(std::string_view name) {
    // Counted in frames: held through the next frame's update, let go in the one after.
    if (name == "Pointer") {
        // With the script's finger already down a press does nothing, so it does not cut a hold
        // short.
        if (liveFinger(kScript)) return;
        fingerDown(kScript, scriptPointerSet_ ? scriptPointer_ : screenSize_ * 0.5f);
        scriptPointerReleaseIn_ = 2;
        return;
    }
    ScriptButton& b = scriptButton(name);
    b.held = true;
    // Also applies to a button that was on a plain hold: the press takes it over and lets it go
    // two updates later.
    b.releaseIn = 2;
}

void InputSystem::setScriptPointer(Vec2 position) {
    scriptPointer_ = position;
    scriptPointerSet_ = true;
    // Moves the finger too if it is down, which lets a script drag. Otherwise the position waits
    // for the next press or hold.
    fingerMove(kScript, position);
}

}  // namespace bp
