// An engine with the input and UI systems as the app installs them, a recorder
// component that bindings can call, and helpers that build a UI in code.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTypes.h"

namespace bp::test {

// Writes down every operation a binding calls on it, with the argument.
class Recorder : public Component {
public:
    std::vector<std::string> calls;
    Ref<Object> panel;
    void showPanel() {
        calls.push_back("showPanel");
        if (panel) panel->setActive(true);
    }
    void hit() { calls.push_back("hit"); }
    void level(int n) { calls.push_back("level " + std::to_string(n)); }
    void volume(float v) { calls.push_back("volume " + std::to_string(v)); }
    void toggle(bool b) { calls.push_back(std::string("toggle ") + (b ? "true" : "false")); }
    void say(std::string s) { calls.push_back("say " + s); }

    static void reflect(Registry& r) {
        r.add<Recorder>("Recorder")
            .field("panel", &Recorder::panel)
            .op("showPanel", &Recorder::showPanel)
            .op("hit", &Recorder::hit)
            .op("level", &Recorder::level)
            .op("volume", &Recorder::volume)
            .op("toggle", &Recorder::toggle)
            .op("say", &Recorder::say);
    }
};

struct UiFixture {
    static constexpr float kDt = 1.f / 60.f;

    Registry registry;
    std::unique_ptr<Engine> engine;
    InputSystem* input = nullptr;
    UiSystem* ui = nullptr;

    UiFixture() {
        registerUiTypes(registry);
        Recorder::reflect(registry);
        EngineOptions o;
        o.assetDir = std::string(BP_TEST_DATA) + "/ui";
        engine = std::make_unique<Engine>(registry, o);
        auto in = std::make_unique<InputSystem>();
        input = in.get();
        engine->addSystem(std::move(in));
        auto u = std::make_unique<UiSystem>();
        ui = u.get();
        engine->addSystem(std::move(u));
    }

    Scene& scene() { return engine->scene(); }
    Input& in() { return engine->input(); }
    void frame() { engine->runFrame(kDt); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    Object& canvas(const std::string& name = "Canvas", int sortOrder = 0, float match = 1.f) {
        Object& o = scene().createObject(name);
        auto& c = o.addComponent<Canvas>();
        c.sortOrder = sortOrder;
        c.matchWidthOrHeight = match;
        return o;
    }
    // A rectangle under `parent`: anchors, pivot offset and size in reference pixels (y up).
    Object& rect(Object& parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax, Vec2 position, Vec2 size,
                 Vec2 pivot = Vec2(0.5f)) {
        Object& o = scene().createObject(name, &parent);
        auto& r = o.addComponent<UiRect>();
        r.anchorMin = anchorMin;
        r.anchorMax = anchorMax;
        r.anchoredPosition = position;
        r.size = size;
        r.pivot = pivot;
        return o;
    }
    // A fixed-size element centred at `centre` reference pixels of a 1280 x 720 canvas.
    Object& box(Object& parent, const std::string& name, Vec2 centre, Vec2 size) {
        return rect(parent, name, Vec2(0.f), Vec2(0.f), centre, size);
    }
    UiButton& button(Object& parent, const std::string& name, Vec2 centre, Vec2 size, Recorder& to,
                     const std::string& operation, Value arg = {}) {
        Object& o = box(parent, name, centre, size);
        o.addComponent<UiImage>();
        auto& b = o.addComponent<UiButton>();
        b.onClick.push_back(Binding{Ref<Object>(&to.object()), "", operation, std::move(arg)});
        return b;
    }
    Recorder& recorder() {
        Object& o = scene().createObject("Recorder");
        return o.addComponent<Recorder>();
    }

    // Reference pixels (y up) of a 1280 x 720 canvas to screen pixels (y down) at 1280 x 720.
    static Vec2 screenAt(Vec2 reference) { return Vec2(reference.x, 720.f - reference.y); }

    // A finger down in one frame and up in the next, as a quick tap is.
    void tapAt(Vec2 screen, std::int64_t id = 1) {
        input->fingerDown(id, screen);
        frame();
        input->fingerUp(id, screen);
        frame();
    }
};

}  // namespace bp::test
