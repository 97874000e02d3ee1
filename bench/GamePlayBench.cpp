// The gameplay scene with the whole city, as the game runs it: how long the scene takes to load headless (objects, colliders and the
// navigation mesh: baked, /0, or read from the cache a run before left, /1), what a
// headless frame of free roam costs (logic, physics, navigation, animation), and,
// when there is a display, what a frame in a 1280 x 720 window costs on whatever
// renderer it offers (Mesa's software renderer under xvfb-run), for free roam and
// for the main menu's wide city view, in the full (/0) and the light (/1) graphics
// mode (the menu's /1: at the light quality, which the menus no longer take; a summary
// line gives the menu's cost against it), and free roam under a full-screen
// advertisement, against the uncovered frame, and the city pictures' two views held
// still (the same pixels every run, with the CPU time of every thread, the graphics
// driver's rasterizer among them); besides, what the physics world's step
// alone costs in the headless game, with the city idle and with its 15 kinematic cars
// driving, each against bare Bullet stepping the same colliders (BareCity.h, as the
// peer benchmark's barecity sets them up), in a summary line with the ratios.
// Also checks that steady frames allocate nothing, headless and in the window, and
// prints the peak memory. The summary gives each windowed case's frame time, draw
// calls and triangles beside those of the renderer before its rework.
//
// Exits non-zero when the scene does not load or a steady frame reaches the heap
// (in the window: the game's own code; what the graphics driver allocates inside
// its calls is counted apart).

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <filesystem>

#include "app/GameTypes.h"
#include "frontend/Settings.h"
#include "app/PlatformSetup.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/core/Math.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/render/Window.h"
#include "platform/services/AdsLocalClient.h"
#include "state/GameConstants.h"

#include "AllocationCounter.h"
#include "BareCity.h"

namespace {

using namespace bp;

constexpr float kFrameDt = 1.f / 60.f;
// Long enough for every start-up, the second navigation check and the HUD's first
// layout to be behind the frames measured.
constexpr int kWarmUpFrames = 30;

struct Game {
    Registry registry;
    std::unique_ptr<Window> window;
    std::unique_ptr<Engine> engine;

    // Free roam with a fixed seed.
    bool open(bool windowed, std::string& error, PlatformOptions po = {}) {
        GameConstants::resetAll();
        GameConstants::activeMode = 0;
        registerPlatformTypes(registry);
        registerGameTypes(registry);
        if (windowed) {
            WindowOptions o;
            o.hidden = true;
            o.vsync = false;
            window = Window::create(o, error);
            if (!window) return false;
        }
        EngineOptions eo;
        eo.headless = !window;
        eo.seed = 7;
        engine = std::make_unique<Engine>(registry, eo);
        po.window = window.get();
        installPlatform(*engine, po);
        return start(error);
    }

    // The scene afresh, the hero on the main avenue by the bank and the gas station,
    // where most of the town is in view, after the level set-up's own placement.
    bool start(std::string& error) {
        if (!engine->loadSceneNow("GamePlay", error)) return false;
        // After the level set-up's random placement, the hero stands at level 2's start,
        // the free-roam spot on the main avenue by the bank and the gas station, where
        // most of the town is in view.
        engine->runFrame(kFrameDt);
        Object* hero = engine->scene().find("Hero");
        Object* level = engine->scene().find("Level2", true);
        Object* spot = level ? level->findPath("Start2") : nullptr;
        if (!hero || !spot) {
            error = "no hero or no Levels/Level2/Start2";
            return false;
        }
        hero->transform().setPosition(spot->transform().position());
        hero->transform().setRotation(spot->transform().rotation());
        return true;
    }

    void frame() {
        if (window) {
            window->pollEvents(nullptr);
            window->beginFrame();
            engine->setScreenSize(window->drawableSize());
        }
        engine->runFrame(kFrameDt);
        if (window) window->present();
    }
};

std::string gNavCache;

void BM_LoadGamePlay(benchmark::State& state) {
    Registry registry;
    registerPlatformTypes(registry);
    registerGameTypes(registry);
    const bool cached = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        GameConstants::resetAll();
        GameConstants::activeMode = 0;
        EngineOptions eo;
        auto engine = std::make_unique<Engine>(registry, eo);
        PlatformOptions po;
        if (cached) po.navCacheDir = gNavCache;
        installPlatform(*engine, po);
        state.ResumeTiming();
        std::string error;
        if (!engine->loadSceneNow("GamePlay", error)) state.SkipWithError(error.c_str());
        state.PauseTiming();
        if (cached && !engine->system<NavigationSystem>()->meshFromCache()) state.SkipWithError("the cache was not used");
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadGamePlay)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

Game* gHeadless = nullptr;
Game* gWindowed = nullptr;

void BM_GamePlayFrameHeadless(benchmark::State& state) {
    for (auto _ : state) gHeadless->frame();
}
BENCHMARK(BM_GamePlayFrameHeadless)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The physics world's step alone on the idle city of free roam (the hero standing,
// traffic and walkers about): what the layer's bookkeeping and Bullet cost together.
void BM_GamePlayPhysicsStep(benchmark::State& state) {
    Engine& engine = *gHeadless->engine;
    PhysicsWorld& world = *engine.system<PhysicsWorld>();
    for (auto _ : state) {
        world.physicsStep(engine, 0.02f);
        world.deliverPhysicsEvents(engine);
    }
    state.counters["colliders"] = world.colliderCount();
    state.counters["bodies"] = world.bodyCount();
}
BENCHMARK(BM_GamePlayPhysicsStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The same with the 15 kinematic traffic cars driving round (BareCity.h's
// driveOffset), moved by writing their transforms before each step as game code
// does; the writes are timed with the step, as the peer's moves are with its.
void BM_GamePlayPhysicsCars(benchmark::State& state) {
    Engine& engine = *gHeadless->engine;
    PhysicsWorld& world = *engine.system<PhysicsWorld>();
    bench::CityCars cars(engine);
    for (auto _ : state) {
        cars.drive();
        world.physicsStep(engine, 0.02f);
        world.deliverPhysicsEvents(engine);
    }
    cars.park();
    for (int i = 0; i < 10; ++i) world.physicsStep(engine, 0.02f);
    state.counters["cars"] = cars.count();
}
BENCHMARK(BM_GamePlayPhysicsCars)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Bare Bullet on the same colliders, still (/0) or with its kinematic bodies
// driving (/1; the moves are not timed, as in barecity).
void BM_BareBulletCity(benchmark::State& state) {
    bench::BareBulletCity bare(bench::cityBoxes(*gHeadless->engine));
    const bool driving = state.range(0) == 1;
    for (int i = 0; i < 200; ++i) bare.step();
    for (auto _ : state) {
        if (driving) {
            state.PauseTiming();
            bare.drive();
            state.ResumeTiming();
        }
        bare.step();
    }
}
BENCHMARK(BM_BareBulletCity)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

struct PhysicsVerdict {
    double idleUs, bareStillUs, carsUs, bareCarsUs;
    int colliders, bodies, cars;
};

double median(std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Our step and bare Bullet's in lockstep, one of each back to back per sample, so
// both see the same load on the machine; the kinematic moves are made outside the
// timing on both sides here.
PhysicsVerdict comparePhysics(Game& game, int samples) {
    Engine& engine = *game.engine;
    PhysicsWorld& world = *engine.system<PhysicsWorld>();
    bench::BareBulletCity bare(bench::cityBoxes(engine));
    bench::CityCars cars(engine);
    using Clock = std::chrono::steady_clock;
    auto us = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::micro>(b - a).count(); };
    std::vector<double> ours, theirs;
    auto run = [&](bool driving, double& ourMedian, double& bareMedian) {
        ours.clear();
        theirs.clear();
        for (int i = 0; i < samples + 200; ++i) {
            if (driving) {
                cars.drive();
                bare.drive();
            }
            const auto t0 = Clock::now();
            world.physicsStep(engine, 0.02f);
            world.deliverPhysicsEvents(engine);
            const auto t1 = Clock::now();
            bare.step();
            const auto t2 = Clock::now();
            if (i < 200) continue;
            ours.push_back(us(t0, t1));
            theirs.push_back(us(t1, t2));
        }
        ourMedian = median(ours);
        bareMedian = median(theirs);
    };
    PhysicsVerdict v{};
    run(false, v.idleUs, v.bareStillUs);
    run(true, v.carsUs, v.bareCarsUs);
    cars.park();
    v.colliders = world.colliderCount();
    v.bodies = world.bodyCount();
    v.cars = cars.count();
    return v;
}

// What each windowed case cost before the renderer's rework (commit 7c11f0a): the best
// of four runs of this benchmark on the machine the rework was measured on (Mesa's
// llvmpipe on four cores under Xvfb, 1280 x 720); the light mode then drew the scene
// at 960 x 540 and stretched it. [menu][light]
struct FrameCost {
    double ms = 0.0;
    int drawCalls = 0;
    double triangles = 0.0;
};
constexpr const char* kCaseNames[2][2] = {{"free roam, full mode", "free roam, light mode"},
                                          {"main menu, full mode", "main menu, light mode"}};
constexpr FrameCost kBefore[2][2] = {{{91.8, 94, 187.6e3}, {28.1, 84, 99.4e3}}, {{48.9, 43, 29.7e3}, {24.5, 35, 26.0e3}}};
FrameCost gMeasured[2][2];
bool gMeasuredAny[2][2] = {};

// The settings panel's own switch, as a player would use it (the light mode is true).
bool setLightMode(Engine& engine, bool light) {
    for (const auto& root : engine.scene().roots()) {
        Settings* settings = root->getComponentInChildren<Settings>(true);
        if (settings) {
            settings->toggleShadows(light);
            return true;
        }
    }
    return false;
}

// The mean frame of each BM_FrameWindow case, for the summary: [menu][light].
double gFrameMs[2][2] = {};

// Free roam (/0) or the main menu (/1), full (/0) or light mode (/1). The light mode
// is play's alone, so the main menu's /1 draws it at the light quality by hand, as the
// light mode drew the menus before: the reference for the menu's own cost.
void BM_FrameWindow(benchmark::State& state) {
    if (!gWindowed) {
        state.SkipWithError("no display");
        return;
    }
    Engine& engine = *gWindowed->engine;
    // Each case from the same start, so all four measure the same view.
    std::string error;
    const bool loaded = state.range(0) == 0 ? gWindowed->start(error) : engine.loadSceneNow("MainMenu", error);
    if (!loaded) {
        state.SkipWithError(error.c_str());
        return;
    }
    const bool menu = state.range(0) == 1, light = state.range(1) == 1;
    if (!setLightMode(engine, light)) {
        state.SkipWithError("no settings panel in the scene");
        return;
    }
    RenderSystem& render = *engine.system<RenderSystem>();
    if (menu && light) render.setQuality(RenderQuality::light());
    for (int i = 0; i < kWarmUpFrames; ++i) gWindowed->frame();
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) gWindowed->frame();
    gFrameMs[menu][light] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count() /
                            static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    const RenderStats& st = render.stats();
    gMeasured[menu][light] = {gFrameMs[menu][light], st.drawCalls, static_cast<double>(st.triangles)};
    gMeasuredAny[menu][light] = true;
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["drawCalls"] = st.drawCalls;
    state.counters["triangles"] = static_cast<double>(st.triangles);
    state.counters["meshesDrawn"] = st.meshesDrawn;
    state.counters["sceneWidth"] = st.sceneWidth;
}
BENCHMARK(BM_FrameWindow)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"menu", "light"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(5.0);

// The two views the city's kept pictures are taken from (tests/app/CityPictureTest.cpp),
// held still: free roam's own view wanders as the town moves round the hero, and a
// street view keeps three times the meshes of some others, so a change to the renderer
// is weighed here on the same pixels before and after. The world stands still (time
// scale 0) and no UI is drawn. /0 the street view, /1 from above; full (/0) or light (/1).
struct HeldView {
    Vec3 eye, target;
};
constexpr HeldView kHeldViews[2] = {{{11.f, 1.8f, -32.6f}, {22.5f, 2.5f, -12.7f}}, {{-30.f, 60.f, -120.f}, {20.f, 0.f, 10.f}}};

bool holdCamera(Engine& engine, const HeldView& v) {
    Scene& scene = engine.scene();
    Object* camera = scene.find("MainCamera");
    if (!camera) return false;
    for (const auto& c : camera->components())
        if (c.get() != camera->getComponent<Camera>()) c->setEnabled(false);
    for (const auto& root : scene.roots())
        if (root->getComponent<Canvas>()) root->setActive(false);
    if (Object* arrow = scene.find("DirectionArrow")) arrow->setActive(false);
    camera->transform().setPositionAndRotation(v.eye, lookRotation(glm::normalize(v.target - v.eye)));
    return true;
}

void BM_FrameWindowHeldView(benchmark::State& state) {
    if (!gWindowed) {
        state.SkipWithError("no display");
        return;
    }
    Engine& engine = *gWindowed->engine;
    std::string error;
    if (!gWindowed->start(error) || !setLightMode(engine, state.range(1) == 1)) {
        state.SkipWithError(error.empty() ? "no settings panel in the scene" : error.c_str());
        return;
    }
    engine.setTimeScale(0.f);
    if (!holdCamera(engine, kHeldViews[state.range(0)])) {
        engine.setTimeScale(1.f);
        state.SkipWithError("no main camera");
        return;
    }
    for (int i = 0; i < kWarmUpFrames; ++i) gWindowed->frame();
    for (auto _ : state) gWindowed->frame();
    engine.setTimeScale(1.f);
    const RenderStats& st = engine.system<RenderSystem>()->stats();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["drawCalls"] = st.drawCalls;
    state.counters["triangles"] = static_cast<double>(st.triangles);
    state.counters["meshesDrawn"] = st.meshesDrawn;
}
BENCHMARK(BM_FrameWindowHeldView)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"above", "light"})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

// Free roam in the full mode with a full-screen advertisement over it (the pause
// menu's interstitial): nothing beneath it is drawn, so this is what a frame costs
// while one is up, whatever the scene.
double gCoveredMs = 0.0;
void BM_FrameWindowUnderAdvertisement(benchmark::State& state) {
    if (!gWindowed) {
        state.SkipWithError("no display");
        return;
    }
    Engine& engine = *gWindowed->engine;
    std::string error;
    if (!gWindowed->start(error) || !setLightMode(engine, false)) {
        state.SkipWithError(error.empty() ? "no settings panel in the scene" : error.c_str());
        return;
    }
    auto* ads = engine.system<LocalAdsClient>();
    ads->setReadyForScript(5, true);
    ads->showInterstitial(5);
    if (!ads->coversScreen()) {
        state.SkipWithError("the advertisement did not come up");
        return;
    }
    for (int i = 0; i < kWarmUpFrames; ++i) gWindowed->frame();
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) gWindowed->frame();
    gCoveredMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count() /
                 static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    ads->closeShowing();
    state.counters["drawCalls"] = engine.system<RenderSystem>()->stats().drawCalls;
}
BENCHMARK(BM_FrameWindowUnderAdvertisement)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

double peakMegabytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    Game headless;
    const auto started = std::chrono::steady_clock::now();
    if (!headless.open(false, error)) {
        std::fprintf(stderr, "GamePlayBench: the scene did not load: %s\n", error.c_str());
        return 1;
    }
    const double loadMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    for (int i = 0; i < kWarmUpFrames; ++i) headless.frame();
    const std::uint64_t steadyAllocations = alloc::countDuring([&] {
        for (int i = 0; i < 60; ++i) headless.frame();
    });
    gHeadless = &headless;

    // A cache folder of this run's own, filled by one bake before the cached loads.
    gNavCache = (std::filesystem::temp_directory_path() / ("bp-bench-navcache-" + std::to_string(::getpid()))).string();
    {
        Game warm;
        PlatformOptions po;
        po.navCacheDir = gNavCache;
        if (!warm.open(false, error, po)) {
            std::fprintf(stderr, "GamePlayBench: the scene did not load: %s\n", error.c_str());
            return 1;
        }
    }

    Game windowed;
    const char* display = std::getenv("DISPLAY");
    alloc::Split windowAllocations;
    bool windowCounted = false;
    if (display && *display && windowed.open(true, error)) {
        for (int i = 0; i < kWarmUpFrames; ++i) windowed.frame();
        // The driver's own allocations (its shader compiler is C++) are its business;
        // the game's must be none.
        windowAllocations = alloc::countSplitDuring([&] {
            for (int i = 0; i < 60; ++i) windowed.frame();
        });
        windowCounted = true;
        gWindowed = &windowed;
    } else {
        std::printf("GamePlayBench: no window (%s), the windowed frame is skipped\n",
                    display && *display ? error.c_str() : "no display; run it under xvfb-run -a -s \"-screen 0 1280x720x24\"");
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // On a game of its own, as the warm-up leaves it, whatever the benchmarks above
    // did to theirs.
    Game fresh;
    if (!fresh.open(false, error)) {
        std::fprintf(stderr, "GamePlayBench: the scene did not load: %s\n", error.c_str());
        return 1;
    }
    for (int i = 0; i < kWarmUpFrames; ++i) fresh.frame();
    const PhysicsVerdict pv = comparePhysics(fresh, 20000);
    std::printf("GamePlayBench physics, idle city (%d colliders, %d bodies at rest): engine %.2f us, bare Bullet %.2f us, "
                "ratio %.2f\n",
                pv.colliders, pv.bodies, pv.idleUs, pv.bareStillUs, pv.idleUs / pv.bareStillUs);
    std::printf("GamePlayBench physics, %d kinematic cars driving: engine %.2f us, bare Bullet %.2f us, ratio %.2f\n", pv.cars,
                pv.carsUs, pv.bareCarsUs, pv.carsUs / pv.bareCarsUs);
    std::printf("GamePlayBench summary: first load %.0f ms, %llu allocations in 60 steady headless frames, "
                "peak memory %.0f MB\n",
                loadMs, static_cast<unsigned long long>(steadyAllocations), peakMegabytes());
    if (gFrameMs[1][0] > 0.0 && gFrameMs[1][1] > 0.0)
        std::printf("GamePlayBench menus: the main menu at the menus' (full) quality %.1f ms a frame, %.2f times its "
                    "cost at the light quality, which the light mode gave it before (%.1f ms)\n",
                    gFrameMs[1][0], gFrameMs[1][0] / gFrameMs[1][1], gFrameMs[1][1]);
    if (gCoveredMs > 0.0 && gFrameMs[0][0] > 0.0)
        std::printf("GamePlayBench advertisement: free roam under a full-screen advertisement %.1f ms a frame, %.3f times "
                    "the uncovered frame in the full mode (%.1f ms)\n",
                    gCoveredMs, gCoveredMs / gFrameMs[0][0], gFrameMs[0][0]);
    if (windowCounted)
        std::printf("GamePlayBench window: %llu allocations by the game and %llu by the libraries it calls (the graphics "
                    "driver) in 60 steady frames\n",
                    static_cast<unsigned long long>(windowAllocations.program),
                    static_cast<unsigned long long>(windowAllocations.libraries));
    for (std::size_t menu = 0; menu < 2; ++menu)
        for (std::size_t light = 0; light < 2; ++light) {
            if (!gMeasuredAny[menu][light]) continue;
            const FrameCost& now = gMeasured[menu][light];
            const FrameCost& was = kBefore[menu][light];
            std::printf("GamePlayBench frame, %s: %.1f ms (%.2f of the %.1f ms before), %d draw calls (%d before), "
                        "%.1fk triangles (%.1fk before)\n",
                        kCaseNames[menu][light], now.ms, now.ms / was.ms, was.ms, now.drawCalls, was.drawCalls,
                        now.triangles / 1e3, was.triangles / 1e3);
        }
    gHeadless = gWindowed = nullptr;
    std::error_code ignored;
    std::filesystem::remove_all(gNavCache, ignored);
    return steadyAllocations == 0 && windowAllocations.program == 0 ? 0 : 1;
}
