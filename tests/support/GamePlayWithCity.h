// The gameplay scene with the city in place of the test block, for the tests and
// benchmarks of the city. Until the levels' chains move into the city the shipped
// scene stands on the block (their scenarios are played there); this makes a copy of
// it that places city/City instead, with the city's scene settings, in a scratch
// asset folder whose prefabs, materials and animation controllers are the game's own.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include <unistd.h>

#include <nlohmann/json.hpp>

#ifndef BP_ASSET_DIR
#error "BP_ASSET_DIR names the game's assets folder"
#endif

namespace bp::test {

// What the city asks of the scene it stands in: a navigation bake coarse enough to
// cover the whole town in a fraction of a second, a camera that sees to the fog, and a
// sky whose colour below the horizon meets the fogged land without a seam.
inline void applyCitySettings(nlohmann::json& scene) {
    scene["settings"]["navigation"]["cellSize"] = 0.4;
    for (nlohmann::json& o : scene["objects"]) {
        if (o.value("prefab", "") == "CityBlock") o["prefab"] = "city/City";
        if (!o.contains("components")) continue;
        for (nlohmann::json& c : o["components"]) {
            if (c.value("type", "") == "Sky") c["groundColor"] = {0.6, 0.66, 0.72, 1};
            if (c.value("type", "") == "Camera") {
                c["near"] = 0.3;
                c["far"] = 1400;
            }
        }
    }
}

// Fills `assetDir` with the scratch folder and returns true, or false with `error`
// saying why.
inline bool gamePlayWithCity(std::string& assetDir, std::string& error) {
    namespace fs = std::filesystem;
    // Made once per process and removed when it ends (the links, not what they name).
    static struct Scratch {
        std::string dir;
        ~Scratch() {
            std::error_code ignored;
            if (!dir.empty()) fs::remove_all(dir, ignored);
        }
    } scratch;
    std::string& made = scratch.dir;
    if (!made.empty()) {
        assetDir = made;
        return true;
    }
    std::error_code ec;
    const fs::path assets(BP_ASSET_DIR);
    const fs::path dir = fs::temp_directory_path(ec) / ("bp-city-" + std::to_string(::getpid()));
    fs::remove_all(dir, ec);
    fs::create_directories(dir / "scenes", ec);
    if (ec) {
        error = "cannot make " + dir.string() + ": " + ec.message();
        return false;
    }
    for (const char* part : {"prefabs", "materials", "anim"}) {
        fs::create_directory_symlink(assets / part, dir / part, ec);
        if (ec) {
            error = "cannot link " + (dir / part).string() + ": " + ec.message();
            return false;
        }
    }
    std::ifstream in(assets / "scenes" / "GamePlay.json");
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json scene = nlohmann::json::parse(text.str(), nullptr, false);
    if (scene.is_discarded() || !scene.contains("objects")) {
        error = "the gameplay scene does not parse";
        return false;
    }
    applyCitySettings(scene);
    std::ofstream out(dir / "scenes" / "GamePlay.json");
    out << scene.dump(1);
    if (!out) {
        error = "cannot write the scratch gameplay scene";
        return false;
    }
    made = assetDir = dir.string();
    return true;
}

}  // namespace bp::test
