// The autopilot's runs: from the main menu, through the menus by taps, reproducible
// (the same seed and the same frames give the same milestones at the same game
// times, on a level and in free roam), and different plays for different seeds.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "app/PlatformSetup.h"
#include "autopilot/Autoplay.h"
#include "platform/core/Engine.h"
#include "platform/core/Prefs.h"
#include "platform/core/Registry.h"
#include "state/GameConstants.h"

namespace bp {
namespace {

struct Played {
    int code = -1;
    std::string out;
};

Played play(const AutoplayOptions& options) {
    Registry registry;
    registerPlatformTypes(registry);
    registerGameTypes(registry);
    EngineOptions eo;
    eo.seed = options.seed;
    Engine engine(registry, eo);
    installPlatform(engine, {});
    // As the game starts: a fresh process's state, the store prepared, the main menu.
    GameConstants::resetAll();
    prepareAutoplayStore(engine.prefs(), options);
    std::string error;
    EXPECT_TRUE(engine.loadSceneNow("MainMenu", error)) << error;
    std::ostringstream out, err;
    Played p;
    p.code = runAutoplay(engine, options, [&engine](float dt) { engine.runFrame(dt); }, out, err);
    p.out = out.str();
    EXPECT_EQ(err.str(), "");
    return p;
}

// Seeds change the autopilot's own choices (its reactions, which way round, its aim
// points): other milestones at other times, and the level won each time.
TEST(Autoplay, OtherSeedsPlayTheLevelOtherwiseAndWinIt) {
    std::string first;
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
        AutoplayOptions o;
        o.level = 5;
        o.seed = seed;
        const Played p = play(o);
        EXPECT_EQ(p.code, 0) << "seed " << seed << "\n" << p.out;
        EXPECT_NE(p.out.find("level 5: complete"), std::string::npos) << p.out;
        const std::string milestones = p.out.substr(p.out.find("level 5:\n"));
        if (first.empty()) first = milestones;
        else EXPECT_NE(milestones, first) << "seed " << seed << " played as seed 1 did";
    }
}

// The way in is a player's: the consent question, the play button, the mission
// choice, the level in the list, each tapped in turn before the level is played; a
// game not at its main menu is not one the autopilot starts from.
TEST(Autoplay, ReachesTheLevelFromTheMainMenuByTaps) {
    AutoplayOptions o;
    o.level = 2;
    const Played p = play(o);
    EXPECT_EQ(p.code, 0) << p.out;
    const std::vector<std::string> taps = {"(privacy: accept)", "(MainMenu: PlayButton)", "(ModeSelection: MissionsButton)",
                                           "(LevelSelection: Level2)", "level 2:\n", "level 2: complete"};
    std::size_t at = 0;
    for (const std::string& t : taps) {
        const std::size_t found = p.out.find(t, at);
        ASSERT_NE(found, std::string::npos) << t << " not after the step before it in\n" << p.out;
        at = found;
    }

    Registry registry;
    registerPlatformTypes(registry);
    registerGameTypes(registry);
    Engine engine(registry, EngineOptions{});
    installPlatform(engine, {});
    GameConstants::resetAll();
    std::string error;
    ASSERT_TRUE(engine.loadSceneNow("LevelSelection", error)) << error;
    std::ostringstream out, err;
    EXPECT_EQ(runAutoplay(engine, o, [&engine](float dt) { engine.runFrame(dt); }, out, err), 2);
    EXPECT_NE(err.str().find("not at its main menu"), std::string::npos) << err.str();
}

// The store --autoplay N plays on: the saved unlock key raised to N, never lowered.
TEST(Autoplay, TheStoreIsAPlayersWhoGotToTheLevel) {
    struct Case { int saved, level; bool all; int expected; };
    const Case cases[] = {{0, 7, false, 7}, {3, 7, false, 7}, {9, 7, false, 9}, {0, 1, false, 1}, {0, 5, true, 1}};
    for (const Case& c : cases) {
        Prefs prefs;
        if (c.saved) prefs.setInt(GameConstants::unlockedLevels, c.saved);
        AutoplayOptions o;
        o.level = c.level;
        o.all = c.all;
        prepareAutoplayStore(prefs, o);
        EXPECT_EQ(prefs.getInt(GameConstants::unlockedLevels, 1), c.expected) << c.saved << " " << c.level;
    }
}

TEST(Autoplay, SameSeedSameMilestones) {
    struct Case {
        int level;
        std::uint32_t seed;
        double wanderSec;
    };
    const Case cases[] = {{3, 7, 0.0}, {0, 11, 90.0}};
    for (const Case& c : cases) {
        AutoplayOptions o;
        o.level = c.level;
        o.seed = c.seed;
        o.wanderSec = c.wanderSec;
        const Played first = play(o), second = play(o);
        EXPECT_EQ(first.code, second.code) << "level " << c.level;
        EXPECT_EQ(first.out, second.out) << "level " << c.level;
        // Something happened worth a line beyond the header.
        EXPECT_GT(first.out.size(), 100u) << first.out;
    }
}

}  // namespace
}  // namespace bp
