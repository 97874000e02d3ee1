// The autopilot's runs are reproducible: the same seed and the same frames give the
// same milestones at the same game times, on a level and in free roam.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "app/GameTypes.h"
#include "app/PlatformSetup.h"
#include "autopilot/Autoplay.h"
#include "platform/core/Engine.h"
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
