// The direction arrows on a fighting level: the first arrow follows the enemy that
// started last (pursuers and gunmen alike), and an enemy that dies with an arrow on it
// hands that arrow to the live enemy nearest the hero; with none left it stays.
#include <gtest/gtest.h>

#include <vector>

#include "EnemyFixture.h"
#include "camera/MyLookAt.h"

namespace bp::test {
namespace {

class EnemyArrows : public ::testing::Test {
protected:
    void SetUp() override { GameConstants::resetAll(); }
    void TearDown() override { GameConstants::resetAll(); }
};

struct ArrowRange : EnemyRange {
    std::vector<MyLookAt*> looks;
    Object* marker = nullptr;  // what a destination point would have set

    ArrowRange() {
        marker = &scene().createObject("Marker");
        for (int i = 0; i < 2; ++i) {
            MyLookAt& look = scene().createObject("Arrow" + std::to_string(i)).addComponent<MyLookAt>();
            look.target = marker;
            looks.push_back(&look);
            gpm->arrow.push_back(&look.object());
        }
    }
    Object* aim(int i) const { return looks[static_cast<std::size_t>(i)]->target.get(); }
    void kill(Object& enemy) {
        hitWith(enemy, "shield");
        frames(1);
    }
};

TEST_F(EnemyArrows, TheFirstArrowFollowsTheEnemyThatStartedLast) {
    ArrowRange r;
    EnemyAI& first = r.pursuer("First", Vec3(-4.f, 0.f, 0.f));
    r.frames(1);
    EXPECT_EQ(r.aim(0), &first.object());
    Gunman second = r.gunman("Second", Vec3(4.f, 0.f, 0.f));
    r.frames(1);
    EXPECT_EQ(r.aim(0), second.root);
    EXPECT_EQ(r.aim(1), r.marker) << "the other arrows are not the enemies'";
}

TEST_F(EnemyArrows, AFallenTargetHandsItsArrowToTheLiveEnemyNearestTheHero) {
    ArrowRange r;  // the hero stands at (0, 0, 20)
    EnemyAI& near = r.pursuer("NearTheHero", Vec3(0.f, 0.f, 18.f), 180.f, 30, false);
    EnemyAI& besideTarget = r.pursuer("BesideTheTarget", Vec3(0.f, 0.f, 3.f), 0.f, 30, false);
    Gunman gunman = r.gunman("Gunman", Vec3(10.f, 0.f, 17.f), 0.f, 30);
    EnemyAI& asleep = r.pursuer("NotYetUp", Vec3(1.f, 0.f, 20.f), 0.f, 30, false);
    asleep.object().setActive(false);
    EnemyAI& target = r.pursuer("Target", Vec3(0.f, 0.f, 0.f), 0.f, 30, false);
    r.frames(1);
    ASSERT_EQ(r.aim(0), &target.object());

    r.kill(near.object());
    EXPECT_EQ(r.aim(0), &target.object()) << "a death elsewhere leaves the arrow";
    r.kill(target.object());
    EXPECT_EQ(r.aim(0), gunman.root) << "nearest the hero: the dead and the inactive do not count";
    r.kill(*gunman.root);
    EXPECT_EQ(r.aim(0), &besideTarget.object()) << "a gunman hands it on to a pursuer";
    r.kill(besideTarget.object());
    EXPECT_EQ(r.aim(0), &besideTarget.object()) << "none left: the arrow stays";
    EXPECT_EQ(r.aim(1), r.marker);
    EXPECT_EQ(GameConstants::enemyDeadCount, 4);
}

}  // namespace
}  // namespace bp::test
