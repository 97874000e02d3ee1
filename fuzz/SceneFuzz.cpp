// Fuzz target: the asset readers. Every input is read as each kind of JSON asset the
// game loads: a scene (which may place the real prefabs), a prefab placed by a scene,
// a material file and an animation controller. A refusal is the expected outcome for
// almost every input; what must never happen is a crash, a hang or a sanitizer report.
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneLoader.h"
#include "platform/render/Material.h"

namespace {

using bp::Json;

// assets/ as the loader sees it, with the input as one more prefab: "prefabs/fuzz".
struct AssetCopy {
    std::string dir = bp::fuzz::scratchFolder() + "/assets";
    std::string prefab = dir + "/prefabs/fuzz.json";
    std::string material = dir + "/fuzz-material.json";

    AssetCopy() {
        namespace fs = std::filesystem;
        fs::create_directories(dir + "/prefabs");
        for (const auto& e : fs::directory_iterator(std::string(BP_ASSET_DIR) + "/prefabs"))
            fs::create_symlink(e.path(), dir + "/prefabs/" + e.path().filename().string());
    }
};

bp::Engine& engine() {
    static bp::Engine* e = new bp::Engine(bp::fuzz::gameRegistry(), bp::EngineOptions{});
    return *e;
}

void buildScene(const Json& doc, const bp::JsonLines& lines, const std::string& file, const std::string& assetDir) {
    // A loader of its own per input: its prefab cache must not carry one input's
    // prefab into the next.
    bp::SceneLoader loader(bp::fuzz::gameRegistry(), assetDir);
    bp::BuiltScene out;
    std::string error;
    const bool built = loader.build(engine().scene(), doc, lines, file, out, error);
    if (!built && error.empty()) __builtin_trap();
    bp::fuzz::say(built ? "built " + std::to_string(out.roots.size()) + " roots" : error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static AssetCopy assets;
    const std::string text(reinterpret_cast<const char*>(data), size);

    Json doc;
    bp::JsonLines lines;
    std::string error;
    if (bp::SceneLoader::parse(text, "fuzz.json", doc, lines, error)) {
        buildScene(doc, lines, "fuzz.json", assets.dir);
        if (doc.is_object() && !doc.contains("objects")) {
            bp::fuzz::writeFile(assets.prefab, text);
            Json placing;
            bp::JsonLines placingLines;
            bp::SceneLoader::parse(R"({"objects": [{"prefab": "fuzz"}, {"name": "Spawner", "components": []}]})",
                                   "placing.json", placing, placingLines, error);
            buildScene(placing, placingLines, "placing.json", assets.dir);
        }
    } else {
        if (error.empty()) __builtin_trap();  // a refusal always says why
        bp::fuzz::say(error);
    }

    bp::fuzz::writeFile(assets.material, text);
    bp::MaterialLibrary materials;
    bp::fuzz::say(materials.loadFile(assets.material, error) ? "materials taken" : error);

    bp::fuzz::say(bp::parseAnimatorController(text, "fuzz-controller.json", error) ? "controller taken" : error);
    return 0;
}
