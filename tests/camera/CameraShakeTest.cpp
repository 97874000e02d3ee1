// The hit shake: over the follow camera's own placing, across the view only, dying
// away; afterwards the camera is exactly where it would have been, and a camera that
// nothing places comes back to its spot.
#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "camera/CameraShake.h"
#include "camera/CameraTypes.h"
#include "camera/ThirdPersonOrbitCamBasic.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/RenderTypes.h"

namespace bp::test {
namespace {

constexpr float kFrameSec = 1.f / 60.f;

// Two follow cameras on one walking hero, one of them with the shake after its
// follow camera, as the gameplay scene has it.
struct ShakeFixture {
    Registry registry;
    std::unique_ptr<Engine> engine;
    Object* hero = nullptr;
    Object* shaken = nullptr;
    Object* steady = nullptr;
    CameraShake* shake = nullptr;

    ShakeFixture() {
        registerPhysicsTypes(registry);
        registerRenderTypes(registry);
        registerCameraTypes(registry);
        engine = std::make_unique<Engine>(registry);
        Scene& s = engine->scene();
        hero = &s.createObject("Hero");
        shaken = &s.createObject("MainCamera");
        shaken->addComponent<ThirdPersonOrbitCamBasic>().player = hero;
        shake = &shaken->addComponent<CameraShake>();
        steady = &s.createObject("Twin");
        steady->addComponent<ThirdPersonOrbitCamBasic>().player = hero;
    }
    void frame() {
        hero->transform().translate(Vec3(0.02f, 0.f, 0.03f));
        engine->runFrame(kFrameSec);
    }
    Vec3 apart() const { return shaken->transform().position() - steady->transform().position(); }
};

TEST(CameraShake, ShakesAcrossTheViewOverTheFollowCameraAndLeavesItWhereItWouldBe) {
    ShakeFixture f;
    for (int i = 0; i < 30; ++i) f.frame();
    ASSERT_LT(glm::length(f.apart()), 1e-5f);
    f.shake->shake(0.05f, 0.25f);
    float most = 0.f;
    for (int i = 0; i < 15; ++i) {
        f.frame();
        const Vec3 d = f.apart();
        most = std::max(most, glm::length(d));
        EXPECT_LE(glm::length(d), 0.05f * 1.23f + 1e-4f);
        // Across the view: nothing along the camera's own facing, and no turn.
        EXPECT_NEAR(glm::dot(d, f.shaken->transform().forward()), 0.f, 1e-4f);
        EXPECT_LT(glm::length(f.shaken->transform().forward() - f.steady->transform().forward()), 1e-5f);
    }
    EXPECT_GT(most, 0.02f) << "it shook";
    for (int i = 0; i < 20; ++i) f.frame();
    EXPECT_FALSE(f.shake->shaking());
    EXPECT_LT(glm::length(f.apart()), 1e-5f) << "the shake leaves nothing behind";
}

TEST(CameraShake, ACameraNothingPlacesComesBackToItsSpot) {
    Registry registry;
    registerCameraTypes(registry);
    Engine engine(registry);
    Object& cam = engine.scene().createObject("Camera");
    const Vec3 spot(3.f, 2.f, -1.f);
    cam.transform().setPosition(spot);
    CameraShake& shake = cam.addComponent<CameraShake>();
    engine.runFrame(kFrameSec);
    shake.shake(0.08f, 0.3f);
    for (int i = 0; i < 30; ++i) engine.runFrame(kFrameSec);
    EXPECT_LT(glm::length(cam.transform().position() - spot), 1e-5f);
}

TEST(CameraShake, AWeakerShakeDoesNotCutAStrongerOneShortAndNoneGoesPastTheLimit) {
    ShakeFixture f;
    f.frame();
    f.shake->shake(0.5f, 0.5f);  // beyond maxMetres
    f.frame();
    f.shake->shake(0.01f, 0.05f);
    float most = 0.f;
    for (int i = 0; i < 12; ++i) {
        f.frame();
        most = std::max(most, glm::length(f.apart()));
    }
    EXPECT_TRUE(f.shake->shaking()) << "the strong one goes on past the weak one's end";
    EXPECT_GT(most, 0.04f);
    EXPECT_LE(most, f.shake->maxMetres * 1.23f);
}

}  // namespace
}  // namespace bp::test
