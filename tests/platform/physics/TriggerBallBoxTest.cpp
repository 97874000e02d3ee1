// A trigger that is a ball or a box, meeting the other shape: the sphere-box test
// the world uses for such pairs must say what Bullet's general convex test says, and
// touches must begin and end in the steps they did with the general test.
#include <gtest/gtest.h>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include "PhysicsFixture.h"
#include "platform/physics/TriggerBallBox.h"

namespace bp::test {
namespace {

// Bullet's general test of the same two shapes: GJK, and EPA once they overlap.
btPointCollector bulletsNearest(const btSphereShape& ball, const btTransform& ballPose, const btBoxShape& box,
                                const btTransform& boxPose) {
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btGjkPairDetector gjk(&ball, &box, &simplex, &epa);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = ballPose;
    input.m_transformB = boxPose;
    btPointCollector out;
    gjk.getClosestPoints(input, out, nullptr);
    return out;
}

// The deepest point a pair test reports, as the world's dispatcher answers it.
struct Deepest : btCollisionWorld::ContactResultCallback {
    bool hit = false;
    btScalar distance = BT_LARGE_FLOAT;
    btVector3 normalOnBox{0, 0, 0};
    btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*, int,
                             int) override {
        if (p.getDistance() < distance) {
            hit = true;
            distance = p.getDistance();
            normalOnBox = p.m_normalWorldOnB;
        }
        return 0;
    }
};

TEST(TriggerBallBox, TheSphereBoxTestFindsWhatTheConvexTestFinds) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    physics_detail::TriggerBallBoxCreateFunc ballBox(true);
    ballBox.solid = config.getCollisionAlgorithmCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE);
    dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &ballBox);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &config);

    btBoxShape box(btVector3(2.f, 1.f, 0.5f));
    const btTransform boxPose(btQuaternion(btVector3(0.3f, 1.f, 0.2f).normalized(), 0.7f), btVector3(1.f, 2.f, -3.f));
    btCollisionObject boxObject;
    boxObject.setCollisionShape(&box);
    boxObject.setWorldTransform(boxPose);
    struct Case {
        const char* where;
        btVector3 local;  // the ball's centre in the box's frame
        float radius;
    };
    const Case cases[] = {
        {"just apart, off a face", {0.3f, 1.51f, 0.1f}, 0.5f},
        {"touching a face", {0.2f, -0.1f, 1.2f}, 0.8f},
        {"over an edge", {-2.2f, 0.f, -0.7f}, 0.5f},
        {"over a corner", {2.1f, 1.1f, 0.6f}, 0.4f},
        {"centre just inside", {1.9f, 0.2f, 0.1f}, 0.5f},
        {"centre deep inside, nearest the short side", {0.4f, 0.3f, 0.2f}, 0.6f},
        {"a big ball round it all", {0.5f, 0.5f, 0.f}, 5.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        btSphereShape ball(c.radius);
        const btTransform ballPose(btQuaternion::getIdentity(), boxPose * c.local);
        btCollisionObject ballObject;
        ballObject.setCollisionShape(&ball);
        ballObject.setWorldTransform(ballPose);
        ballObject.setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        Deepest ours;
        world.contactPairTest(&ballObject, &boxObject, ours);
        const btPointCollector theirs = bulletsNearest(ball, ballPose, box, boxPose);
        ASSERT_TRUE(theirs.m_hasResult);
        ASSERT_EQ(ours.hit, theirs.m_distance < 0.02f) << "general test's distance " << theirs.m_distance;
        if (!ours.hit) continue;
        EXPECT_NEAR(ours.distance, theirs.m_distance, 2e-3f);
    }
}

// Where the moving shape stands at step k of the runs below: half a step off the
// 3 m marks, so no step stands on a boundary.
float moverX(int k) { return -6.05f + 0.1f * static_cast<float>(k); }
constexpr int kPassSteps = 120;

// One shape moved through the other along x in steps of 0.1 m, as game code moves a
// car: the touch begins in the first step their surfaces overlap, whichever is the
// trigger, the ball or the box, which one moves, and whichever entered the world
// first (Bullet tests the pair in that order). It ends where Bullet's own convex test
// ended it: the manifold keeps its last points a few steps after the surfaces part
// when the pair is a trigger moving on a body, and those steps are part of what the
// scripts have always heard.
class TriggerBallBoxSteps : public PhysicsFixture, public ::testing::Test {};

TEST_F(TriggerBallBoxSteps, TouchesBeginAndEndInTheStepsTheSurfacesMeetAndPart) {
    struct Case {
        const char* what;
        bool ballIsTrigger;
        bool ballMoves;
        bool ballFirst;
        int exitStep;  // x = 3.05 is step 91
    };
    const Case cases[] = {
        {"a notice sphere on a car passing a kerb", true, true, true, 100},
        {"the same, the kerb entered first", true, true, false, 100},
        {"a ball passing through a box trigger", false, true, true, 91},
        {"a box trigger on a car passing a post", false, false, false, 97},
        {"a moving box trigger over a sphere trigger", true, false, true, 97},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string tag = std::to_string(round++);
        // Ball of radius 2 and box of 2 m on a side, their centres level: they
        // touch while the centres are within 3 m along x.
        auto makeBall = [&] { return &ball("Ball" + tag, Vec3(0.f, 10.f, 0.f), 2.f); };
        auto makeBox = [&] { return &box("Box" + tag, Vec3(0.f, 10.f, 0.f), Vec3(2.f)); };
        Object* ballObject = c.ballFirst ? makeBall() : nullptr;
        Object* boxObject = makeBox();
        if (!ballObject) ballObject = makeBall();
        ballObject->getComponent<SphereCollider>()->setTrigger(c.ballIsTrigger);
        boxObject->getComponent<BoxCollider>()->setTrigger(!c.ballIsTrigger || !c.ballMoves);
        Object& mover = c.ballMoves ? *ballObject : *boxObject;
        body(mover, true);
        Touches& heard = touches(c.ballMoves ? *boxObject : *ballObject);
        int enteredAt = -1, exitedAt = -1;
        for (int k = 0; k <= kPassSteps; ++k) {
            mover.transform().setPosition(Vec3(moverX(k), 10.f, 0.f));
            steps(1);
            if (heard.enters == 1 && enteredAt < 0) enteredAt = k;
            if (heard.exits == 1 && exitedAt < 0) exitedAt = k;
        }
        EXPECT_EQ(enteredAt, 31) << "at x = -2.95";
        EXPECT_EQ(exitedAt, c.exitStep);
        EXPECT_EQ(heard.enters, 1);
        EXPECT_EQ(heard.exits, 1);
        EXPECT_EQ(heard.contacts(), 0);
        scene().destroy(*ballObject);
        scene().destroy(*boxObject);
        steps(1);
    }
}

}  // namespace
}  // namespace bp::test
