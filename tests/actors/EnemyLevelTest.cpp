#include <gtest/gtest.h>

#include "actors/EnemyAI2.h"
#include "actors/EnemyTypes.h"
#include "actors/MuzzleFire.h"
#include "mission/MissionFixture.h"

namespace bp::test {
namespace {

// The mission fixture's gameplay scene with gunmen in a level: each an EnemyAI2 on
// its root and a MuzzleFire on a child, the gun already switched on by the scene.
struct GunmenLevel : MissionFixture {
    std::vector<EnemyAI2*> gunmen;

    explicit GunmenLevel(int level, int count) : MissionFixture(levelOptions(level, true)) {
        registerEnemyTypes(registry);
        for (int i = 0; i < count; ++i) {
            Object& g = scene().createObject("Gunman" + std::to_string(i + 1), levels[7]);
            EnemyAI2& ai = g.addComponent<EnemyAI2>();
            MuzzleFire& gun = scene().createObject("Gun", &g).addComponent<MuzzleFire>();
            gun.shouldShow = true;
            ai.muzzleFire = &gun;
            ai.gpm = gpm;
            ai.player = hero;
            lm->level8Enemies.push_back(&g);
            gunmen.push_back(&ai);
        }
    }
    bool gunOn(int i) const { return gunmen[static_cast<std::size_t>(i)]->muzzleFire->shouldShow; }
};

TEST(EnemyLevel, LevelEightsGunsGoQuietAtTheEndOfTheOpeningAndACloseDetectedGunmanFiresAgain) {
    GunmenLevel s(8, 3);
    // An entry that is no gunman, and one removed before the opening ends.
    Object& bystander = s.scene().createObject("Bystander", s.levels[7]);
    s.lm->level8Enemies.push_back(&bystander);
    Ref<Object> removed = &s.gunmen[1]->object();
    s.runUntil(3.0);
    s.scene().destroy(*removed);
    s.runUntil(6.1);
    EXPECT_FALSE(removed);
    EXPECT_TRUE(s.gunOn(0)) << "still on before resumeGame";
    s.runUntil(6.25);
    EXPECT_FALSE(s.gunOn(0));
    EXPECT_FALSE(s.gunOn(2));
    EXPECT_TRUE(s.mainCam->activeSelf()) << "the rest of the resume ran";

    // Gunman 1 notices the hero standing next to him; gunman 3 does not.
    const Vec3 at = s.hero->transform().position();
    s.gunmen[0]->transform().setPosition(at + Vec3(0.f, 0.f, 3.f));
    s.gunmen[2]->transform().setPosition(at + Vec3(0.f, 0.f, -3.f));
    s.gunmen[0]->markDetected();
    s.frames(1);
    EXPECT_TRUE(s.gunOn(0));
    EXPECT_FALSE(s.gunOn(2)) << "undetected, it stays silenced however close";
}

TEST(EnemyLevel, OtherLevelsLeaveTheGunsAlone) {
    GunmenLevel s(5, 2);
    s.runUntil(7.0);
    EXPECT_TRUE(s.mainCam->activeSelf());
    EXPECT_TRUE(s.gunOn(0));
    EXPECT_TRUE(s.gunOn(1));
}

TEST(EnemyLevel, SixGunmenDownCompleteLevelEight) {
    GunmenLevel s(8, 6);
    s.runUntil(6.5);
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(s.completePanel->activeSelf()) << i;
        s.gunmen[static_cast<std::size_t>(i)]->Damage(100);
        s.frames(1);
    }
    EXPECT_EQ(GameConstants::enemyDeadCount, 6);
    EXPECT_TRUE(s.completePanel->activeSelf());
}

}  // namespace
}  // namespace bp::test
