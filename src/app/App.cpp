#include "app/App.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <iostream>
#include <memory>
#include <thread>

#include "app/CommandLine.h"
#include "app/GameTypes.h"
#include "app/PlatformSetup.h"
#include "app/ScenarioDriver.h"
#include "platform/core/Engine.h"
#include "platform/core/Prefs.h"
#include "platform/core/Registry.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Window.h"
#include "platform/services/Screen.h"

namespace bp {

namespace {

volatile std::sig_atomic_t gStopRequested = 0;
void onStopSignal(int) { gStopRequested = 1; }

constexpr float kFixedFrameSec = 1.f / 60.f;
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

std::unique_ptr<Window> openWindow(const CommandLine& cl) {
    Screen::prepareLandscape();
    WindowOptions wo;
    wo.fullscreen = cl.fullscreen;
    wo.width = cl.windowWidth;
    wo.height = cl.windowHeight;
    wo.keepLastFrame = !cl.screenshot.empty();
    std::string error;
    std::unique_ptr<Window> window = Window::create(wo, error);
    if (!window) std::cerr << "brightpath: no window (" << error << ")\n";
    return window;
}

int runScript(const CommandLine& cl, Registry& registry) {
    std::unique_ptr<Window> window;
    if (cl.window && !(window = openWindow(cl))) return 2;
    EngineOptions options;
    options.headless = !window;
    options.seed = cl.seed;
    Engine engine(registry, options);
    // A script never touches the player's own store unless told which file to use.
    if (!cl.prefsPath.empty()) engine.replacePrefs(std::make_unique<Prefs>(cl.prefsPath, &engine.log()));
    engine.log().setEcho(false);
    installPlatform(engine, platformOptionsFor(cl, window.get()));
    FramePump pump(engine, window.get());
    ScenarioDriver driver(engine, std::cout, std::cerr);
    driver.setFrameRunner([&pump](float dt) { pump.frame(dt); });
    if (window) {
        window->setKeepLastFrame(true);
        driver.setScreenshotTaker([&window](const std::string& path, std::string& error) {
            return window->screenshot(path, error);
        });
    }
    const int code = driver.runFile(cl.script);
    if (!cl.prefsPath.empty() && engine.prefs().dirty()) engine.prefs().save();
    return code;
}

int runGame(const CommandLine& cl, Registry& registry) {
    std::unique_ptr<Window> window;
    if (!cl.headless) {
        window = openWindow(cl);
        if (!window) {
            if (!cl.screenshot.empty()) return 1;
            std::cerr << "brightpath: running headless\n";
        }
    }
    EngineOptions options;
    options.seed = cl.seed;
    options.headless = !window;
    Engine engine(registry, options);
    engine.log().setEcho(true);
    const std::string prefsPath = cl.prefsPath.empty() ? Prefs::defaultPath() : cl.prefsPath;
    engine.replacePrefs(std::make_unique<Prefs>(prefsPath, &engine.log()));
    installPlatform(engine, platformOptionsFor(cl, window.get()));
    if (window) Screen::keepAwake(true);

    std::string error;
    if (!engine.loadSceneNow(cl.scene, error)) {
        std::cerr << "brightpath: " << error << "\n";
        return 1;
    }
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);

    FramePump pump(engine, window.get());
    // Counted runs (tests, screenshots) play at the fixed frame duration so they
    // are reproducible; free play follows the clock, paced by vsync or, headless,
    // by sleeping out the rest of each frame.
    const bool fixed = cl.frames.has_value();
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    for (long frame = 0; !engine.quitRequested() && !gStopRequested; ++frame) {
        if (cl.frames && frame >= *cl.frames) break;
        float dt = kFixedFrameSec;
        if (!fixed) {
            if (!window) std::this_thread::sleep_until(last + std::chrono::microseconds(16667));
            const Clock::time_point now = Clock::now();
            dt = std::clamp(std::chrono::duration<float>(now - last).count(), 0.f, kLongestFrameSec);
            last = now;
        }
        pump.frame(dt);
    }
    int code = 0;
    if (!cl.screenshot.empty() && window) {
        if (!window->screenshot(cl.screenshot, error)) {
            std::cerr << "brightpath: screenshot: " << error << "\n";
            code = 1;
        } else {
            std::cout << "screenshot written to " << cl.screenshot << "\n";
        }
    }
    if (window) Screen::keepAwake(false);
    // Values written without an explicit save are kept at an orderly quit.
    if (engine.prefs().dirty() && !engine.prefs().save()) code = 1;
    return code;
}

}  // namespace

PlatformOptions platformOptionsFor(const CommandLine& cl, Window* window) {
    PlatformOptions o;
    o.window = window;
    o.adsOffline = cl.adsOffline;
    o.openLinks = window && cl.script.empty();
    return o;
}

int runApp(const std::vector<std::string>& args) {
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
    Registry registry;
    registerPlatformTypes(registry);
    registerGameTypes(registry);
    return cl->script.empty() ? runGame(*cl, registry) : runScript(*cl, registry);
}

}  // namespace bp
