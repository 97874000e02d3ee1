// The game's own scenes against the loader's limits (SceneLoader.h): each must stay far
// inside them, so the limits refuse only files no level designer writes. A scene that
// grows past a quarter of one is a sign to raise the limit, with the README's figure.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/GameTypes.h"
#include "app/PlatformSetup.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneLoader.h"

namespace bp {
namespace {

TEST(SceneBudget, EveryShippedSceneIsFarInsideTheLoadersLimits) {
    Registry registry;
    registerPlatformTypes(registry);
    registerGameTypes(registry);
    Engine engine(registry, EngineOptions{});
    int scenes = 0;
    for (const auto& e : std::filesystem::directory_iterator(Engine::defaultAssetDir() + "/scenes")) {
        if (e.path().extension() != ".json") continue;
        const std::string name = e.path().stem().string();
        SCOPED_TRACE(name);
        SceneLoader loader(registry, Engine::defaultAssetDir());
        BuiltScene built;
        std::string error;
        ASSERT_TRUE(loader.loadScene(engine.scene(), name, built, error)) << error;
        std::printf("%-20s %6zu objects %6zu components, %d prefabs and %d objects deep\n", name.c_str(), built.objects,
                    built.components, built.deepestPrefab, built.deepestObject);
        EXPECT_LT(built.objects, SceneLoader::kMaxObjects / 4);
        EXPECT_LT(built.components, SceneLoader::kMaxComponents / 4);
        EXPECT_LE(built.deepestPrefab, SceneLoader::kMaxPrefabDepth / 4);
        EXPECT_LE(built.deepestObject, SceneLoader::kMaxObjectDepth / 4);
        ++scenes;
    }
    EXPECT_GE(scenes, 6);
}

}  // namespace
}  // namespace bp
