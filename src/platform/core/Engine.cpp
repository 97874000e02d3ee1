/*
 * Drives the game one frame at a time and swaps scenes between frames. runFrame advances the
 * clock, then takes input, component starts, fixed physics steps, updates, delayed calls, late
 * updates, system animation and drawing in a fixed order that the scene and the systems rely on.
 * Scene changes wait until that work is over: loadScene leaves a name in pendingLoad_,
 * loadSceneAsync queues a load that moves one stage per frame, and both end in replaceScene. The
 * clock is the state shared by all of this, and physics borrows its deltaTime while a step runs.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/core/Input.h"
#include "platform/core/Links.h"
#include "platform/core/Prefs.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneLoader.h"

#ifndef BP_ASSET_DIR
#define BP_ASSET_DIR "assets"
#endif

namespace bp {

// The loader starts as null because the asset folder it needs is settled only in the body, where
// an empty option is replaced by the default.
Engine::Engine(Registry& registry, EngineOptions options)
    : registry_(registry),
      options_(std::move(options)),
      random_(options_.seed),
      prefs_(std::make_unique<Prefs>()),
      links_(std::make_unique<Links>()),
      input_(std::make_unique<Input>()),
      loader_(nullptr),
      scene_(*this),
      sceneSettings_(std::make_unique<nlohmann::json>(nlohmann::json::object())) {
    if (options_.assetDir.empty()) options_.assetDir = defaultAssetDir();
    loader_ = std::make_unique<SceneLoader>(registry_, options_.assetDir);
    publishScriptValues();
    prefs_->publishScriptValues(scriptValues_);
    links_->publishScriptValues(scriptValues_);
    links_->setLog(&log_);
}

// Climbs from the program to its install prefix: /usr/bin/game gives /usr/share/brightpath/assets.
// That folder counts only if it holds `scenes`; otherwise the build's folder is returned
// unchecked. The error_code overload makes a failed lookup read as "not there" instead of
// throwing.
std::string Engine::assetDirFor(const std::string& programPath, const std::string& buildAssetDir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!programPath.empty()) {
        const fs::path installed = fs::path(programPath).parent_path().parent_path() / "share" / "brightpath" / "assets";
        if (fs::is_directory(installed / "scenes", ec)) return installed.lexically_normal().string();
    }
    return buildAssetDir;
}

std::string Engine::defaultAssetDir() {
    std::error_code ec;
    // Linux names the running program here; elsewhere only the build's folder is known.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return assetDirFor(ec ? std::string() : self.string(), BP_ASSET_DIR);
}

void Engine::publishScriptValues() {
    auto readOnly = [this](std::string name, std::function<Value(const Engine&)> get) {
        scriptValues_.add(std::move(name), [this, get = std::move(get)](std::string_view, Value& out, std::string&) {
            out = get(*this);
            return true;
        });
    };
    // The range test is written as a negated "inside the range", so NaN, which fails both
    // comparisons, is refused too. Scripts get an error here, while setTimeScale quietly clamps.
    scriptValues_.add(
        "time.scale", [this](std::string_view, Value& out, std::string&) { out = Value(timeScale()); return true; },
        [this](std::string_view, const Value& v, std::string& error) {
            // Beyond a hundred times the clock runs away (1e300 became an infinite time),
            // and a negative scale is no speed at all.
            if (!v.isNumber() || !(v.asNumber() >= 0.0 && v.asNumber() <= kMostTimeScale)) {
                error = "time.scale takes a number from 0 to 100, given " + v.describe();
                return false;
            }
            setTimeScale(static_cast<float>(v.asNumber()));
            return true;
        });
    readOnly("time.now", [](const Engine& e) { return Value(e.clock().now); });
    readOnly("frame", [](const Engine& e) { return Value(static_cast<std::int64_t>(e.clock().frame)); });
    readOnly("scene", [](const Engine& e) { return Value(e.sceneName()); });
    readOnly("app.quit", [](const Engine& e) { return Value(e.quitRequested()); });
}

// Unloading happens in the body, before any member is destroyed, so components that are going away
// can still reach the systems, the clock and the log.
Engine::~Engine() {
    for (auto& s : systems_) s->sceneUnloading(*this);
    scene_.unloadAll();
}

void Engine::replacePrefs(std::unique_ptr<Prefs> prefs) {
    if (!prefs) return;
    prefs_ = std::move(prefs);
    prefs_->publishScriptValues(scriptValues_);
}

// Negative values and NaN both fail the comparison and become 0, which stops game time.
void Engine::setTimeScale(float scale) { clock_.timeScale = scale > 0.f ? std::min(scale, kMostTimeScale) : 0.f; }

void Engine::addSystem(std::unique_ptr<EngineSystem> system) { systems_.push_back(std::move(system)); }

// A frame of 0.02 s at time scale 0.5 moves now by 0.01 and unscaledNow by 0.02. The argument
// order of max also turns a NaN duration into 0.
void Engine::runFrame(float unscaledDt) {
    unscaledDt = std::max(0.f, unscaledDt);
    ++clock_.frame;
    clock_.unscaledDeltaTime = unscaledDt;
    clock_.deltaTime = unscaledDt * clock_.timeScale;
    clock_.now += clock_.deltaTime;
    clock_.unscaledNow += unscaledDt;

    // A link handed on in an earlier frame may have come back unopened; the UI says so.
    links_->poll();
    // Devices and on-screen controls feed the input in the systems' beginFrame;
    // scripts feed it between frames. Edges are taken after both.
    for (auto& s : systems_) s->beginFrame(*this);
    input_->beginFrame();
    scene_.runStarts();
    runPhysics();
    scene_.runUpdate(clock_.deltaTime);
    scene_.runDelayedCallsAndRoutines();
    scene_.runLateUpdate(clock_.deltaTime);
    for (auto& s : systems_) s->animate(*this, clock_.deltaTime);
    if (!options_.headless)
        for (auto& s : systems_) s->render(*this);
    scene_.endFrame();

    advanceAsyncLoads();
    // Runs after endFrame, so no step of this frame is still walking the objects being replaced.
    // The name is taken out before loading, so a loadScene call made during the load is kept for
    // the next frame.
    if (!pendingLoad_.empty()) {
        const std::string name = std::move(pendingLoad_);
        pendingLoad_.clear();
        std::string error;
        if (!loadSceneNow(name, error)) log_.error(error);
    }
}

// Turns the frame's game time into whole 0.02 s steps and carries the rest over. With an empty
// accumulator, a 0.05 s frame runs two steps and leaves 0.01.
void Engine::runPhysics() {
    clock_.fixedAccumulator += clock_.deltaTime;
    const float frameDt = clock_.deltaTime;
    int steps = 0;
    while (clock_.fixedAccumulator + Clock::kEpsilonSec >= Clock::kFixedStepSec && steps < Clock::kMaxFixedStepsPerFrame) {
        clock_.fixedAccumulator -= Clock::kFixedStepSec;
        ++steps;
        ++clock_.fixedStep;
        clock_.inPhysicsStep = true;
        // Code that reads the clock inside a step must see the step's length; the frame's own
        // value is put back after each step.
        clock_.deltaTime = Clock::kFixedStepSec;
        scene_.runFixedUpdate(Clock::kFixedStepSec);
        for (auto& s : systems_) s->physicsStep(*this, Clock::kFixedStepSec);
        // A separate loop, so every system has finished its step before any event handler runs.
        for (auto& s : systems_) s->deliverPhysicsEvents(*this);
        clock_.deltaTime = frameDt;
        clock_.inPhysicsStep = false;
    }
    // A long stall does not turn into a burst of catch-up steps later: what the
    // capped steps could not cover is dropped, keeping only the part-step.
    if (clock_.fixedAccumulator + Clock::kEpsilonSec >= Clock::kFixedStepSec)
        clock_.fixedAccumulator = std::fmod(clock_.fixedAccumulator, double{Clock::kFixedStepSec});
    // The epsilon can let a step run slightly early and leave the accumulator just below zero,
    // hence the clamp. After a 0.25 s stall from empty, eight steps cover 0.16, the remaining 0.09
    // is cut to 0.01, and alpha is 0.5.
    clock_.fixedAlpha = std::clamp(static_cast<float>(clock_.fixedAccumulator / Clock::kFixedStepSec), 0.f, 1.f);
    for (auto& s : systems_) s->afterPhysics(*this);
}

// Only notes the name: the last call in a frame wins, and an empty name loads nothing.
void Engine::loadScene(std::string name) { pendingLoad_ = std::move(name); }

std::shared_ptr<AsyncSceneLoad> Engine::loadSceneAsync(std::string name) {
    auto load = std::make_shared<AsyncSceneLoad>();
    load->name_ = std::move(name);
    asyncLoads_.push_back(load);
    return load;
}

// One stage per frame, so a loading screen can show the progress climbing.
void Engine::advanceAsyncLoads() {
    // `l` refers to the load itself, not to its slot, so it stays valid if the vector grows during
    // a stage.
    for (std::size_t i = 0; i < asyncLoads_.size();) {
        AsyncSceneLoad& l = *asyncLoads_[i];
        bool finished = false;
        switch (l.stage_) {
            case 0: {
                const std::string path = loader_->scenePath(l.name_);
                if (std::string why; !SceneLoader::readFile(path, l.text_, why)) l.error_ = "scene \"" + l.name_ + "\" not found (" + why + ")";
                l.progress_ = 0.3f;
                break;
            }
            case 1:
                l.doc_ = std::make_shared<nlohmann::json>();
                l.lines_ = std::make_shared<JsonLines>();
                SceneLoader::parse(l.text_, loader_->scenePath(l.name_), *l.doc_, *l.lines_, l.error_);
                l.text_.clear();
                l.progress_ = 0.6f;
                break;
            case 2:
                l.built_ = std::make_unique<BuiltScene>();
                l.built_->name = l.name_;
                loader_->build(scene_, *l.doc_, *l.lines_, loader_->scenePath(l.name_), *l.built_, l.error_);
                l.doc_.reset();
                l.lines_.reset();
                l.progress_ = 0.9f;
                break;
            // Stage 3 repeats each frame, with progress held at 0.9, until the caller allows
            // activation.
            default:
                if (l.allowSceneActivation) {
                    replaceScene(*l.built_);
                    l.built_.reset();
                    l.progress_ = 1.f;
                    l.done_ = true;
                    finished = true;
                }
                break;
        }
        // A failed load also becomes done, with its progress short of 1 (0.3 for an unreadable
        // file), and the current scene stays.
        if (!l.error_.empty()) {
            log_.error(l.error_);
            l.done_ = true;
            finished = true;
        }
        if (!finished && l.stage_ < 3) ++l.stage_;
        if (finished) asyncLoads_.erase(asyncLoads_.begin() + static_cast<std::ptrdiff_t>(i));
        else ++i;
    }
}

// The new scene is built completely before the old one is touched, so a failure leaves the running
// scene in place.
bool Engine::loadSceneNow(const std::string& name, std::string& error) {
    BuiltScene built;
    if (!loader_->loadScene(scene_, name, built, error)) return false;
    return replaceScene(built);
}

// Systems hear of the unloading while the old objects still exist, and of the new scene once its
// roots are attached. Name, settings and templates are set before the roots, so anything attaching
// them triggers finds the new scene's data. `built` is emptied of its templates and roots, so it
// serves once.
bool Engine::replaceScene(BuiltScene& built) {
    for (auto& s : systems_) s->sceneUnloading(*this);
    scene_.unloadAll();
    sceneName_ = built.name;
    *sceneSettings_ = *built.settings;
    scene_.holdTemplates(std::move(built.templates));
    scene_.attachRoots(std::move(built.roots));
    for (auto& s : systems_) s->sceneLoaded(*this, *sceneSettings_);
    return true;
}

}  // namespace bp
