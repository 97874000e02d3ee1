// The movement framework and follow camera as a scene file sets them up: every
// field name the hero prefab uses loads, the pieces find each other, and the
// hero walks, flies and is followed; bad values are refused with file and line.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "MovementFixture.h"
#include "platform/core/SceneLoader.h"

namespace bp::test {
namespace {

struct SceneHero {
    MovementFixture f{[] {
        MovementOptions o;
        o.ground = false;
        return o;
    }()};
    Object* hero = nullptr;
    BasicBehaviour* manager = nullptr;
    FlyBehaviour* fly = nullptr;
    ThirdPersonOrbitCamBasic* follow = nullptr;

    SceneHero() {
        // The fixture's own hero stays out of the way, far below.
        f.hero->setActive(false);
        f.camObj->setActive(false);
        BuiltScene out;
        std::string error;
        const std::string path = std::string(BP_TEST_DATA) + "/movement/HeroMovement.json";
        EXPECT_TRUE(f.engine->loader().loadFile(f.scene(), path, out, error)) << error;
        f.scene().holdTemplates(std::move(out.templates));
        f.scene().attachRoots(std::move(out.roots));
        hero = f.scene().find("Hero");
        if (!hero) return;
        manager = hero->getComponent<BasicBehaviour>();
        fly = hero->getComponent<FlyBehaviour>();
        follow = f.scene().find("MainCamera")->getComponent<ThirdPersonOrbitCamBasic>();
    }
};

TEST(MovementScene, LoadsWiresAndPlays) {
    SceneHero s;
    ASSERT_NE(s.hero, nullptr);
    ASSERT_NE(s.manager, nullptr);
    EXPECT_EQ(s.manager->GetCamScript(), s.follow);
    s.f.frames(5);
    EXPECT_TRUE(s.manager->IsGrounded());

    s.f.setAxes(0.f, 1.f);
    s.f.frames(60);
    EXPECT_GT(s.hero->transform().position().z, 1.f);  // walked along the camera's facing

    s.f.setAxes(0.f, 0.f);
    s.f.press("Fly");
    ASSERT_TRUE(s.fly->flying());
    EXPECT_TRUE(s.hero->findPath("ThrustL")->activeSelf());
    EXPECT_TRUE(s.hero->findPath("ThrustR")->activeSelf());
    EXPECT_FALSE(s.hero->findPath("CarryThrustL")->activeSelf());
}

TEST(MovementScene, CameraBacksOffTheWallBehindTheWalkingHero) {
    SceneHero s;
    ASSERT_NE(s.follow, nullptr);
    // Walk backwards (towards the wall at z = -4) without turning the camera.
    s.f.setAxes(0.f, -1.f);
    s.f.frames(150);
    s.f.setAxes(0.f, 0.f);
    s.f.frames(60);
    const float heroZ = s.hero->transform().position().z;
    ASSERT_LT(heroZ, -1.f);
    // Pulled in from the 2 m rest offset; at most as far back as the wall's far face
    // (a camera the search places inside the slab sees it from within).
    EXPECT_GT(s.follow->clearViewOffset().z, -2.f);
    EXPECT_GT(s.follow->transform().position().z, -4.1f - 0.05f) << "hero at " << heroZ;
}

TEST(MovementScene, BadValuesAreRefusedWithFileAndLine) {
    MovementFixture f;
    const std::string text = R"({"objects": [
  {"name": "Hero", "components": [
    {"type": "FlyBehaviour",
     "thurstEffect": "Thrust"}]}
]})";
    Json doc;
    std::string error;
    ASSERT_TRUE(SceneLoader::parse(text, "bad-hero.json", doc, error)) << error;
    BuiltScene out;
    EXPECT_FALSE(f.engine->loader().build(f.scene(), doc, "bad-hero.json", out, error));
    EXPECT_NE(error.find("bad-hero.json:"), std::string::npos) << error;
    EXPECT_NE(error.find("thurstEffect"), std::string::npos) << error;
}

}  // namespace
}  // namespace bp::test
