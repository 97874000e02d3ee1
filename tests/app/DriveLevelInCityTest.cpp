// Level 9 where it stands in the city, loaded as the game starts it: the way the
// arrows lead the President's car (start, the route's points, the estate's drop-off)
// runs clear of the roadworks' barriers, the river and the town's walls, and each
// roadworks is in plain sight from the chase camera some seconds before the car gets
// there, over the car's roof. A player has only the screen: a barrier hidden behind
// the car, or an arrow pointing through it, loses the level for him.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "app/PlatformSetup.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/nav/PathMover.h"
#include "platform/physics/PhysicsWorld.h"
#include "state/GameConstants.h"

namespace bp {
namespace {

class DriveLevel {
public:
    DriveLevel() {
        GameConstants::resetAll();
        GameConstants::activeMode = 1;
        GameConstants::activeLevel = 9;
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
    ~DriveLevel() { GameConstants::resetAll(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine_->runFrame(1.f / 60.f);
    }
    Object* find(const std::string& name) { return engine_->scene().find(name, true); }
    Scene& scene() { return engine_->scene(); }
    PhysicsWorld& physics() { return *engine_->system<PhysicsWorld>(); }
    const NavMesh& nav() { return engine_->system<NavigationSystem>()->mesh(); }

    bool loaded = false;

private:
    Registry registry_;
    std::unique_ptr<Engine> engine_;
};

Vec3 at(Object* o) { return o->transform().position(); }

TEST(DriveLevelInCity, TheArrowsWayRunsClearOfTheRoadworksTheRiverAndTheWalls) {
    DriveLevel l;
    ASSERT_TRUE(l.loaded);
    Object* car = l.find("PresidentCar9");
    Object* route = l.find("Route9");
    Object* goal = l.find("DropOff9");
    ASSERT_TRUE(car && route && goal);
    std::vector<Vec3> way{at(car)};
    for (const auto& p : route->children()) way.push_back(p->transform().position());
    way.push_back(at(goal));
    ASSERT_GE(way.size(), 6u);

    std::vector<RaycastHit> hits;
    for (std::size_t i = 0; i + 1 < way.size(); ++i) {
        const Vec3 a(way[i].x, 0.f, way[i].z), b(way[i + 1].x, 0.f, way[i + 1].z);
        SCOPED_TRACE("leg " + std::to_string(i) + " to (" + std::to_string(b.x) + ", " + std::to_string(b.z) + ")");
        if (i > 0) {
            const NavPoint p = l.nav().nearest(b, {1.f, 0.6f, 1.f});
            EXPECT_TRUE(p.valid()) << "a point off the streets";
        }
        const Vec3 dir = glm::normalize(b - a);
        const float len = glm::length(b - a);
        const Vec3 side(dir.z, 0.f, -dir.x);
        // The car's width (1.9 m) at bumper and roof height.
        for (float off : {-1.f, 0.f, 1.f})
            for (float y : {0.6f, 1.2f}) {
                const Vec3 from = a + side * off + Vec3(0.f, y, 0.f);
                l.physics().raycastAll(from, dir, len, hits);
                for (const RaycastHit& h : hits) {
                    const bool hazard = h.isTrigger && (h.object->compareTag("obstacle") || h.object->compareTag("Water"));
                    const bool wall = !h.isTrigger && !h.body;
                    EXPECT_FALSE(hazard || wall) << h.object->name() << " across the way, " << h.distance << " m on";
                }
            }
    }
}

// The town's cars drive through a barrier they meet (it stops only the player): while
// the level plays none that is on the road has a path through one.
TEST(DriveLevelInCity, NoCarOnTheRoadHasAPathThroughTheRoadworks) {
    DriveLevel l;
    ASSERT_TRUE(l.loaded);
    l.frames(2);
    std::vector<PathMover*> movers;
    for (const auto& root : l.scene().roots()) root->getComponentsInChildren(movers);
    ASSERT_GT(movers.size(), 10u);
    std::vector<RaycastHit> hits;
    for (PathMover* m : movers) {
        if (!m->object().activeInHierarchy() || !m->path) continue;
        SCOPED_TRACE(m->object().name());
        const auto& points = m->path->children();
        const std::size_t n = points.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (i + 1 == n && !m->loop) break;
            const Vec3 a = points[i]->transform().position() + Vec3(0.f, 0.8f, 0.f);
            const Vec3 b = points[(i + 1) % n]->transform().position() + Vec3(0.f, 0.8f, 0.f);
            if (glm::length(b - a) < 0.01f) continue;
            l.physics().raycastAll(a, glm::normalize(b - a), glm::length(b - a), hits);
            for (const RaycastHit& h : hits)
                EXPECT_FALSE(h.isTrigger && h.object->compareTag("obstacle"))
                    << "through " << h.object->parent()->name() << " between points " << i << " and " << (i + 1) % n;
        }
    }
}

TEST(DriveLevelInCity, EachRoadworksIsInSightFromTheChaseCameraThreeSecondsAhead) {
    DriveLevel l;
    ASSERT_TRUE(l.loaded);
    Object* car = l.find("PresidentCar9");
    Object* camera = l.find("MainCamera");
    ASSERT_TRUE(car && camera);
    // Three seconds at 14 m/s, the pace a player keeps up the avenue.
    constexpr float kAheadM = 42.f;
    for (const char* name : {"Roadworks91", "Roadworks92"}) {
        SCOPED_TRACE(name);
        Object* works = l.find(name);
        ASSERT_NE(works, nullptr);
        const Vec3 w = at(works);
        // The car is held while the briefing is up; the chase camera settles behind it.
        car->transform().setPosition(Vec3(w.x, 0.05f, w.z - kAheadM));
        l.frames(120);
        const Vec3 eye = at(camera);
        ASSERT_LT(eye.z, w.z - kAheadM) << "the camera is behind the car";
        QueryOptions q;
        q.includeTriggers = false;
        for (const char* part : {"BeaconLeft", "BeaconRight", "Sign", "StripeMiddle"}) {
            SCOPED_TRACE(part);
            Object* target = nullptr;
            for (const auto& c : works->children())
                if (c->name() == part) target = c.get();
            ASSERT_NE(target, nullptr);
            const Vec3 to = at(target) - eye;
            RaycastHit hit;
            const bool blocked = l.physics().raycast(eye, to, glm::length(to) - 0.3f, hit, q);
            EXPECT_FALSE(blocked) << "hidden by " << (hit.object ? hit.object->name() : "?");
            // Seen over the roof, not through a gap beside it: the line to it clears the
            // car's top (1.6 m with the President's head) where it passes the car.
            const float t = (car->transform().position().z + 2.5f - eye.z) / to.z;
            EXPECT_GT(eye.y + to.y * t, 1.6f);
        }
    }
}

}  // namespace
}  // namespace bp
