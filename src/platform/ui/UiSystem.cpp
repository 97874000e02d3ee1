#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Input.h"
#include "platform/core/Links.h"
#include "platform/core/ScriptValues.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/LookArea.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiPainter.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiText.h"
#include "platform/ui/VirtualButton.h"

// Sections: canvases | layout | hit testing | fingers | shortcuts and axes | focus | tap | drawing.

namespace bp {

namespace {

// Room for a menu-sized UI from the first frame, so early frames do not grow the lists.
constexpr std::size_t kNodesReserved = 512;
constexpr std::size_t kCapturesReserved = 2 * InputSystem::kMaxFingers;

bool hasCanvasAbove(const Object& o) {
    for (const Object* p = o.parent(); p; p = p->parent())
        if (p->getComponent<Canvas>()) return true;
    return false;
}

// The larger in size of what a source already says and `v`: two sticks writing the
// same axis behave like two devices of Input.
// The keys that move and press the focus.
struct FocusKeys {
    const char* name;
    Vec2 direction;  // screen pixels, y down
};
constexpr FocusKeys kFocusMoves[] = {
    {"Up", {0.f, -1.f}},      {"Down", {0.f, 1.f}},       {"Left", {-1.f, 0.f}},      {"Right", {1.f, 0.f}},
    {"Pad DpadUp", {0.f, -1.f}}, {"Pad DpadDown", {0.f, 1.f}}, {"Pad DpadLeft", {-1.f, 0.f}}, {"Pad DpadRight", {1.f, 0.f}},
};
constexpr const char* kFocusPresses[] = {"Return", "Keypad Enter", "Space", "Pad A"};
// The focus ring: a warm outline a little outside the button, in reference pixels.
constexpr Color kFocusColor{1.f, 0.84f, 0.25f, 1.f};
constexpr float kFocusMargin = 7.f;
constexpr float kFocusThickness = 5.f;
// The notice: light text on a dark, nearly opaque card, readable over any scene.
constexpr Color kNoticeBack{0.05f, 0.06f, 0.1f, 0.93f};
constexpr Color kNoticeText{1.f, 0.9f, 0.6f, 1.f};

// Distance between two spans on one axis; 0 when they overlap.
float gap(float aMin, float aMax, float bMin, float bMax) { return std::max({0.f, bMin - aMax, aMin - bMax}); }

void writeLargest(Input& input, InputSource source, const std::string& name, float v) {
    if (name.empty()) return;
    const float old = input.sourceAxis(source, name);
    input.setAxis(source, name, std::abs(v) > std::abs(old) ? v : old);
}

// A finger on a slider sets its value from where it is across the track.
void followFinger(UiSlider& s, const UiScreenRect& r, Vec2 position) {
    const float w = r.size().x;
    s.setFraction(w > 0.f ? std::clamp((position.x - r.min.x) / w, 0.f, 1.f) : 0.f);
}

// A finger on a stick, as an offset from its centre in stick radii, y up.
void followFinger(Joystick& j, const UiScreenRect& r, Vec2 position) {
    const float radius = std::max(1.f, std::min(r.size().x, r.size().y) * 0.5f);
    const Vec2 d = position - r.centre();
    j.drag(Vec2(d.x, -d.y) / radius);
}

}  // namespace

UiSystem::UiSystem() {
    nodes_.reserve(kNodesReserved);
    captures_.reserve(kCapturesReserved);
    shortcutHits_.reserve(16);
    canvases_.reserve(16);
    order_.reserve(16);
}

UiSystem::~UiSystem() {
    if (engine_) engine_->scriptValues().remove("ui.notice");
}

// --- canvases -------------------------------------------------------------------------------

void UiSystem::addCanvas(Canvas& canvas) {
    for (const Ref<Canvas>& c : canvases_)
        if (c.get() == &canvas) return;
    canvases_.emplace_back(&canvas);
    stale_ = true;
}

void UiSystem::removeCanvas(Canvas& canvas) {
    std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return !c || c.get() == &canvas; });
    stale_ = true;
}

void UiSystem::sceneUnloading(Engine& engine) {
    releaseAll();
    nodes_.clear();
    order_.clear();
    canvases_.clear();
    modal_ = -1;
    engine.input().setCaptured(false);
}

void UiSystem::sceneLoaded(Engine& engine, const nlohmann::json&) {
    engine.scene().forEachObject([this](Object& o) {
        if (auto* c = o.getComponent<Canvas>(); c && c->isActiveAndEnabled()) addCanvas(*c);
    });
}

void UiSystem::releaseAll() {
    for (Capture& c : captures_) letGo(c);
    captures_.clear();
}

// --- layout ---------------------------------------------------------------------------------

void UiSystem::layout(Engine& engine) {
    stale_ = false;
    nodes_.clear();
    order_.clear();
    modal_ = -1;
    for (const Ref<Canvas>& c : canvases_) {
        Canvas* canvas = c.get();
        // A canvas inside another is laid out with the outer one.
        if (canvas && canvas->isActiveAndEnabled() && !hasCanvasAbove(canvas->object())) order_.push_back(canvas);
    }
    // Insertion sort: stable (equal orders keep the order they came in) and allocation free.
    for (std::size_t i = 1; i < order_.size(); ++i)
        for (std::size_t j = i; j > 0 && order_[j - 1]->sortOrder > order_[j]->sortOrder; --j)
            std::swap(order_[j - 1], order_[j]);

    const Vec2 screen = engine.screenSize();
    for (Canvas* canvas : order_) {
        const float unit = canvas->scaleFor(screen);
        UiBox root;
        root.max = screen / unit;
        visit(canvas->object(), -1, root, Vec2(1.f), unit, screen.y);
    }
}

void UiSystem::relayoutIfStale(Engine& engine) {
    if (stale_) layout(engine);
}

void UiSystem::visit(Object& object, int parent, const UiBox& parentBox, Vec2 parentScale, float unitPx,
                     float screenHeight) {
    if (!object.activeInHierarchy()) return;
    Node n;
    n.object = &object;
    n.parent = parent;
    n.unitPx = unitPx;
    n.scale = parentScale;
    n.box = parentBox;
    const UiRect* rect = nullptr;
    for (const auto& comp : object.components()) {
        auto* e = dynamic_cast<UiElement*>(comp.get());
        if (!e) continue;
        switch (e->uiKind()) {
            case UiKind::Rect:
                rect = static_cast<const UiRect*>(e);
                n.modal = rect->modal && rect->isActiveAndEnabled();
                n.backdrop = rect->backdropColor;
                break;
            case UiKind::Image:
                if (e->isActiveAndEnabled() && !n.image) n.image = static_cast<UiImage*>(e);
                break;
            case UiKind::Text:
                if (e->isActiveAndEnabled() && !n.text) n.text = static_cast<UiText*>(e);
                break;
            case UiKind::Canvas:
                break;
            default:
                if (e->isActiveAndEnabled() && !n.interactive) n.interactive = e;
                break;
        }
    }
    // The canvas itself is the screen, whatever rectangle it carries.
    if (rect && parent >= 0) n.box = rect->place(parentBox, parentScale, n.scale);
    n.screen.min = Vec2(n.box.min.x * unitPx, screenHeight - n.box.max.y * unitPx);
    n.screen.max = Vec2(n.box.max.x * unitPx, screenHeight - n.box.min.y * unitPx);
    if (n.screen.max.x < n.screen.min.x) std::swap(n.screen.min.x, n.screen.max.x);
    if (n.screen.max.y < n.screen.min.y) std::swap(n.screen.min.y, n.screen.max.y);

    const int index = static_cast<int>(nodes_.size());
    // A modal panel is a wall: a finger on it never reaches a button it sits inside.
    n.handler = n.interactive ? index
                : (parent >= 0 && !n.modal) ? nodes_[static_cast<std::size_t>(parent)].handler
                                            : -1;
    n.catchesFingers = n.interactive || n.modal || (n.image && n.image->raycastTarget) || (n.text && n.text->raycastTarget);
    if (n.modal) modal_ = index;
    if (auto* s = dynamic_cast<UiSlider*>(n.interactive)) s->keepInRange();
    nodes_.push_back(n);

    const UiBox box = n.box;
    const Vec2 scale = n.scale;
    for (const auto& child : object.children()) visit(*child, index, box, scale, unitPx, screenHeight);
}

// --- hit testing ----------------------------------------------------------------------------

int UiSystem::hitTest(Vec2 point) const {
    // Nodes are in drawing order, so the last one under the point is on top. Below
    // the topmost modal panel nothing is reached: the panel takes the finger itself,
    // wherever on the screen it lands.
    for (int i = static_cast<int>(nodes_.size()) - 1; i > modal_; --i) {
        const Node& n = nodes_[static_cast<std::size_t>(i)];
        if (n.catchesFingers && n.screen.contains(point)) return i;
    }
    return modal_;
}

Object* UiSystem::modalPanel() const { return modal_ < 0 ? nullptr : nodes_[static_cast<std::size_t>(modal_)].object; }

int UiSystem::handlerAt(Vec2 point) const {
    const int hit = hitTest(point);
    return hit < 0 ? -1 : nodes_[static_cast<std::size_t>(hit)].handler;
}

int UiSystem::nodeOf(const Component* c) const {
    if (!c) return -1;
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].interactive == c) return static_cast<int>(i);
    return -1;
}

Object* UiSystem::elementAt(Engine& engine, Vec2 point) {
    layout(engine);
    const int hit = hitTest(point);
    return hit < 0 ? nullptr : nodes_[static_cast<std::size_t>(hit)].object;
}

bool UiSystem::screenRect(Engine& engine, const Object& object, UiScreenRect& out) {
    layout(engine);
    for (const Node& n : nodes_)
        if (n.object == &object) {
            out = n.screen;
            return true;
        }
    return false;
}

bool UiSystem::drawnRect(Engine& engine, const Object& object, UiScreenRect& out) {
    if (!screenRect(engine, object, out)) return false;
    for (const Node& n : nodes_) {
        if (n.object != &object || !n.text) continue;
        const UiText& t = *n.text;
        Vec2 a, b;
        if (!t.text.empty() && UiPainter::measure(t.text, n.screen.min, n.screen.max, t.fontSize * n.unitPx * n.scale.y,
                                                  t.alignment, t.verticalAlignment, t.wrap, t.lineSpacing, a, b)) {
            out.min = a;
            out.max = b;
        }
        break;
    }
    return true;
}

float UiSystem::coveredArea(const UiScreenRect& r) const {
    float area = 0.f;
    // What lies beneath a modal panel is dimmed and out of reach: only the panel counts.
    for (std::size_t i = static_cast<std::size_t>(std::max(modal_, 0)); i < nodes_.size(); ++i) {
        const Node& n = nodes_[i];
        const bool control = n.interactive && n.interactive->uiKind() != UiKind::LookArea;
        const bool words = n.text && !n.text->text.empty();
        if (!control && !words) continue;
        const Vec2 lo = glm::max(r.min, n.screen.min), hi = glm::min(r.max, n.screen.max);
        if (hi.x <= lo.x || hi.y <= lo.y) continue;
        area += (hi.x - lo.x) * (hi.y - lo.y) * (control ? 4.f : 1.f);
    }
    return area;
}

// --- fingers --------------------------------------------------------------------------------

void UiSystem::beginFrame(Engine& engine) {
    if (!inputLooked_) {
        input_ = engine.system<InputSystem>();
        inputLooked_ = true;
    }
    updateNotice(engine);
    layout(engine);
    const bool modalAtStart = modal_ >= 0;
    const bool blocked = blocker_ && blocker_();
    if (input_ && blocked) {
        input_->update(engine);
        // The cover owns every finger: none turns the camera, none keeps a stick.
        for (const Finger& f : input_->fingers()) input_->claim(f.serial);
        releaseAll();
    } else if (input_) {
        input_->update(engine);
        for (const Finger& f : input_->fingers()) {
            Capture* capture = nullptr;
            for (Capture& c : captures_)
                if (c.serial == f.serial) capture = &c;
            if (f.began && !capture) {
                relayoutIfStale(engine);
                fingerLands(*input_, f.serial, f.downPosition);
                for (Capture& c : captures_)
                    if (c.serial == f.serial) capture = &c;
                // A finger that went down and moved before the frame drags from where it landed.
                if (capture && f.position != f.downPosition) fingerMoves(engine, *capture, f.position, f.position - f.downPosition);
            } else if (capture && !f.began) {
                fingerMoves(engine, *capture, f.position, f.delta);
            }
            if (capture && f.ended) {
                fingerLifts(engine, *capture, f.position);
                capture->serial = 0;  // swept below
            }
        }
        // Fingers the input system no longer has (a lost focus, a reset) let go too.
        for (Capture& c : captures_) {
            bool alive = false;
            for (const Finger& f : input_->fingers()) alive = alive || (f.serial == c.serial && c.serial != 0);
            if (!alive && c.serial != 0) {
                letGo(c);
                c.serial = 0;
            }
        }
        std::erase_if(captures_, [](const Capture& c) { return c.serial == 0; });
    }
    relayoutIfStale(engine);
    if (!blocked) runShortcuts(engine);
    writeAxes(engine);
    echoDevices(engine, blocked);
    // After the shortcuts: an Escape that opened a panel takes the input at once. The
    // frame that closed one keeps it still, so the key that closed it (the pad's B is
    // also FLY) is taken as an edge here and never acts in the game. An advertisement
    // over the screen takes it the same way: the game beneath reads nothing.
    engine.input().setCaptured(blocked || blockedAtStart_ || modal_ >= 0 || modalAtStart);
    blockedAtStart_ = blocked;
}

// --- focus -----------------------------------------------------------------------------------

bool UiSystem::focusable(int i) const {
    const Node& n = nodes_[static_cast<std::size_t>(i)];
    if (!n.interactive || n.interactive->uiKind() != UiKind::Button) return false;
    const auto* b = static_cast<const UiButton*>(n.interactive);
    return b->navigation && b->canClick() && handlerAt(n.screen.centre()) == i;
}

int UiSystem::focusedNode() const {
    const int i = nodeOf(focus_.get());
    return i >= 0 && focusable(i) ? i : -1;
}

Object* UiSystem::focused() const {
    if (!focusShown_) return nullptr;
    const int i = focusedNode();
    return i < 0 ? nullptr : nodes_[static_cast<std::size_t>(i)].object;
}

int UiSystem::firstFocusNode() const {
    int best = -1;
    for (int i = 0; i < static_cast<int>(nodes_.size()); ++i) {
        if (!focusable(i)) continue;
        const Node& n = nodes_[static_cast<std::size_t>(i)];
        if (static_cast<const UiButton*>(n.interactive)->firstFocus) return i;
        if (best < 0) {
            best = i;
            continue;
        }
        // Reading order: the higher row first, then the one further left.
        const Vec2 c = n.screen.centre(), b = nodes_[static_cast<std::size_t>(best)].screen.centre();
        if (c.y < b.y - 1.f || (std::abs(c.y - b.y) <= 1.f && c.x < b.x)) best = i;
    }
    return best;
}

int UiSystem::neighbour(int from, Vec2 dir) const {
    const UiScreenRect& a = nodes_[static_cast<std::size_t>(from)].screen;
    const Vec2 ac = a.centre();
    // The best within a quarter turn of the key's direction or in the same row or
    // column; failing that, the best anywhere that way, so no button is out of reach.
    int best = -1, wide = -1;
    float bestScore = 0.f, wideScore = 0.f;
    for (int i = 0; i < static_cast<int>(nodes_.size()); ++i) {
        if (i == from || !focusable(i)) continue;
        const UiScreenRect& b = nodes_[static_cast<std::size_t>(i)].screen;
        const Vec2 d = b.centre() - ac;
        const float along = glm::dot(d, dir);
        if (along <= 1.f) continue;
        const float offset = std::abs(dir.x != 0.f ? d.y : d.x);
        // Sideways distance counts from the edges, so a button in the same row or
        // column is preferred to a nearer one off it.
        const float across = dir.x != 0.f ? gap(a.min.y, a.max.y, b.min.y, b.max.y) : gap(a.min.x, a.max.x, b.min.x, b.max.x);
        const float score = along + 3.f * across;
        if (wide < 0 || score < wideScore) {
            wide = i;
            wideScore = score;
        }
        if (across > 0.f && offset > along) continue;
        if (best < 0 || score < bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best >= 0 ? best : wide;
}

UiButton* UiSystem::navigate(Engine& engine) {
    const Input& input = engine.input();
    if (input_)
        for (const Finger& f : input_->fingers())
            if (f.began) focusShown_ = false;
    Vec2 dir(0.f);
    for (const FocusKeys& k : kFocusMoves)
        if (input.arrivingPress(k.name)) dir = k.direction;
    bool press = false;
    for (const char* k : kFocusPresses) press = press || input.arrivingPress(k);

    int current = focusedNode();
    if (focusShown_ && current < 0) {
        // What had the focus went away. A panel that closed hands it back to the
        // button that had it before the panel came; otherwise the screen's first
        // button takes it, and the lost one is remembered for when it is back.
        UiButton* lost = focus_.get();
        const int back = nodeOf(resume_.get());
        current = back >= 0 && focusable(back) ? back : firstFocusNode();
        resume_ = lost;
        focus_ = current >= 0 ? static_cast<UiButton*>(nodes_[static_cast<std::size_t>(current)].interactive) : nullptr;
    }
    if (dir == Vec2(0.f) && !press) return nullptr;
    if (!focusShown_ || current < 0) {
        // The first key shows where the focus is and does nothing else.
        focusShown_ = true;
        current = firstFocusNode();
        focus_ = current >= 0 ? static_cast<UiButton*>(nodes_[static_cast<std::size_t>(current)].interactive) : nullptr;
        return nullptr;
    }
    if (press) return focus_.get();
    if (const int next = neighbour(current, dir); next >= 0)
        focus_ = static_cast<UiButton*>(nodes_[static_cast<std::size_t>(next)].interactive);
    return nullptr;
}

void UiSystem::fingerLands(InputSystem& input, std::uint64_t serial, Vec2 position) {
    const int hit = hitTest(position);
    if (hit < 0) return;  // the 3D view's: a drag there turns the camera
    input.claim(serial);
    const int h = nodes_[static_cast<std::size_t>(hit)].handler;
    if (h < 0) return;  // a panel's background swallows it
    const Node& node = nodes_[static_cast<std::size_t>(h)];
    UiElement* e = node.interactive;
    if (captures_.size() >= captures_.capacity()) return;
    captures_.push_back(Capture{serial, Ref<UiElement>(e)});
    switch (e->uiKind()) {
        case UiKind::Button: {
            auto* b = static_cast<UiButton*>(e);
            b->setPressed(b->canClick());
            break;
        }
        case UiKind::Slider: {
            auto* s = static_cast<UiSlider*>(e);
            if (s->interactable) {
                followFinger(*s, node.screen, position);
                stale_ = true;
            }
            break;
        }
        case UiKind::Joystick: {
            auto* j = static_cast<Joystick*>(e);
            j->press();
            followFinger(*j, node.screen, position);
            stale_ = true;
            break;
        }
        case UiKind::LookArea:
            static_cast<LookArea*>(e)->press();
            break;
        case UiKind::VirtualButton:
            static_cast<VirtualButton*>(e)->press();
            stale_ = true;
            break;
        default:
            break;
    }
}

void UiSystem::fingerMoves(Engine& engine, Capture& capture, Vec2 position, Vec2 delta) {
    UiElement* e = capture.target.get();
    if (!e) return;
    relayoutIfStale(engine);
    const int idx = nodeOf(e);
    if (idx < 0) return;  // hidden under the finger; it let go when it was disabled
    const Node& node = nodes_[static_cast<std::size_t>(idx)];
    switch (e->uiKind()) {
        case UiKind::Button: {
            // Sliding off a button and back on shows whether lifting now would click.
            auto* b = static_cast<UiButton*>(e);
            b->setPressed(b->canClick() && handlerAt(position) == idx);
            break;
        }
        case UiKind::Slider: {
            auto* s = static_cast<UiSlider*>(e);
            if (s->interactable) {
                followFinger(*s, node.screen, position);
                stale_ = true;
            }
            break;
        }
        case UiKind::Joystick:
            followFinger(*static_cast<Joystick*>(e), node.screen, position);
            break;
        case UiKind::LookArea: {
            const float unit = node.unitPx > 0.f ? node.unitPx : 1.f;
            static_cast<LookArea*>(e)->addDrag(Vec2(delta.x, -delta.y) / unit);
            break;
        }
        default:
            break;
    }
}

void UiSystem::fingerLifts(Engine& engine, Capture& capture, Vec2 position) {
    UiElement* e = capture.target.get();
    if (!e) return;
    if (e->uiKind() == UiKind::Button) {
        auto* b = static_cast<UiButton*>(e);
        b->setPressed(false);
        relayoutIfStale(engine);
        // Only the topmost element under the finger gets the click: a panel that came
        // up over the button while the finger was down takes it.
        const int idx = nodeOf(b);
        if (idx >= 0 && b->canClick() && handlerAt(position) == idx) {
            b->click();
            stale_ = true;
        }
        return;
    }
    letGo(capture);
    stale_ = true;
}

void UiSystem::letGo(Capture& capture) {
    UiElement* e = capture.target.get();
    if (!e) return;
    switch (e->uiKind()) {
        case UiKind::Button:
            static_cast<UiButton*>(e)->setPressed(false);
            break;
        case UiKind::Joystick:
            static_cast<Joystick*>(e)->release();
            break;
        case UiKind::LookArea:
            static_cast<LookArea*>(e)->release();
            break;
        case UiKind::VirtualButton:
            static_cast<VirtualButton*>(e)->release();
            break;
        default:
            break;
    }
}

// --- shortcuts and axes ---------------------------------------------------------------------

void UiSystem::runShortcuts(Engine& engine) {
    Input& input = engine.input();
    // Gathered against one layout before any click runs: a click that opens a panel
    // whose own button has the same key must not close it again in the same frame.
    shortcutHits_.clear();
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const Node& n = nodes_[i];
        if (n.interactive && n.interactive->uiKind() == UiKind::VirtualButton) {
            auto* v = static_cast<VirtualButton*>(n.interactive);
            if (!v->onDown.empty() && !v->held() && input.arrivingPress(v->buttonName) &&
                !input.sourceHeld(InputSource::Touch, v->buttonName) && handlerAt(n.screen.centre()) == static_cast<int>(i) &&
                shortcutHits_.size() < shortcutHits_.capacity())
                shortcutHits_.emplace_back(v);
            continue;
        }
        if (!n.interactive || n.interactive->uiKind() != UiKind::Button) continue;
        auto* b = static_cast<UiButton*>(n.interactive);
        if (b->key.empty() && b->moreKeys.empty() && b->controllerButton.empty()) continue;
        bool keyed = false;
        b->forEachKey([&](std::string_view k) { keyed = keyed || input.arrivingPress(k); });
        const std::string_view pad = b->controllerInputName();
        const bool padded = !pad.empty() && input.arrivingPress(pad);
        if (!keyed && !padded) continue;
        if (!b->canClick() || handlerAt(n.screen.centre()) != static_cast<int>(i)) continue;
        if (shortcutHits_.size() < shortcutHits_.capacity()) shortcutHits_.emplace_back(b);
    }
    if (UiButton* pressed = navigate(engine)) {
        bool listed = false;
        for (const Ref<UiElement>& e : shortcutHits_) listed = listed || e.get() == pressed;
        if (!listed && shortcutHits_.size() < shortcutHits_.capacity()) shortcutHits_.emplace_back(pressed);
    }
    for (const Ref<UiElement>& e : shortcutHits_) {
        if (!e) continue;
        if (e->uiKind() == UiKind::VirtualButton) {
            static_cast<VirtualButton*>(e.get())->pressedByShortcut();
            stale_ = true;
        } else if (auto* b = static_cast<UiButton*>(e.get()); b->canClick()) {
            // The button takes the press: a back key that closed a panel must not
            // also reach the scene beneath it (the main menu's exit prompt).
            b->forEachKey([&](std::string_view k) {
                if (input.arrivingPress(k)) input.consume(k);
            });
            if (const std::string_view pad = b->controllerInputName(); !pad.empty() && input.arrivingPress(pad))
                input.consume(pad);
            b->click();
            stale_ = true;
        }
    }
    shortcutHits_.clear();
    relayoutIfStale(engine);
}

void UiSystem::writeAxes(Engine& engine) {
    Input& input = engine.input();
    input.clearSource(InputSource::Touch);
    for (const Node& n : nodes_) {
        if (!n.interactive) continue;
        switch (n.interactive->uiKind()) {
            case UiKind::Joystick: {
                auto* j = static_cast<Joystick*>(n.interactive);
                writeLargest(input, InputSource::Touch, j->horizontalAxis, j->value().x);
                writeLargest(input, InputSource::Touch, j->verticalAxis, j->value().y);
                break;
            }
            case UiKind::LookArea: {
                auto* l = static_cast<LookArea*>(n.interactive);
                const Vec2 axes = l->takeFrameAxes();
                writeLargest(input, InputSource::Touch, l->xAxis, axes.x);
                writeLargest(input, InputSource::Touch, l->yAxis, axes.y);
                break;
            }
            case UiKind::VirtualButton: {
                auto* v = static_cast<VirtualButton*>(n.interactive);
                const bool held = v->takeFrameHeld();
                if (!v->buttonName.empty())
                    input.setButton(InputSource::Touch, v->buttonName,
                                    held || input.sourceHeld(InputSource::Touch, v->buttonName));
                break;
            }
            default:
                break;
        }
    }
}

namespace {

// Held on a device other than the on-screen controls themselves.
bool heldOffScreen(const Input& input, std::string_view name) {
    return !name.empty() && (input.sourceHeld(InputSource::Keyboard, name) || input.sourceHeld(InputSource::Controller, name) ||
                             input.sourceHeld(InputSource::Script, name));
}

float axisOffScreen(const Input& input, const std::string& name) {
    if (name.empty()) return 0.f;
    float v = 0.f;
    for (InputSource s : {InputSource::Keyboard, InputSource::Controller, InputSource::Script}) {
        const float a = input.sourceAxis(s, name);
        if (std::abs(a) > std::abs(v)) v = a;
    }
    return std::clamp(v, -1.f, 1.f);
}

}  // namespace

void UiSystem::echoDevices(Engine& engine, bool blocked) {
    const Input& input = engine.input();
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const Node& n = nodes_[i];
        if (!n.interactive) continue;
        // Cheap tests first: the hit test runs only for what a device holds.
        auto reachable = [&] { return !blocked && handlerAt(n.screen.centre()) == static_cast<int>(i); };
        switch (n.interactive->uiKind()) {
            case UiKind::Button: {
                auto* b = static_cast<UiButton*>(n.interactive);
                bool held = heldOffScreen(input, b->controllerInputName());
                b->forEachKey([&](std::string_view k) { held = held || heldOffScreen(input, k); });
                b->setLit(held && b->canClick() && reachable());
                break;
            }
            case UiKind::VirtualButton: {
                auto* v = static_cast<VirtualButton*>(n.interactive);
                v->setLit(heldOffScreen(input, v->buttonName) && reachable());
                break;
            }
            case UiKind::Joystick: {
                auto* j = static_cast<Joystick*>(n.interactive);
                Vec2 axes(axisOffScreen(input, j->horizontalAxis), axisOffScreen(input, j->verticalAxis));
                // Diagonal keys push both axes to 1; the knob stays on the stick's rim.
                if (const float m = glm::length(axes); m > 1.f) axes /= m;
                j->setEcho(axes != Vec2(0.f) && reachable() ? axes : Vec2(0.f));
                break;
            }
            default:
                break;
        }
    }
}

// --- tap ------------------------------------------------------------------------------------

UiElement* UiSystem::tappable(Object& object, Vec2& centre, std::string& error) {
    // A virtual button is tapped too: pressed and let go at once, which the input
    // still sees as one frame's press.
    auto* b = object.getComponent<UiButton>();
    auto* v = b ? nullptr : object.getComponent<VirtualButton>();
    UiElement* element = b ? static_cast<UiElement*>(b) : v;
    if (!element) {
        error = "\"" + object.name() + "\" has no UiButton or VirtualButton";
        return nullptr;
    }
    if (!object.activeInHierarchy()) {
        error = "\"" + object.name() + "\" is not active in the hierarchy";
        return nullptr;
    }
    if (!element->enabled()) {
        error = "the " + std::string(b ? "UiButton" : "VirtualButton") + " of \"" + object.name() + "\" is disabled";
        return nullptr;
    }
    if (b && !b->interactable) {
        error = "\"" + object.name() + "\" is not interactable";
        return nullptr;
    }
    Engine& engine = object.scene().engine();
    layout(engine);
    const int idx = nodeOf(element);
    if (idx < 0) {
        error = "\"" + object.name() + "\" is not on an active canvas";
        return nullptr;
    }
    centre = nodes_[static_cast<std::size_t>(idx)].screen.centre();
    const Vec2 screen = engine.screenSize();
    if (centre.x < 0.f || centre.y < 0.f || centre.x > screen.x || centre.y > screen.y) {
        error = "\"" + object.name() + "\" is off the screen";
        return nullptr;
    }
    const int hit = hitTest(centre);
    if (hit < 0 || nodes_[static_cast<std::size_t>(hit)].handler != idx) {
        error = "\"" + object.name() + "\" is under \"" +
                (hit < 0 ? std::string("nothing") : nodes_[static_cast<std::size_t>(hit)].object->name()) + "\"";
        return nullptr;
    }
    return element;
}

bool UiSystem::tapPoint(Object& button, Vec2& point, std::string& error) { return tappable(button, point, error) != nullptr; }

bool UiSystem::tap(Object& object, std::string& error) {
    Vec2 centre(0.f);
    UiElement* element = tappable(object, centre, error);
    if (!element) return false;
    if (auto* b = object.getComponent<UiButton>(); b == element) {
        b->click();
    } else {
        auto* v = static_cast<VirtualButton*>(element);
        v->press();
        v->release();
    }
    stale_ = true;
    return true;
}

// --- notices --------------------------------------------------------------------------------

void UiSystem::showNotice(std::string text, double seconds) {
    notice_ = std::move(text);
    // Timed from the next frame's clock: the first frame sees the clock the notice
    // went up at.
    noticeUntilSec_ = engine_ ? engine_->clock().unscaledNow + seconds : seconds;
}

void UiSystem::updateNotice(Engine& engine) {
    if (!engine_) {
        engine_ = &engine;
        engine.scriptValues().add("ui.notice", [this](std::string_view, Value& out, std::string&) {
            out = notice_.empty() ? Value() : Value(notice_);
            return true;
        });
    }
    const Links& links = engine.links();
    if (links.failures() != linkFailuresSeen_) {
        linkFailuresSeen_ = links.failures();
        showNotice("Could not open the link in a browser:\n" + links.lastFailure().url);
    }
    if (!notice_.empty() && engine.clock().unscaledNow >= noticeUntilSec_) notice_.clear();
}

void UiSystem::drawNotice(UiPainter& painter, Vec2 screen) const {
    if (notice_.empty()) return;
    // Sized as a canvas that keeps a 1280 x 720 layout whole on this screen.
    const float u = std::min(screen.x / 1280.f, screen.y / 720.f);
    // Near the bottom, clear of a banner there.
    const Vec2 size(std::min(screen.x - 24.f * u, 980.f * u), 100.f * u);
    const Vec2 min((screen.x - size.x) * 0.5f, screen.y - size.y - 76.f * u);
    painter.sprite(UiSprite::Rounded, min, min + size, kNoticeBack, 0.f, 18.f * u, 0.f);
    painter.text(notice_, min + Vec2(20.f * u, 0.f), min + size - Vec2(20.f * u, 0.f), 28.f * u, kNoticeText,
                 TextAlign::Center, TextVAlign::Middle, true, 1.15f);
}

// --- drawing --------------------------------------------------------------------------------

void UiSystem::render(Engine& engine) { drawCanvases(engine); }

void UiSystem::drawCanvases(Engine& engine) {
    // A full-screen advertisement hides every canvas.
    if (blocker_ && blocker_()) return;
    UiPainter painter;
    if (!painter.begin(engine.screenSize())) return;
    // Texts and visibility changed during the frame's updates; draw what stands now.
    layout(engine);
    const Vec2 screen = engine.screenSize();
    for (const Node& n : nodes_) {
        // What lies beneath a modal panel is dimmed, a panel behind it too.
        if (n.modal) painter.sprite(UiSprite::Rect, Vec2(0.f), screen, n.backdrop, 0.f, 0.f, 0.f);
        drawNode(painter, n);
    }
    if (focusShown_)
        if (const int i = focusedNode(); i >= 0) {
            const Node& n = nodes_[static_cast<std::size_t>(i)];
            const float px = n.unitPx * n.scale.y;
            const float corner = n.image ? n.image->cornerRadius : 0.f;
            const Vec2 m(kFocusMargin * px);
            painter.outline(n.screen.min - m, n.screen.max + m, kFocusColor, kFocusThickness * px, (corner + kFocusMargin) * px);
        }
    drawNotice(painter, screen);
}

void UiSystem::drawNode(UiPainter& painter, const Node& node) const {
    const float px = node.unitPx * node.scale.y;
    if (node.image) {
        Color tint(1.f);
        if (node.interactive && node.interactive->uiKind() == UiKind::Button)
            tint = static_cast<const UiButton*>(node.interactive)->tint();
        else if (node.interactive && node.interactive->uiKind() == UiKind::VirtualButton)
            tint = static_cast<const VirtualButton*>(node.interactive)->tint();
        const UiImage& im = *node.image;
        painter.sprite(im.sprite, node.screen.min, node.screen.max, im.color * tint, im.lineWidth * px,
                       im.cornerRadius * px, im.angle, im.fillAmount);
    }
    if (node.interactive && node.interactive->uiKind() == UiKind::Slider) {
        const auto& s = *static_cast<const UiSlider*>(node.interactive);
        const Vec2 lo = node.screen.min, hi = node.screen.max;
        const float h = hi.y - lo.y;
        const float midY = (lo.y + hi.y) * 0.5f;
        // A bar without a knob fills the element's height; a slider's track is thin
        // beside its knob.
        const float barHalf = h * (s.showHandle ? 0.15f : 0.5f);
        const float x = lo.x + (hi.x - lo.x) * s.fraction();
        painter.sprite(UiSprite::Rounded, {lo.x, midY - barHalf}, {hi.x, midY + barHalf}, s.trackColor, 0.f, barHalf, 0.f);
        if (x > lo.x) painter.sprite(UiSprite::Rounded, {lo.x, midY - barHalf}, {x, midY + barHalf}, s.fillColor, 0.f, barHalf, 0.f);
        if (s.showHandle)
            painter.sprite(UiSprite::Circle, {x - h * 0.5f, lo.y}, {x + h * 0.5f, hi.y}, s.handleColor, 0.f, 0.f, 0.f);
    }
    if (node.interactive && node.interactive->uiKind() == UiKind::Joystick) {
        const auto& j = *static_cast<const Joystick*>(node.interactive);
        const Vec2 c = node.screen.centre();
        const float r = std::min(node.screen.size().x, node.screen.size().y) * 0.5f;
        painter.sprite(UiSprite::JoystickBase, c - Vec2(r), c + Vec2(r), j.baseColor, std::max(2.f, r * 0.06f), 0.f, 0.f);
        const float travel = r * (j.handleRange > 0.f ? j.handleRange : 1.f);
        const Vec2 k = c + Vec2(j.knob().x, -j.knob().y) * travel;
        const float kr = r * std::clamp(j.knobSize, 0.05f, 1.f);
        painter.sprite(UiSprite::JoystickKnob, k - Vec2(kr), k + Vec2(kr), j.knobColor, 0.f, 0.f, 0.f);
    }
    if (node.text) {
        const UiText& t = *node.text;
        if (t.shadowColor.a > 0.f) {
            const Vec2 d(t.shadowOffset.x * px, -t.shadowOffset.y * px);
            painter.text(t.text, node.screen.min + d, node.screen.max + d, t.fontSize * px, t.shadowColor, t.alignment,
                         t.verticalAlignment, t.wrap, t.lineSpacing);
        }
        painter.text(t.text, node.screen.min, node.screen.max, t.fontSize * px, t.color, t.alignment, t.verticalAlignment,
                     t.wrap, t.lineSpacing);
    }
}

}  // namespace bp
