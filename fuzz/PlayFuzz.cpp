// Fuzz target: a scene that loads, played. The input is a scene file; when the loader
// takes it, the game starts on it (every system installed, headless) and runs a few
// frames, so the components meet the values a hostile file can give them. Refused
// files are fuzz_scene's business; this one is about what comes after the loader.
#include <filesystem>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "app/PlatformSetup.h"
#include "platform/audio/AudioClips.h"
#include "platform/core/Engine.h"

namespace {

// assets/ with the input as one more scene, "fuzz".
struct AssetCopy {
    std::string dir = bp::fuzz::scratchFolder() + "/play-assets";
    std::string scene = dir + "/scenes/fuzz.json";

    AssetCopy() {
        namespace fs = std::filesystem;
        const fs::path real(BP_ASSET_DIR);
        fs::create_directories(dir + "/scenes");
        for (const auto& e : fs::directory_iterator(real))
            if (e.path().filename() != "scenes") fs::create_symlink(e.path(), dir + "/" + e.path().filename().string());
        for (const auto& e : fs::directory_iterator(real / "scenes"))
            fs::create_symlink(e.path(), dir + "/scenes/" + e.path().filename().string());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr int kFrames = 4;
    static AssetCopy assets;
    static const std::shared_ptr<const bp::AudioClipBank> clips = bp::AudioClipBank::synthesize();
    bp::fuzz::writeFile(assets.scene, std::string_view(reinterpret_cast<const char*>(data), size));

    bp::EngineOptions options;
    options.assetDir = assets.dir;
    bp::Engine engine(bp::fuzz::gameRegistry(), options);
    bp::PlatformOptions platform;
    platform.clips = clips;
    bp::installPlatform(engine, platform);
    std::string error;
    if (!engine.loadSceneNow("fuzz", error)) {
        bp::fuzz::say(error);
        return 0;
    }
    for (int i = 0; i < kFrames; ++i) engine.runFrame(1.f / 60.f);
    bp::fuzz::say("played " + std::to_string(kFrames) + " frames");
    return 0;
}
