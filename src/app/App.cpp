#include "app/App.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>

#include "app/CommandLine.h"
#include "app/GameTypes.h"
#include "app/ScenarioDriver.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/services/Prefs.h"

namespace bp {

namespace {

volatile std::sig_atomic_t gStopRequested = 0;
void onStopSignal(int) { gStopRequested = 1; }

constexpr float kFrameSec = 1.f / 60.f;

int runScript(const CommandLine& cl, Registry& registry) {
    if (cl.window) {
        std::cerr << "brightpath: --window needs the window layer, which this build does not have yet\n";
        return 2;
    }
    EngineOptions options;
    options.headless = true;
    options.seed = cl.seed;
    Engine engine(registry, options);
    // A script never touches the player's own store unless told which file to use.
    if (!cl.prefsPath.empty()) engine.replacePrefs(std::make_unique<Prefs>(cl.prefsPath, &engine.log()));
    engine.log().setEcho(false);
    ScenarioDriver driver(engine, std::cout, std::cerr);
    const int code = driver.runFile(cl.script);
    if (!cl.prefsPath.empty() && engine.prefs().dirty()) engine.prefs().save();
    return code;
}

int runGame(const CommandLine& cl, Registry& registry) {
    EngineOptions options;
    options.seed = cl.seed;
    options.headless = true;
    if (!cl.headless) std::cerr << "brightpath: no window in this build yet; running headless\n";
    Engine engine(registry, options);
    engine.log().setEcho(true);
    const std::string prefsPath = cl.prefsPath.empty() ? Prefs::defaultPath() : cl.prefsPath;
    engine.replacePrefs(std::make_unique<Prefs>(prefsPath, &engine.log()));

    std::string error;
    if (!engine.loadSceneNow(cl.scene, &error)) {
        std::cerr << "brightpath: " << error << "\n";
        return 1;
    }
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    for (long frame = 0; !engine.quitRequested() && !gStopRequested; ++frame) {
        if (cl.frames && frame >= *cl.frames) break;
        engine.runFrame(kFrameSec);
    }
    // Values written without an explicit save are kept at an orderly quit.
    if (engine.prefs().dirty() && !engine.prefs().save()) return 1;
    return 0;
}

}  // namespace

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
    registerGameTypes(registry);
    return cl->script.empty() ? runGame(*cl, registry) : runScript(*cl, registry);
}

}  // namespace bp
