// Engine: the explicit context every component reaches through its scene. It owns
// the clock, the scene, the log, the random numbers and the services, and runs
// one frame in this order:
//   1. read input (systems' beginFrame)
//   2. start-up of every component that is due
//   3. physics: fixed steps of 0.02 s while the accumulator holds one (at most 8):
//      physics-step callbacks, world step, then its notifications; then, every
//      frame, the systems' afterPhysics with the clock's fixedAlpha set (drawn poses)
//   4. per-frame step          5. delayed calls, then routines whose wait is over
//   6. after-frame step        7. animation (systems' animate)
//   8. render (systems' render; skipped headless)
//   9. end of frame: destructions, then a requested scene load
//
// The frame contract, which every system and component keeps (and which is
// written here only):
//   - A steady frame allocates nothing on the heap and reads no file. Steady means
//     a scene already running, with no scene load, object copy or destruction in
//     that frame: buffers are sized when things start and reused after, and files
//     (scenes, prefabs, controllers, materials) are read at load or first use.
//     The steady-frame tests and benchmarks check it by counting allocations.
//   - An override of a per-frame hook (onUpdate, onFixedUpdate, onLateUpdate)
//     never calls the base one: the base tells the scene the hook is unused, and
//     the component leaves that hook's frame list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/ScriptValues.h"

namespace bp {

class Input;
class JsonLines;
class Links;
class Prefs;
class Registry;
class SceneLoader;
class Engine;
struct BuiltScene;

// A layer of the platform that takes part in the frame (physics, animation,
// rendering, input, audio). Systems run in the order they were added.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void beginFrame(Engine&) {}
    virtual void physicsStep(Engine&, float /*dt*/) {}
    virtual void deliverPhysicsEvents(Engine&) {}
    // Once a frame after its physics steps (none, one or several), with
    // clock().fixedAlpha saying how far the frame is towards the next step.
    virtual void afterPhysics(Engine&) {}
    virtual void animate(Engine&, float /*dt*/) {}
    virtual void render(Engine&) {}
    // After a new scene's objects exist and their creation steps ran.
    virtual void sceneLoaded(Engine&, const nlohmann::json& /*settings*/) {}
    // Before the objects of the old scene are destroyed.
    virtual void sceneUnloading(Engine&) {}
};

// An asynchronous scene load: progress climbs to 0.9 while the scene is read and
// built over a few frames, stays there until activation is allowed, then the
// scene replaces the current one at the end of a frame and the load is done.
class AsyncSceneLoad {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& sceneName() const { return name_; }
    bool allowSceneActivation = true;

private:
    friend class Engine;
    std::string name_;
    int stage_ = 0;
    float progress_ = 0.f;
    bool done_ = false;
    std::string error_;
    std::string text_;
    std::shared_ptr<nlohmann::json> doc_;
    std::shared_ptr<JsonLines> lines_;
    std::unique_ptr<BuiltScene> built_;
};

struct EngineOptions {
    bool headless = true;
    std::uint32_t seed = 1;
    std::string assetDir;  // "" means Engine::defaultAssetDir()
};

class Engine {
public:
    Engine(Registry& registry, EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Registry& registry() const { return registry_; }
    Scene& scene() { return scene_; }
    Log& log() { return log_; }
    Random& random() { return random_; }
    const Clock& clock() const { return clock_; }
    Prefs& prefs() { return *prefs_; }
    // The new store takes over the "prefs." script values.
    void replacePrefs(std::unique_ptr<Prefs> prefs);
    Links& links() { return *links_; }
    // The values scripts read by name; the engine, its stores and its systems
    // register their own.
    ScriptValues& scriptValues() { return scriptValues_; }
    Input& input() { return *input_; }
    SceneLoader& loader() { return *loader_; }
    bool headless() const { return options_.headless; }
    const std::string& assetDir() const { return options_.assetDir; }
    // Where the game's assets are when no folder is given: beside an installed
    // program first (PREFIX/share/brightpath/assets for PREFIX/bin/brightpath),
    // so a package finds its own; else the source tree's folder the build was made
    // from. A folder counts when it holds scenes/.
    static std::string defaultAssetDir();
    // The same choice for a program at `programPath`, with `buildAssetDir` as the
    // fallback.
    static std::string assetDirFor(const std::string& programPath, const std::string& buildAssetDir);

    // The drawable size in pixels: the window's, or 1280 x 720 headless, so layout
    // and hit tests behave the same without a window.
    Vec2 screenSize() const { return screenSize_; }
    void setScreenSize(Vec2 size) { screenSize_ = size; }

    float timeScale() const { return clock_.timeScale; }
    // Taken into 0..kMostTimeScale: a negative scale (or NaN) is 0; scripts that ask
    // for one outside are refused (the "time.scale" value).
    void setTimeScale(float scale);
    static constexpr float kMostTimeScale = 100.f;

    void addSystem(std::unique_ptr<EngineSystem> system);
    // The one way to reach a system (engine.system<PhysicsWorld>()): the first added
    // that is a T, or null when there is none. A walk over a handful of systems, so
    // cheap enough to call every frame; it never allocates.
    template <class T>
    T* system() const {
        for (const auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    void runFrame(float unscaledDt);

    // The scene replaces the current one at the end of this frame.
    void loadScene(std::string name);
    std::shared_ptr<AsyncSceneLoad> loadSceneAsync(std::string name);
    // Replaces the scene now (start-up, scripts); on failure the old scene stays and
    // `error` says why.
    bool loadSceneNow(const std::string& name, std::string& error);
    const std::string& sceneName() const { return sceneName_; }
    const nlohmann::json& sceneSettings() const { return *sceneSettings_; }

    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

private:
    void runPhysics();
    void advanceAsyncLoads();
    void publishScriptValues();
    bool replaceScene(BuiltScene& built);

    Registry& registry_;
    EngineOptions options_;
    ScriptValues scriptValues_;  // before everything that registers in it, so it outlives them
    Clock clock_;
    Log log_;
    Random random_;
    std::unique_ptr<Prefs> prefs_;
    std::unique_ptr<Links> links_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<SceneLoader> loader_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    Scene scene_;  // after the services it uses, so it is destroyed first
    std::string sceneName_;
    std::unique_ptr<nlohmann::json> sceneSettings_;
    std::string pendingLoad_;
    std::vector<std::shared_ptr<AsyncSceneLoad>> asyncLoads_;
    bool quitRequested_ = false;
    Vec2 screenSize_{1280.f, 720.f};
};

}  // namespace bp
