// A component that writes down every callback it gets, for the engine tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Binding.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"

namespace bp::test {
// Probe logs its lifecycle hooks and some of its operations as "label:what" lines into a Journal
// reached through one static pointer, and tests then look up those lines by text, position or
// count. EngineFixture registers the component types, points the probes at its journal and builds
// the engine over that registry, in that order. A test adds probes to the scene, drives time with
// frames and reads the journal. Teardown destroys the engine first, while the journal still takes
// lines.
enum class ProbeMode { Calm, Busy };
}  // namespace bp::test

template <>
struct bp::EnumNames<bp::test::ProbeMode> {
    static constexpr EnumName<test::ProbeMode> list[] = {{"calm", test::ProbeMode::Calm}, {"busy", test::ProbeMode::Busy}};
};

namespace bp::test {

struct Journal {
    std::vector<std::string> lines;
    void add(const std::string& s) { lines.push_back(s); }
    bool has(const std::string& s) const {
        for (auto& l : lines) if (l == s) return true;
        return false;
    }
    // Index of the first line equal to s, or -1.
    int indexOf(const std::string& s) const {
        for (std::size_t i = 0; i < lines.size(); ++i) if (lines[i] == s) return static_cast<int>(i);
        return -1;
    }
    int count(const std::string& s) const {
        int n = 0;
        for (auto& l : lines) n += l == s;
        return n;
    }
};

class Probe : public Component {
public:
    // Shared by all probes, so one fixture at a time can collect lines; while it is null, log
    // drops them.
    inline static Journal* journal = nullptr;
    std::string label = "p";
    int counter = 0;
    float speed = 1.f;
    ProbeMode mode = ProbeMode::Calm;
    Ref<Object> target;
    Ref<Object> templ;
    Binding onClick;
    Ref<Probe> partner;
    std::vector<Ref<Object>> list;
    // Set by tests to run code inside a hook.
    std::function<void(Probe&)> onUpdateDo, onStartDo, onCreateDo;

    void ping() { log("ping@" + std::to_string(scene().now())); ++counter; }
    void pong() { log("pong@" + std::to_string(scene().now())); }
    void setCounter(int v) { counter = v; }
    // A call that asks for itself again every `speed` seconds, as a gun's cycle does.
    void tick() {
        ++counter;
        // Books just the next call, under the name reflect registers, and reads speed afresh, so a
        // changed speed applies from the next booking.
        invoke("tick", speed);
    }
    // Counts a beat every `sec` seconds for as long as it runs.
    int beats = 0;
    Routine beating(float sec) {
        // Has no exit of its own; the first beat comes after one full wait, not at the start.
        for (;;) {
            co_await waitSeconds(sec);
            ++beats;
        }
    }

    Routine waiting(float sec) {
        log("routine begin");
        co_await waitSeconds(sec);
        // std::to_string prints six decimals, so waiting(0.5f) logs "routine after 0.500000".
        log("routine after " + std::to_string(sec));
        co_await nextFrame();
        log("routine end");
    }

    static void reflect(Registry& r) {
        r.add<Probe>("Probe")
            .field("label", &Probe::label)
            .field("counter", &Probe::counter)
            .field("speed", &Probe::speed)
            .field("mode", &Probe::mode)
            .field("target", &Probe::target)
            .field("partner", &Probe::partner)
            .field("list", &Probe::list)
            .field("template", &Probe::templ)
            .field("onClick", &Probe::onClick)
            .op("ping", &Probe::ping)
            .op("pong", &Probe::pong)
            .op("tick", &Probe::tick)
            .op("setCounter", &Probe::setCounter);
    }

protected:
    void onCreate() override { log("create"); if (onCreateDo) onCreateDo(*this); }
    void onEnable() override { log("enable"); }
    void onDisable() override { log("disable"); }
    void onStart() override { log("start"); if (onStartDo) onStartDo(*this); }
    // The line goes in before the test's code runs, so whatever that code logs follows it; a dt of
    // 0.5 reads "update 0.500000".
    void onUpdate(float dt) override { log("update " + std::to_string(dt)); if (onUpdateDo) onUpdateDo(*this); }
    void onFixedUpdate(float) override { log("fixed"); }
    void onLateUpdate(float) override { log("late"); }
    void onDestroy() override { log("destroy"); }

private:
    void log(const std::string& what) {
        if (journal) journal->add(label + ":" + what);
    }
};

// A component that overrides nothing but creation, to check quiet components cost nothing.
class Quiet : public Component {
public:
    static void reflect(Registry& r) { r.add<Quiet>("Quiet"); }
};

struct EngineFixture {
    Registry registry;
    Journal journal;
    std::unique_ptr<Engine> engine;
    EngineFixture() {
        Probe::reflect(registry);
        Quiet::reflect(registry);
        Probe::journal = &journal;
        EngineOptions o;
        o.assetDir = BP_TEST_DATA;
        engine = std::make_unique<Engine>(registry, o);
    }
    ~EngineFixture() {
        // The engine goes while the pointer is still set, so lines logged as it is destroyed reach
        // the journal; the pointer is cleared next because the journal dies with the fixture.
        engine.reset();
        Probe::journal = nullptr;
    }
    Scene& scene() { return engine->scene(); }
    Probe& probe(Object& o, const std::string& label) {
        auto& p = o.addComponent<Probe>();
        // Set after addComponent returns, so lines logged during that call still carry the default
        // "p".
        p.label = label;
        return p;
    }
    void frames(int n, float dt = 1.f / 60.f) {
        for (int i = 0; i < n; ++i) engine->runFrame(dt);
    }
};

}  // namespace bp::test
