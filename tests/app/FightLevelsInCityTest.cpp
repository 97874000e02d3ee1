// The fights of levels 3, 5 and 8 where they stand in the city (the mall's hall, the
// bank's ATM, the police yard), each loaded as the game starts the level. The scenario
// scripts play them with the enemies brought in front of the hero; these check what a
// player on foot relies on instead: every enemy stands clear on the street network
// with a way to the hero, and once it has noticed him it runs him down over the mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "actors/EnemyAI.h"
#include "actors/EnemyAI2.h"
#include "actors/Player.h"
#include "app/GameTypes.h"
#include "app/PlatformSetup.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "state/GameConstants.h"

namespace bp {
namespace {

struct FightLevel {
    int level;
    const char* root;
    const char* start;
    size_t enemies;
    // How near a noticed enemy comes: its agent stops at its stopping distance from
    // the hero's capsule, give or take the crowd jostling round him.
    float closeIn;
};

const FightLevel kLevels[] = {
    {3, "Level3", "Start3", 3, 2.5f},
    {5, "Level5", "Start5", 5, 2.5f},
    {8, "Level8", "Start8", 6, 4.5f},
};

// One level's gameplay scene, loaded and past its first frame (hero on his mark).
class LevelScene {
public:
    explicit LevelScene(int level) {
        GameConstants::resetAll();
        GameConstants::activeMode = 1;
        GameConstants::activeLevel = level;
        registerPlatformTypes(registry_);
        registerGameTypes(registry_);
        engine_ = std::make_unique<Engine>(registry_);
        installPlatform(*engine_, {});
        std::string error;
        loaded = engine_->loadSceneNow("GamePlay", error);
        EXPECT_TRUE(loaded) << error;
        if (loaded) frames(1);
        engine_->system<PhysicsWorld>()->syncTransforms();
    }
    ~LevelScene() { GameConstants::resetAll(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine_->runFrame(1.f / 60.f);
    }
    Object* find(const std::string& name) { return engine_->scene().find(name, true); }
    const NavMesh& nav() { return engine_->system<NavigationSystem>()->mesh(); }
    PhysicsWorld& physics() { return *engine_->system<PhysicsWorld>(); }

    // The level's enemies, pursuers and gunmen alike, by their root objects.
    std::vector<Object*> enemies(const char* root) {
        std::vector<Object*> out;
        Object* r = find(root);
        if (!r) return out;
        std::vector<EnemyAI*> pursuers;
        std::vector<EnemyAI2*> gunmen;
        r->getComponentsInChildren(pursuers, true);
        r->getComponentsInChildren(gunmen, true);
        for (EnemyAI* e : pursuers) out.push_back(&e->object());
        for (EnemyAI2* e : gunmen) out.push_back(&e->object());
        return out;
    }
    static void notice(Object* enemy) {
        if (EnemyAI* e = enemy->getComponent<EnemyAI>()) e->markDetected();
        if (EnemyAI2* e = enemy->getComponent<EnemyAI2>()) e->markDetected();
    }

    bool loaded = false;

private:
    Registry registry_;
    std::unique_ptr<Engine> engine_;
};

float flatDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST(FightLevelsInCity, EveryEnemyStandsClearOnTheStreetNetworkWithAWayToTheHero) {
    for (const FightLevel& l : kLevels) {
        SCOPED_TRACE("level " + std::to_string(l.level));
        LevelScene s(l.level);
        ASSERT_TRUE(s.loaded);
        Object* start = s.find(l.start);
        ASSERT_NE(start, nullptr);
        const NavPoint street = s.nav().nearest(start->transform().position(), {1.f, 0.6f, 1.f});
        ASSERT_TRUE(street.valid());
        const std::vector<Object*> enemies = s.enemies(l.root);
        EXPECT_EQ(enemies.size(), l.enemies);
        std::vector<Vec3> corners;
        for (Object* e : enemies) {
            SCOPED_TRACE(e->name());
            const Vec3 feet = e->transform().position();
            const NavPoint p = s.nav().nearest(feet, {0.6f, 0.6f, 0.6f});
            ASSERT_TRUE(p.valid()) << "off the walkable mesh";
            EXPECT_EQ(p.island, street.island) << "on an island of its own";
            EXPECT_LT(flatDistance(p.position, feet), 0.25f) << "inside an obstacle's carved border";
            EXPECT_NEAR(p.position.y, feet.y, 0.2f) << "floating or sunk";
            NavAgent* agent = e->getComponent<NavAgent>();
            ASSERT_NE(agent, nullptr);
            EXPECT_TRUE(agent->isOnNavMesh());
            bool complete = false;
            EXPECT_TRUE(s.nav().findPath(feet, start->transform().position(), corners, &complete));
            EXPECT_TRUE(complete) << "no way to the hero's start";
            // Nothing solid within the body's reach at knee, waist and chest height.
            QueryOptions q;
            q.includeTriggers = false;
            q.ignore = e;
            for (float y : {0.5f, 1.f, 1.5f}) {
                for (int k = 0; k < 8; ++k) {
                    const float a = static_cast<float>(k) * 0.785398f;
                    const Vec3 dir{std::sin(a), 0.f, std::cos(a)};
                    RaycastHit hit;
                    EXPECT_FALSE(s.physics().raycast(feet + Vec3(0.f, y, 0.f), dir, 0.45f, hit, q))
                        << "touches " << (hit.object ? hit.object->name() : std::string("?")) << " at height " << y;
                }
            }
        }
    }
}

TEST(FightLevelsInCity, NoticedEnemiesRunTheHeroDownFromWhereTheyStand) {
    for (const FightLevel& l : kLevels) {
        SCOPED_TRACE("level " + std::to_string(l.level));
        LevelScene s(l.level);
        ASSERT_TRUE(s.loaded);
        Object* hero = s.find("Hero");
        ASSERT_NE(hero, nullptr);
        // The hero stands his ground on his mark; he must live long enough to be reached.
        hero->getComponent<Player>()->currentHealth = 1000000;
        const std::vector<Object*> enemies = s.enemies(l.root);
        ASSERT_EQ(enemies.size(), l.enemies);
        for (Object* e : enemies) LevelScene::notice(e);
        s.frames(25 * 60);
        for (Object* e : enemies) {
            EXPECT_LT(flatDistance(e->transform().position(), hero->transform().position()), l.closeIn)
                << e->name() << " did not reach the hero";
        }
    }
}

}  // namespace
}  // namespace bp
