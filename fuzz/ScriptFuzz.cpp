// Fuzz target: the scenario-script reader and its commands. The input is a script,
// played against a fresh headless engine with the game's real scenes. Frames run as
// in a test, but at most kFrameBudget per input, so `run 3600` does not stall the
// fuzzer; wrong scripts must end with a message and exit code 2, never a crash.
#include <memory>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "app/PlatformSetup.h"
#include "app/ScenarioDriver.h"
#include "platform/audio/AudioClips.h"
#include "platform/core/Engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr long kFrameBudget = 10;
    const std::string text(reinterpret_cast<const char*>(data), size);
    bp::Engine engine(bp::fuzz::gameRegistry(), bp::EngineOptions{});
    // The clips are the same for every engine; synthesizing them would be most of an input's time.
    static const std::shared_ptr<const bp::AudioClipBank> clips = bp::AudioClipBank::synthesize();
    bp::PlatformOptions platform;
    platform.clips = clips;
    bp::installPlatform(engine, platform);
    std::ostringstream out, err;
    bp::ScenarioDriver driver(engine, out, err);
    long frames = 0;
    driver.setFrameRunner([&](float dt) {
        if (frames++ < kFrameBudget) engine.runFrame(dt);
    });
    const int code = driver.runText(text, "fuzz.bps");
    if (code < 0 || code > 2) __builtin_trap();
    if (code == 2 && err.str().find("fuzz.bps:") == std::string::npos) __builtin_trap();  // an error names its line
    return 0;
}
