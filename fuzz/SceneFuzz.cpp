// Fuzz target: the asset readers. Every input is read as each kind of JSON asset the
// game loads: a scene (which may place the real prefabs), a prefab placed by a scene,
// a material file and an animation controller. A refusal is the expected outcome for
// almost every input; what must never happen is a crash, a hang or a sanitizer report.
//
// A scene input may bring prefab files of its own, so that chains and loops of files
// reach the loader from one input: {"prefabs": {"NAME": PREFAB, ...}, "objects": [...]}
// writes each PREFAB to prefabs/set/NAME.json (NAME of letters, digits, "-" and "_"),
// which the scene and the set's other files place as "set/NAME".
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

// The parser's line keys out of a tree that is written back out as a file.
void stripLines(Json& j) {
    if (j.is_object()) {
        j.erase(bp::SceneLoader::kLineKey);
        for (auto& [k, v] : j.items()) stripLines(v);
    } else if (j.is_array()) {
        for (auto& v : j) stripLines(v);
    }
}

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

// The prefab set of an input, written afresh; returns how many files it holds.
std::size_t writePrefabSet(const Json& set, const std::string& assetDir) {
    namespace fs = std::filesystem;
    constexpr std::size_t kMostFiles = 20000;
    const fs::path dir = fs::path(assetDir) / "prefabs" / "set";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    std::size_t n = 0;
    for (auto it = set.begin(); it != set.end() && n < kMostFiles; ++it) {
        const std::string& name = it.key();
        if (name.empty() || name.size() > 64 ||
            name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_") != std::string::npos)
            continue;
        Json prefab = it.value();
        stripLines(prefab);
        bp::fuzz::writeFile((dir / (name + ".json")).string(), prefab.dump());
        ++n;
    }
    return n;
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
        if (auto set = doc.is_object() ? doc.find("prefabs") : doc.end(); set != doc.end() && set->is_object()) {
            bp::fuzz::say("prefab set of " + std::to_string(writePrefabSet(*set, assets.dir)) + " files");
            doc.erase(set);
        }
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
