// The menus as the game loads them: the hero standing in the main menu's and the
// mode choice's backdrop is the one the player has, and a link that no browser
// opens is said in the log and on the screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/GameTypes.h"
#include "app/PlatformSetup.h"
#include "platform/core/Engine.h"
#include "platform/core/Links.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Prefs.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/UiSystem.h"
#include "state/GameConstants.h"

namespace bp {
namespace {

constexpr float kFrameSec = 1.f / 60.f;

struct Game {
    Registry registry;
    std::unique_ptr<Engine> engine;

    explicit Game(PlatformOptions options = {}) {
        GameConstants::resetAll();
        registerPlatformTypes(registry);
        registerGameTypes(registry);
        engine = std::make_unique<Engine>(registry, EngineOptions{});
        installPlatform(*engine, options);
    }
    ~Game() { GameConstants::resetAll(); }

    void load(const std::string& scene) {
        std::string error;
        ASSERT_TRUE(engine->loadSceneNow(scene, error)) << error;
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->runFrame(kFrameSec);
    }
    void tap(const std::string& name) {
        Object* o = engine->scene().find(name);
        ASSERT_TRUE(o) << name;
        std::string error;
        ASSERT_TRUE(engine->system<UiSystem>()->tap(*o, error)) << error;
        frames(1);
    }
    // The material the hero figure's suit wears: "HeroSuit" for look 1, "HeroSuit3" for look 3.
    std::string suit() {
        Object* hero = engine->scene().find("Hero", true);
        Object* hips = hero ? hero->findPath("Hips/Shape") : nullptr;
        const MeshRenderer* r = hips ? hips->getComponent<MeshRenderer>() : nullptr;
        return r ? r->material(0) : "<no hero>";
    }
};

TEST(MenuBackdrop, TheHeroStandingThereIsTheOneThePlayerHas) {
    struct Case {
        const char* what;
        int activeCharacter;
        const char* boughtKey;  // the ownership flag stored as 1, or none
        const char* suit;
    };
    const Case cases[] = {
        {"the free hero", 1, nullptr, "HeroSuit"},
        // The vehicle scene keeps its choice in the same field: the coupe is number 2.
        {"the coupe chosen in the vehicle scene, hero 2 never bought", 2, nullptr, "HeroSuit"},
        {"hero 2 bought", 2, "bus1", "HeroSuit2"},
        {"hero 3 bought and chosen", 3, "bus2", "HeroSuit3"},
        {"hero 4 not bought, hero 3 bought", 4, "bus2", "HeroSuit"},
        {"a number beyond the shop", 7, nullptr, "HeroSuit"},
    };
    for (const char* scene : {"MainMenu", "ModeSelection"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(scene) + ": " + c.what);
            Game g;
            g.engine->prefs().setInt(GameConstants::privacy, 1);
            if (c.boughtKey) g.engine->prefs().setInt(c.boughtKey, 1);
            GameConstants::activeCharacter = c.activeCharacter;
            g.load(scene);
            EXPECT_EQ(g.suit(), c.suit);
        }
}

TEST(MenuLinks, ALinkNoBrowserOpensIsSaidInTheLogAndOnTheScreen) {
    bool browserWorks = false;
    PlatformOptions o;
    o.openLinks = true;
    o.browser = [&browserWorks](const std::string&, std::string& why) {
        if (!browserWorks) why = "xdg-open reported error or failed to launch: 3";
        return browserWorks;
    };
    Game g(o);
    g.engine->prefs().setInt(GameConstants::privacy, 1);
    g.load("MainMenu");
    UiSystem& ui = *g.engine->system<UiSystem>();
    g.engine->log().clear();
    g.tap("RateButton");
    const std::string url = GameConstants::rateUsLink;
    EXPECT_TRUE(g.engine->log().contains("link: could not open " + url + ": xdg-open reported error or failed to launch: 3"))
        << "the log says which link and why";
    EXPECT_NE(ui.notice().find("Could not open the link"), std::string::npos) << "the screen says so: " << ui.notice();
    EXPECT_NE(ui.notice().find(url), std::string::npos) << "with the address, to type in elsewhere";
    EXPECT_EQ(g.engine->links().failures(), 1u);

    // It stays up a few seconds of real time, a paused game's included, then goes.
    g.engine->setTimeScale(0.f);
    g.frames(static_cast<int>(UiSystem::kNoticeSec / kFrameSec) - 2);
    EXPECT_FALSE(ui.notice().empty());
    g.frames(3);
    EXPECT_TRUE(ui.notice().empty());
    g.engine->setTimeScale(1.f);

    // A link that opens says nothing.
    browserWorks = true;
    g.engine->log().clear();
    g.tap("MoreButton");
    EXPECT_EQ(g.engine->links().last(), GameConstants::moreAppsLink);
    EXPECT_TRUE(ui.notice().empty());
    for (const std::string& line : g.engine->log().lines()) EXPECT_NE(line.rfind("link:", 0), 0u) << line;
}

}  // namespace
}  // namespace bp
