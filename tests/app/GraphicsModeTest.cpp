// The settings' light mode is the gameplay scene's alone: with it saved, the menus are
// drawn at the full quality with their own shadows and post-processing, and only the
// gameplay scene draws at the light quality without them; choosing it in a menu
// changes the saved value and the buttons, not the menu's picture. The menus' block is
// drawn cheaper where that cannot be seen: its far ground is plain, in the colour its
// textured near ground takes on at a distance.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/GameTypes.h"
#include "app/PlatformSetup.h"
#include "frontend/Settings.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Prefs.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Patterns.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UiSystem.h"
#include "state/GameConstants.h"

namespace bp {
namespace {

constexpr float kFrameSec = 1.f / 60.f;

bool sameQuality(const RenderQuality& a, const RenderQuality& b) {
    return a.renderScale == b.renderScale && a.bloomLevels == b.bloomLevels && a.shadowResolution == b.shadowResolution &&
           a.anisotropy == b.anisotropy;
}

struct Game {
    Registry registry;
    std::unique_ptr<Engine> engine;

    Game() {
        GameConstants::resetAll();
        registerPlatformTypes(registry);
        registerGameTypes(registry);
        engine = std::make_unique<Engine>(registry, EngineOptions{});
        installPlatform(*engine, PlatformOptions{});
        engine->prefs().setInt(GameConstants::privacy, 1);
        engine->prefs().setInt(GameConstants::startCheck, 1);
    }
    ~Game() { GameConstants::resetAll(); }

    void load(const std::string& scene) {
        std::string error;
        ASSERT_TRUE(engine->loadSceneNow(scene, error)) << error;
        for (int i = 0; i < 2; ++i) engine->runFrame(kFrameSec);
    }
    const RenderQuality& quality() { return engine->system<RenderSystem>()->quality(); }
    // The scene's sun, as the renderer takes it.
    ShadowMode sunShadows() {
        Light* sun = engine->system<RenderSystem>()->mainLight();
        return sun ? sun->shadows : ShadowMode::None;
    }
    void tap(const std::string& name) {
        Object* o = engine->scene().find(name);
        ASSERT_TRUE(o) << name;
        std::string error;
        ASSERT_TRUE(engine->system<UiSystem>()->tap(*o, error)) << error;
        engine->runFrame(kFrameSec);
    }
};

TEST(GraphicsMode, WithTheLightModeSavedOnlyTheGameplaySceneDrawsLight) {
    Game game;
    game.engine->prefs().setInt(GameConstants::isShadowActive, 1);
    struct Step {
        const char* scene;
        bool light;
    } steps[] = {
        {"MainMenu", false}, {"ModeSelection", false}, {"LevelSelection", false}, {"GamePlay", true},
        // Back from play by the level list, which has no settings panel of its own.
        {"LevelSelection", false}, {"CharacterSelection", false}, {"VehicleSelection", false}, {"MainMenu", false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.scene);
        if (std::string(s.scene) == "GamePlay") GameConstants::activeLevel = 1;
        game.load(s.scene);
        EXPECT_TRUE(sameQuality(game.quality(), s.light ? RenderQuality::light() : RenderQuality::full()))
            << "scale " << game.quality().renderScale << ", bloom levels " << game.quality().bloomLevels;
        if (std::string(s.scene) == "MainMenu") {
            EXPECT_EQ(game.sunShadows(), ShadowMode::Hard) << "the menu keeps its shadows";
        }
        if (s.light) {
            EXPECT_EQ(game.sunShadows(), ShadowMode::None);
        }
    }
    EXPECT_EQ(game.engine->prefs().getInt(GameConstants::isShadowActive, -1), 1) << "the choice is kept as it was";
}

TEST(GraphicsMode, ChoosingInAMenuChangesTheSavedValueAndTheButtonsOnly) {
    Game game;
    game.load("MainMenu");
    ASSERT_EQ(game.engine->prefs().getInt(GameConstants::isShadowActive, -1), 1) << "a first run starts light";
    ASSERT_TRUE(sameQuality(game.quality(), RenderQuality::full()));
    game.tap("SettingsButton");
    game.tap("LightMode");  // shown in the light mode; pressed, it goes full
    EXPECT_EQ(game.engine->prefs().getInt(GameConstants::isShadowActive, -1), 0);
    EXPECT_TRUE(game.engine->scene().find("FullMode", true)->activeSelf());
    EXPECT_FALSE(game.engine->scene().find("LightMode", true)->activeSelf());
    game.tap("FullMode");
    EXPECT_EQ(game.engine->prefs().getInt(GameConstants::isShadowActive, -1), 1);
    EXPECT_TRUE(sameQuality(game.quality(), RenderQuality::full())) << "the menu's picture stays";
    EXPECT_EQ(game.sunShadows(), ShadowMode::Hard);

    // In play the same switch changes the picture at once, both ways.
    GameConstants::activeLevel = 1;
    game.load("GamePlay");
    ASSERT_TRUE(sameQuality(game.quality(), RenderQuality::light()));
    Object* panel = game.engine->scene().find("SettingsPanel", true);
    Settings* settings = panel ? panel->getComponent<Settings>() : nullptr;
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(settings->isGP);
    settings->toggleShadows(false);
    EXPECT_TRUE(sameQuality(game.quality(), RenderQuality::full()));
    EXPECT_EQ(game.sunShadows(), ShadowMode::Hard);
    settings->toggleShadows(true);
    EXPECT_TRUE(sameQuality(game.quality(), RenderQuality::light()));
}

float linearOf(float srgb) { return srgb <= 0.04045f ? srgb / 12.92f : std::pow((srgb + 0.055f) / 1.055f, 2.4f); }

// A textured surface far away shows its texture's mean (the mips average light, not
// bytes): the plain far piece must be that colour, or a seam shows where they meet.
TEST(GraphicsMode, TheMenuBlocksPlainFarGroundIsItsNearGroundSeenFromAfar) {
    Registry registry;
    Engine engine(registry, EngineOptions{});
    MaterialLibrary library;
    std::string errors;
    ASSERT_TRUE(library.loadDirectory(engine.assetDir() + "/materials", errors)) << errors;
    for (const auto& [nearName, farName] : {std::pair{"Grass", "GrassFar"}, std::pair{"Street", "StreetFar"}}) {
        SCOPED_TRACE(farName);
        const Material* near = library.find(nearName);
        const Material* far = library.find(farName);
        ASSERT_TRUE(near && far);
        EXPECT_TRUE(far->texture.empty());
        const PatternImage tex = makePattern(near->texture);
        ASSERT_GT(tex.width, 0) << near->texture;
        for (int c = 0; c < 3; ++c) {
            double mean = 0.0;
            for (std::size_t i = static_cast<std::size_t>(c); i < tex.rgba.size(); i += 4) mean += linearOf(tex.rgba[i] / 255.f);
            mean /= static_cast<double>(tex.rgba.size() / 4);
            const double seen = linearOf(near->color[c]) * mean;
            EXPECT_NEAR(linearOf(far->color[c]), seen, seen * 0.02) << "channel " << c;
        }
        EXPECT_EQ(far->smoothness, near->smoothness);
    }
}

}  // namespace
}  // namespace bp
