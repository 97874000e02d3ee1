#include "app/App.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "app/CommandLine.h"
#include "app/GameTypes.h"
#include "app/PageBridge.h"
#include "app/PlatformSetup.h"
#include "app/ScenarioDriver.h"
#include "autopilot/Autoplay.h"
#include "platform/core/Engine.h"
#include "platform/core/FrameClock.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Registry.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Window.h"
#include "platform/services/Screen.h"

namespace bp {

namespace {

volatile std::sig_atomic_t gStopRequested = 0;
void onStopSignal(int) { gStopRequested = 1; }

#ifdef __EMSCRIPTEN__
bool onNode() {
    return EM_ASM_INT({ return typeof process === 'object' && typeof process.versions === 'object' && !!process.versions.node; }) != 0;
}
#endif

// A frame longer than this (a breakpoint, a dragged window) is played as this long,
// so the game does not jump ahead.
constexpr float kLongestFrameSec = 0.1f;

// One frame of the game with or without its window: events in, frame, picture out.
class FramePump {
public:
    FramePump(Engine& engine, Window* window) : engine_(engine), window_(window), input_(engine.system<InputSystem>()) {}

    void frame(float dt) {
        if (window_ && !window_->closed()) {
            const bool open = window_->pollEvents([this](const SDL_Event& e) {
                if (input_) input_->handleEvent(e);
            });
            if (!open) {
                engine_.requestQuit();
            } else {
                window_->beginFrame();
                engine_.setScreenSize(window_->drawableSize());
            }
        }
        engine_.runFrame(dt);
        if (window_ && !window_->closed()) window_->present();
    }

private:
    Engine& engine_;
    Window* window_;
    InputSystem* input_;
};

// Null, with `error` saying why, when no window can be opened.
std::unique_ptr<Window> openWindow(const CommandLine& cl, std::string& error) {
    Screen::prepareLandscape();
    WindowOptions wo;
    wo.fullscreen = cl.fullscreen;
    wo.width = cl.windowWidth;
    wo.height = cl.windowHeight;
    wo.keepLastFrame = !cl.screenshot.empty();
    return Window::create(wo, error);
}

// The terminal hears warnings and errors (everything with --verbose); the log file
// beside the preferences hears everything. A log file that cannot be written is a
// warning, not a reason to stop.
void routeLog(Log& log, const CommandLine& cl, const std::string& prefsPath) {
    log.echoTo(stderr, cl.verbose ? Log::Level::Info : Log::Level::Warning);
    if (prefsPath.empty()) return;
    std::string error;
    if (!log.openFile(logPathBeside(prefsPath), error)) log.warning(error);
}

// One game to a store: a second one saving into the same file would write over the
// first one's progress. False, said on the terminal, when another process holds the
// store; then nothing of it is touched, its log included. A lock that cannot be made
// (a read-only folder) leaves the store unlocked, with `warning` saying so.
bool lockStore(const std::string& prefsPath, std::unique_ptr<PrefsLock>& lock, std::string& warning) {
    std::string message;
    switch (PrefsLock::take(prefsPath, lock, message)) {
        case PrefsLock::Result::Taken: return true;
        case PrefsLock::Result::Unavailable: warning = "prefs: " + message + "; another game on the same store would not be stopped"; return true;
        case PrefsLock::Result::HeldElsewhere: break;
    }
    std::cerr << "brightpath: " << message << "; close that game first, or give this one its own --prefs\n";
    return false;
}

// A script's or the autopilot's window, when --window asks for one; false, said on
// the terminal, when it cannot be opened.
bool openRunWindow(const CommandLine& cl, std::unique_ptr<Window>& window) {
    if (!cl.window) return true;
    std::string error;
    if ((window = openWindow(cl, error))) return true;
    std::cerr << "brightpath: no window (" << error << ")\n";
    return false;
}

// What a script or the autopilot wrote to the store it was given is kept as the game
// keeps it at a quit; a run whose progress could not be saved has not passed.
int keepRunProgress(Engine& engine, const CommandLine& cl, int code) {
    if (!cl.prefsPath.empty() && engine.prefs().dirty() && !engine.prefs().save()) return code ? code : 1;
    return code;
}

int runScript(const CommandLine& cl, Registry& registry) {
    std::unique_ptr<Window> window;
    if (!openRunWindow(cl, window)) return 2;
    EngineOptions options;
    options.headless = !window;
    options.seed = cl.seed;
    Engine engine(registry, options);
    // A script's log stays quiet, but what the store says about a file it was given
    // (moved aside, unreadable, not saved) is shown as in the game.
    engine.log().echoAlways("prefs: ");
    // A script never touches the player's own store unless told which file to use.
    // Its results and failures are the driver's to print; the diagnostic lines
    // reach the terminal only with --verbose, and a file only beside --prefs.
    engine.log().echoTo(cl.verbose ? stderr : nullptr, Log::Level::Info);
    std::unique_ptr<PrefsLock> lock;
    if (!cl.prefsPath.empty()) {
        std::string error;
        if (!lockStore(cl.prefsPath, lock, error)) return 1;
        if (!error.empty()) engine.log().warning(error);
        if (!engine.log().openFile(logPathBeside(cl.prefsPath), error)) std::cerr << "brightpath: " << error << "\n";
        engine.replacePrefs(std::make_unique<Prefs>(cl.prefsPath, &engine.log()));
    }
    PlatformOptions platform = platformOptionsFor(cl, window.get());
    platform.navCacheDir = navCacheDirBeside(cl.prefsPath);
    installPlatform(engine, platform);
    FramePump pump(engine, window.get());
    ScenarioDriver driver(engine, std::cout, std::cerr);
    driver.setFrameRunner([&pump](float dt) { pump.frame(dt); });
    driver.setFrameClock(FrameClock(cl.fps, cl.frameJitter, cl.seed));
    if (window) {
        window->setKeepLastFrame(true);
        driver.setScreenshotTaker([&window](const std::string& path, std::string& error) {
            return window->screenshot(path, error);
        });
    }
    return keepRunProgress(engine, cl, driver.runFile(cl.script));
}

// The autopilot's run: like a script's, on a fresh store unless --prefs names one, the
// terminal hearing warnings and errors as in the game.
int runAutopilot(const CommandLine& cl, Registry& registry) {
    std::unique_ptr<Window> window;
    if (!openRunWindow(cl, window)) return 2;
    EngineOptions options;
    options.headless = !window;
    options.seed = cl.seed;
    Engine engine(registry, options);
    engine.log().echoTo(stderr, cl.verbose ? Log::Level::Info : Log::Level::Warning);
    std::unique_ptr<PrefsLock> lock;
    if (!cl.prefsPath.empty()) {
        std::string warning;
        if (!lockStore(cl.prefsPath, lock, warning)) return 1;
        if (!warning.empty()) engine.log().warning(warning);
        engine.replacePrefs(std::make_unique<Prefs>(cl.prefsPath, &engine.log()));
    }
    // As a script's: a baked mesh is kept only beside a store the run was given.
    PlatformOptions platform = platformOptionsFor(cl, window.get());
    platform.navCacheDir = navCacheDirBeside(cl.prefsPath);
    installPlatform(engine, platform);
    FramePump pump(engine, window.get());
    AutoplayOptions ao;
    ao.level = *cl.autoplay;
    ao.all = cl.autoplayAll;
    ao.seed = cl.seed;
    ao.fps = cl.fps;
    ao.frameJitter = cl.frameJitter;
    // The game starts as it always does, at its first scene, on the store of a player
    // who has got to the level asked for; the autopilot taps its way in from there.
    prepareAutoplayStore(engine.prefs(), ao);
    if (std::string error; !engine.loadSceneNow(cl.scene, error)) {
        std::cerr << "brightpath: " << error << "\n";
        return 2;
    }
    AutoplayFrame frame = [&pump](float dt) { pump.frame(dt); };
#ifdef __EMSCRIPTEN__
    // In a page the autopilot plays at the game's own pace, and each frame goes back
    // to the browser to be shown (the only place this build suspends its stack).
    if (window && !onNode()) {
        pageAttach(&engine);
        frame = [&pump, &engine, next = emscripten_get_now(), n = 0L](float dt) mutable {
            pump.frame(dt);
            pagePublishFrame(engine, n++);
            next += dt * 1000.0;
            emscripten_sleep(static_cast<unsigned>(std::max(0.0, next - emscripten_get_now())));
        };
    }
#endif
    const int code = runAutoplay(engine, ao, frame, std::cout, std::cerr);
    pageAttach(nullptr);
    return keepRunProgress(engine, cl, code);
}

using StartClock = std::chrono::steady_clock;

double msSince(StartClock::time_point t) { return std::chrono::duration<double, std::milli>(StartClock::now() - t).count(); }

// A played game: its window, engine and frame pump. The desktop calls frame() in a
// loop; the browser calls it from its own frame callback, since a page must hand
// control back to the browser after every frame.
class GameSession {
public:
    // Null with `code` set when the game cannot start.
    static std::unique_ptr<GameSession> start(const CommandLine& cl, Registry& registry, StartClock::time_point started,
                                              int& code) {
        // First of all: a game that may not use this store opens no window and leaves
        // the store's log alone too.
        const std::string prefsPath = cl.prefsPath.empty() ? Prefs::defaultPath() : cl.prefsPath;
        std::unique_ptr<PrefsLock> lock;
        std::string lockWarning;
        if (!lockStore(prefsPath, lock, lockWarning)) {
            code = 1;
            return nullptr;
        }
        std::unique_ptr<Window> window;
        std::string windowError;
        if (!cl.headless) {
            window = openWindow(cl, windowError);
            if (!window && !cl.screenshot.empty()) {
                std::cerr << "brightpath: no window (" << windowError << ")\n";
                code = 1;
                return nullptr;
            }
        }
        std::unique_ptr<GameSession> s(new GameSession(cl, registry, std::move(window)));
        s->storeLock_ = std::move(lock);
        Engine& engine = *s->engine_;
        routeLog(engine.log(), cl, prefsPath);
        if (!lockWarning.empty()) engine.log().warning(lockWarning);
        engine.log().write("assets from " + engine.assetDir());
        if (!cl.headless && !s->window_) engine.log().warning("no window (" + windowError + "); running headless");
        engine.replacePrefs(std::make_unique<Prefs>(prefsPath, &engine.log()));
        PlatformOptions platform = platformOptionsFor(cl, s->window_.get());
        platform.navCacheDir = navCacheDirBeside(prefsPath);
        installPlatform(engine, platform);
        if (s->window_) Screen::keepAwake(true);

        s->platformMs_ = msSince(started);
        std::string error;
        if (!engine.loadSceneNow(cl.scene, error)) {
            engine.log().error(error);
            code = 1;
            return nullptr;
        }
        s->sceneMs_ = msSince(started);
        s->started_ = started;
        s->pump_ = std::make_unique<FramePump>(engine, s->window_.get());
        s->last_ = StartClock::now();
        pageAttach(&engine);
        return s;
    }

    // One frame; false once the game is over (a quit, a stop signal, the counted
    // frames played), when the caller stops calling it.
    bool frame() {
        if (engine_->quitRequested() || gStopRequested) return false;
        if (cl_.frames && frame_ >= *cl_.frames) return false;
        // Counted runs (tests, screenshots) play at a set rate of game time so they
        // are reproducible; free play follows the clock, paced by vsync (the browser's
        // frame callback) or, headless or asked for a rate, by sleeping out the rest of
        // each frame.
        float dt = 0.f;
        if (cl_.frames) {
            dt = frameClock_.next();
        } else {
#ifndef __EMSCRIPTEN__
            if (!window_ || cl_.fpsGiven)
                std::this_thread::sleep_until(last_ + std::chrono::duration_cast<StartClock::duration>(
                                                          std::chrono::duration<double>(1.0 / cl_.fps)));
#endif
            const StartClock::time_point now = StartClock::now();
            dt = std::clamp(std::chrono::duration<float>(now - last_).count(), 0.f, kLongestFrameSec);
            last_ = now;
        }
        pump_->frame(dt);
        pagePublishFrame(*engine_, frame_);
        if (frame_ == 0) {
            char line[160];
            std::snprintf(line, sizeof line, "start-up: first frame shown %.0f ms after start (platform ready at %.0f ms, scene at %.0f ms)",
                          msSince(started_), platformMs_, sceneMs_);
            engine_->log().write(line);
        }
        ++frame_;
        return true;
    }

    // The exit code: what was asked at the end (a screenshot) and the progress kept.
    int finish() {
        pageAttach(nullptr);
        int code = 0;
        std::string error;
        if (!cl_.screenshot.empty() && window_) {
            if (!window_->screenshot(cl_.screenshot, error)) {
                engine_->log().error("screenshot: " + error);
                code = 1;
            } else {
                engine_->log().write("screenshot written to " + cl_.screenshot);
            }
        }
        if (window_) Screen::keepAwake(false);
        // Values written without an explicit save are kept at an orderly quit.
        if (engine_->prefs().dirty() && !engine_->prefs().save()) code = 1;
        return code;
    }

private:
    GameSession(const CommandLine& cl, Registry& registry, std::unique_ptr<Window> window)
        : cl_(cl), frameClock_(cl.fps, cl.frameJitter, cl.seed), window_(std::move(window)) {
        EngineOptions options;
        options.seed = cl.seed;
        options.headless = !window_;
        engine_ = std::make_unique<Engine>(registry, options);
    }

    CommandLine cl_;
    FrameClock frameClock_;
    // Held until the engine has gone and saved what it had to.
    std::unique_ptr<PrefsLock> storeLock_;
    // Declared before the engine, so the engine (and its renderer) goes first.
    std::unique_ptr<Window> window_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<FramePump> pump_;
    StartClock::time_point started_, last_;
    double platformMs_ = 0, sceneMs_ = 0;
    long frame_ = 0;
};

int runGame(const CommandLine& cl, Registry& registry, StartClock::time_point started) {
    int code = 0;
    std::unique_ptr<GameSession> session = GameSession::start(cl, registry, started, code);
    if (!session) return code;
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    while (session->frame()) {
    }
    return session->finish();
}

#ifdef __EMSCRIPTEN__
// The page's game: everything it needs outlives main(), which returns to the
// browser at once; the browser then calls back once a frame until the game ends.
struct PageGame {
    CommandLine cl;
    Registry registry;
    std::unique_ptr<GameSession> session;
};

void pageFrame(void* arg) {
    auto* game = static_cast<PageGame*>(arg);
    if (game->session->frame()) return;
    emscripten_cancel_main_loop();
    const int code = game->session->finish();
    game->session.reset();
    delete game;
    emscripten_force_exit(code);
}

int runPageGame(const CommandLine& cl, StartClock::time_point started) {
    auto* game = new PageGame{cl, {}, nullptr};
    registerPlatformTypes(game->registry);
    registerGameTypes(game->registry);
    int code = 0;
    game->session = GameSession::start(game->cl, game->registry, started, code);
    if (!game->session) {
        delete game;
        return code;
    }
    // Does not return: main's frame is left for the browser's event loop.
    emscripten_set_main_loop_arg(&pageFrame, game, 0, true);
    return 0;
}
#endif

}  // namespace

PlatformOptions platformOptionsFor(const CommandLine& cl, Window* window) {
    PlatformOptions o;
    o.window = window;
    o.adsOffline = cl.adsOffline;
    o.openLinks = window && cl.script.empty() && !cl.autoplay;
    o.showFrameStats = cl.showFps;
    return o;
}

int runApp(const std::vector<std::string>& args) {
    const StartClock::time_point started = StartClock::now();
    std::string error;
    const std::optional<CommandLine> cl = parseCommandLine(args, error);
    if (!cl) {
        std::cerr << "brightpath: " << error << "\n" << usageText();
        return 2;
    }
    if (cl->help) {
        std::cout << usageText();
        return 0;
    }
    if (!checkFiles(*cl, error)) {
        std::cerr << "brightpath: " << error << "\n" << usageText();
        return 2;
    }
#ifdef __EMSCRIPTEN__
    // In a page (not under node) the game runs from the browser's frame callback.
    if (!cl->autoplay && cl->script.empty() && !cl->headless && !onNode()) return runPageGame(*cl, started);
#endif
    Registry registry;
    registerPlatformTypes(registry);
    registerGameTypes(registry);
    if (cl->autoplay) return runAutopilot(*cl, registry);
    return cl->script.empty() ? runGame(*cl, registry, started) : runScript(*cl, registry);
}

}  // namespace bp
