/*
 * Checks how joints carry load, break, wait and let go, by stepping a world and reading the
 * joint's state, the force it reports and where the hanging body ends up. A joint with no
 * connected body holds on to the world, while one that was given a body depends on that body being
 * active. Breaking is announced through the recorded touches of the joint's object; letting go is
 * not a break.
 */
#include <gtest/gtest.h>

#include "PhysicsFixture.h"

namespace bp::test {
namespace {

struct Joints : PhysicsFixture, ::testing::Test {};

TEST(JointBreaks, AJointOfEachKindPulledPastItsBreakForceReportsOnceWithTheForce) {
    for (JointKind kind : {JointKind::Fixed, JointKind::Hinge, JointKind::Ball}) {
        SCOPED_TRACE(static_cast<int>(kind));
        PhysicsFixture f;
        Object& link = f.box("Link", Vec3(0.f, 5.f, 0.f), Vec3(0.2f, 1.f, 0.2f));
        RigidBody& rb = f.body(link);
        auto& joint = link.addComponent<Joint>();
        joint.kind = kind;
        // The anchor is in the link's own space: the top of a link 1 m tall, so it hangs from y =
        // 5.5.
        joint.anchor = Vec3(0.f, 0.5f, 0.f);
        joint.breakForce = 50.f;
        Touches& t = f.touches(link);
        f.steps(20);
        EXPECT_TRUE(joint.holding());
        EXPECT_NEAR(joint.currentForce(), 9.81f, 0.5f) << "it carries the link's weight";
        EXPECT_NEAR(link.transform().position().y, 5.f, 0.01f);
        EXPECT_TRUE(t.breaks.empty());
        // The pull and the weight make 209.81 against a limit of 50, while the weight alone stays
        // well below it.
        rb.addForce(Vec3(0.f, -200.f, 0.f));
        f.steps(5);
        ASSERT_EQ(t.breaks.size(), 1u);
        EXPECT_GT(t.breaks[0], 50.f);
        EXPECT_NEAR(t.breaks[0], 209.81f, 15.f) << "its weight and the pull";
        EXPECT_TRUE(joint.broken());
        EXPECT_FALSE(joint.holding());
        // Free fall over 0.6 s is about 1.8 m, enough to pass below 4.
        f.steps(30);
        EXPECT_EQ(t.breaks.size(), 1u) << "broken for good";
        EXPECT_LT(link.transform().position().y, 4.f) << "and the link falls";
    }
}

TEST_F(Joints, AnUnbreakableHingeBetweenTwoBodiesHolds) {
    Object& post = box("Post", Vec3(0.f, 5.f, 0.f));
    body(post, true);
    Object& door = box("Door", Vec3(1.f, 5.f, 0.f));
    body(door);
    auto& hinge = door.addComponent<Joint>();
    hinge.kind = JointKind::Hinge;
    hinge.connectedBody = post.getComponent<RigidBody>();
    // Half a metre to the left of a door centred at x = 1 is x = 0.5, the same point as pivot
    // below. The door's centre keeps that distance while it swings.
    hinge.anchor = Vec3(-0.5f, 0.f, 0.f);
    hinge.axis = Vec3(0.f, 0.f, 1.f);
    Touches& t = touches(door);
    steps(100);
    EXPECT_TRUE(t.breaks.empty());
    // Swings down about the hinge and hangs half a metre from it.
    const Vec3 pivot(-0.5f + 1.f, 5.f, 0.f);
    EXPECT_NEAR(glm::length(door.transform().position() - pivot), 0.5f, 0.02f);
    EXPECT_LT(door.transform().position().y, 5.f);
    EXPECT_NEAR(door.transform().position().z, 0.f, 1e-3f) << "turns only about its axis";
}

TEST_F(Joints, AJointWaitsForItsConnectedBodyAndLetsGoWhenItsBodyLeaves) {
    Object& anchor = box("Anchor", Vec3(0.f, 5.f, 3.f));
    anchor.setActive(false);
    body(anchor, true);
    Object& weight = ball("Weight", Vec3(0.f, 4.f, 3.f));
    body(weight);
    auto& j = weight.addComponent<Joint>();
    j.connectedBody = anchor.getComponent<RigidBody>();
    steps(2);
    EXPECT_FALSE(j.holding());
    anchor.setActive(true);
    // The weight fell for two steps while the joint was waiting, so it is put back before the
    // joint takes hold and must then stay at 4.
    weight.transform().setPosition(Vec3(0.f, 4.f, 3.f));
    steps(10);
    EXPECT_TRUE(j.holding());
    EXPECT_NEAR(weight.transform().position().y, 4.f, 0.01f);
    anchor.setActive(false);
    steps(10);
    EXPECT_FALSE(j.holding());
    EXPECT_FALSE(j.broken()) << "let go, not torn";
    EXPECT_LT(weight.transform().position().y, 3.9f);
    // With its body destroyed it does not fall back to holding on to the world.
    scene().destroy(anchor);
    steps(5);
    // The handle now reads null, just as for a joint that never had a body, yet this joint must
    // not hold.
    EXPECT_EQ(j.connectedBody.get(), nullptr);
    EXPECT_FALSE(j.holding());
}

}  // namespace
}  // namespace bp::test
