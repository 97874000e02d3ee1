// Where the engine looks for its assets when none are named: beside an installed
// program first, then the folder the build was made from.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/core/Engine.h"

namespace bp::test {
namespace {

namespace fs = std::filesystem;

TEST(AssetDir, AnInstalledProgramFindsTheAssetsBesideItAndOthersTheBuildsFolder) {
    const fs::path prefix = fs::temp_directory_path() / ("bp-assetdir-" + std::to_string(::getpid()));
    fs::remove_all(prefix);
    fs::create_directories(prefix / "bin");
    const std::string program = (prefix / "bin" / "brightpath").string();
    std::ofstream(program).put('\n');

    // No assets there yet, or a share folder without scenes: the build's folder.
    EXPECT_EQ(Engine::assetDirFor(program, "/src/assets"), "/src/assets");
    fs::create_directories(prefix / "share" / "brightpath" / "assets" / "materials");
    EXPECT_EQ(Engine::assetDirFor(program, "/src/assets"), "/src/assets");

    fs::create_directories(prefix / "share" / "brightpath" / "assets" / "scenes");
    EXPECT_EQ(Engine::assetDirFor(program, "/src/assets"), (prefix / "share" / "brightpath" / "assets").string());
    EXPECT_EQ(Engine::assetDirFor("", "/src/assets"), "/src/assets") << "a program that cannot say where it is";
    fs::remove_all(prefix);

    // The test programs are not installed: they read the source tree's assets.
    EXPECT_TRUE(fs::is_directory(fs::path(Engine::defaultAssetDir()) / "scenes")) << Engine::defaultAssetDir();
}

}  // namespace
}  // namespace bp::test
