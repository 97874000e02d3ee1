// Cost of drawing one frame of a 500-object city block in a hidden 1280 x 720
// window on whatever renderer the display offers (Mesa's software renderer under
// xvfb-run): instanced primitives with a dozen materials, a shadowing sun, point
// lamps, a sky, bloom and tone mapping, flames and a shot line. Measured in the
// full mode of the settings screen (shadows and post-processing) and in its light
// mode, with the draw calls and triangles each takes; the summary sets each beside
// what the renderer cost before its rework.
//
// Without a display it prints why and exits 0, so a headless run of every
// benchmark still passes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PostProcessLayer.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Sky.h"
#include "platform/render/Window.h"

namespace {

using namespace bp;

// Builds one scene in a hidden window and times whole frames of it in two modes. main opens a
// Bench, publishes it through gBench and lets Google Benchmark call BM_RenderFrame with the mode
// as its argument. Both modes and the closing summary share the same window, engine and scene, so
// each measurement first calls setFullMode and draws a few untimed frames before it reads
// anything.
constexpr float kFrameDt = 1.f / 60.f;
constexpr int kObjects = 500;

// Members are destroyed in reverse order, so the engine goes before the registry and the window it
// was built on. The raw pointers own nothing: they point into the engine and its scene, and stay
// null until open succeeds.
struct Bench {
    std::unique_ptr<Window> window;
    Registry registry;
    std::unique_ptr<Engine> engine;
    RenderSystem* render = nullptr;
    Light* sun = nullptr;
    Object* volume = nullptr;
    PostProcessLayer* layer = nullptr;

    // On failure only the error text is set and the engine stays null, so neither frame nor
    // setFullMode may be called then. The scene is built last, once the types are registered and
    // the render system is in place.
    bool open(std::string& error) {
        WindowOptions o;
        o.hidden = true;
        o.vsync = false;
        window = Window::create(o, error);
        if (!window) return false;
        registerRenderTypes(registry);
        EngineOptions eo;
        eo.headless = false;
        engine = std::make_unique<Engine>(registry, eo);
        auto rs = std::make_unique<RenderSystem>(window.get());
        // Taken before the move below, which leaves rs empty; the engine owns the system from then
        // on.
        render = rs.get();
        engine->addSystem(std::move(rs));
        build();
        return true;
    }

    template <class T>
    T& add(const std::string& name, Vec3 pos = Vec3{0.f}) {
        Object& o = engine->scene().createObject(name);
        o.transform().setPosition(pos);
        return o.addComponent<T>();
    }

    // A grid of blocks and props round a street, as a level's city quarter looks.
    void build() {
        Scene& s = engine->scene();
        Object& camObj = s.createObject("Camera");
        camObj.transform().setPosition({0.f, 14.f, -40.f});
        camObj.transform().setEulerAngles({18.f, 0.f, 0.f});
        camObj.addComponent<Camera>().farClip = 400.f;
        layer = &camObj.addComponent<PostProcessLayer>();
        Object& sunObj = s.createObject("Sun");
        sunObj.transform().setEulerAngles({40.f, 60.f, 0.f});
        sun = &sunObj.addComponent<Light>();
        sun->setShadows("hard");
        sun->intensity = 1.5f;
        add<Sky>("Sky");
        // The object is kept, not the component, because setFullMode switches the volume off
        // through its object.
        volume = &add<PostProcessVolume>("Look").object();
        add<MeshRenderer>("Ground").mesh = PrimitiveKind::Plane;
        // add returned the component, so the object is looked up by the name given one line above;
        // the two strings must match.
        s.find("Ground")->transform().setLocalScale({12.f, 1.f, 12.f});

        const PrimitiveKind meshes[] = {PrimitiveKind::Cube,     PrimitiveKind::Sphere, PrimitiveKind::Capsule,
                                        PrimitiveKind::Cylinder, PrimitiveKind::Cone,   PrimitiveKind::Cube,
                                        PrimitiveKind::Cube};
        const char* mats[] = {"Red", "Green", "Blue", "Yellow", "Orange", "Grey", "White", "Metal", "Cloth", "Glass", "RedLamp", "Skin"};
        // The ground is the first of the kObjects meshes, which leaves 499 props. They fill 25
        // columns from x = -48 to 48 and 20 rows from z = -10 to 66, the last row one short.
        for (int i = 0; i < kObjects - 1; ++i) {
            const int gx = i % 25, gz = i / 25;
            Object& o = s.createObject("Prop" + std::to_string(i));
            // Inactive while it is put together, so the prop becomes active only with its final
            // mesh, material and scale.
            o.setActive(false);
            // Heights run from 1 to 5. Prop 3 gets 1 + 21 % 5 = 2 and its centre at y = 1, so a
            // mesh one unit tall stands on the ground at any scale.
            const float h = 1.f + static_cast<float>((i * 7) % 5);
            o.transform().setPosition({(static_cast<float>(gx) - 12.f) * 4.f, h * 0.5f, static_cast<float>(gz) * 4.f - 10.f});
            o.transform().setLocalScale({1.5f, h, 1.5f});
            auto& m = o.addComponent<MeshRenderer>();
            m.mesh = meshes[i % 7];
            // 5 and 12 share no factor, so twelve props in a row use twelve different materials;
            // with seven mesh slots, a pairing repeats only after 84 props.
            m.materials = {mats[(i * 5) % 12]};
            o.setActive(true);
        }
        for (int i = 0; i < 12; ++i) {
            // The lamps stand 8 units apart from x = -44 to 44, as far as each one reaches, so
            // neighbours overlap.
            Light& lamp = add<Light>("Lamp" + std::to_string(i), {static_cast<float>(i) * 8.f - 44.f, 3.f, 5.f});
            lamp.kind = LightKind::Point;
            lamp.range = 8.f;
            lamp.intensity = 3.f;
            lamp.color = i % 2 ? Color{1.f, 0.2f, 0.1f, 1.f} : Color{0.2f, 0.4f, 1.f, 1.f};
        }
        add<ParticleSystem>("Flames", {0.f, 0.f, -5.f});
        auto& shot = add<LineRenderer>("Shot");
        shot.start = {-10.f, 2.f, -8.f};
        shot.end = {10.f, 3.f, 20.f};
    }

    // Simulated time moves by the same step however long the frame took, so a slow renderer does
    // not change how far the scene advances per frame. The drawable size is handed over before
    // runFrame, which needs it for this frame.
    void frame() {
        window->pollEvents(nullptr);
        window->beginFrame();
        engine->setScreenSize(window->drawableSize());
        engine->runFrame(kFrameDt);
        window->present();
    }

    // Needs the pointers that build fills in. Lamps, sky, flames and the shot line stay on in both
    // modes.
    void setFullMode(bool full) {
        sun->setShadows(full ? "hard" : "none");
        volume->setActive(full);
        layer->setEnabled(full);
    }
};

// Benchmark functions receive only their State, so the bench reaches them through this pointer. It
// refers to a local of main and is valid only while the benchmarks and the summary run.
Bench* gBench = nullptr;

// Before the renderer's rework (commit 7c11f0a), best of two runs on the machine the
// rework was measured on (Mesa's llvmpipe on four cores under Xvfb). [light]
struct FrameCost {
    double ms = 0.0;
    int drawCalls = 0;
    double triangles = 0.0;
};
constexpr FrameCost kBefore[2] = {{57.8, 116, 221.2e3}, {37.6, 101, 115.3e3}};
FrameCost gMeasured[2];
bool gMeasuredAny[2] = {};

void BM_RenderFrame(benchmark::State& state) {
    Bench& b = *gBench;
    const bool full = state.range(0) != 0;
    b.setFullMode(full);
    for (int i = 0; i < 10; ++i) b.frame();
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) b.frame();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    const RenderStats& st = b.render->stats();
    state.counters["drawCalls"] = st.drawCalls;
    state.counters["meshesDrawn"] = st.meshesDrawn;
    state.counters["triangles"] = static_cast<double>(st.triangles);
    const std::size_t light = full ? 0 : 1;
    gMeasured[light] = {ms / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations())), st.drawCalls,
                        static_cast<double>(st.triangles)};
    gMeasuredAny[light] = true;
    state.SetLabel(full ? "shadows + post-processing" : "light mode");
}
BENCHMARK(BM_RenderFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::printf("RenderBench: no display, skipped (run it under xvfb-run -a -s \"-screen 0 1280x720x24\")\n");
        return 0;
    }
    Bench bench;
    std::string error;
    if (!bench.open(error)) {
        std::printf("RenderBench: no window (%s), skipped\n", error.c_str());
        return 0;
    }
    gBench = &bench;
    std::printf("RenderBench: %d objects on %s\n", kObjects, bench.window->rendererName().c_str());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The summary the CI log keeps: one line per mode.
    for (bool full : {true, false}) {
        bench.setFullMode(full);
        for (int i = 0; i < 3; ++i) bench.frame();
        const RenderStats& st = bench.render->stats();
        const std::size_t light = full ? 0 : 1;
        const FrameCost& was = kBefore[light];
        std::printf("RenderBench summary: %s: %d draw calls (%d before), %.1fk triangles (%.1fk before), %d meshes drawn, "
                    "%d shadow passes",
                    full ? "full mode" : "light mode", st.drawCalls, was.drawCalls, static_cast<double>(st.triangles) / 1e3,
                    was.triangles / 1e3, st.meshesDrawn, st.shadowPasses);
        if (gMeasuredAny[light])
            std::printf(", %.1f ms a frame (%.2f of the %.1f ms before)", gMeasured[light].ms, gMeasured[light].ms / was.ms,
                        was.ms);
        std::printf("\n");
    }
    gBench = nullptr;
    return 0;
}
