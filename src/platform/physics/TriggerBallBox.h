// TriggerBallBox: the touch test of a ball and a box when either is a trigger.
// Included only by the physics layer's own .cpp files.
#pragma once

#include <btBulletCollisionCommon.h>

namespace bp::physics_detail {

// Bullet meets a ball and a box with its general convex test (GJK, and EPA when they
// overlap deeply), iterating towards what has a closed form: the nearest point of the
// box, rounded by its margin as Bullet rounds it, to the ball's centre. An enemy's
// notice sphere lies over the street, the kerbs and the cars round it, so that test
// runs dozens of times a step. A trigger only needs to know whether the two touch,
// but the answer goes through the same persistent manifold as Bullet's own would, a
// point of the same distance, normal and place, so touches begin and end in the same
// steps. Pairs of two solid colliders keep Bullet's own test, and so do queries.
class TriggerBallBoxAlgorithm final : public btActivatingCollisionAlgorithm {
public:
    TriggerBallBoxAlgorithm(btPersistentManifold* shared, const btCollisionAlgorithmConstructionInfo& ci,
                            const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1, bool ballFirst);
    ~TriggerBallBoxAlgorithm() override;

    void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                          const btDispatcherInfo& info, btManifoldResult* result) override;
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&, btManifoldResult*) override {
        return 1.f;
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override;

    // Registered for ball-box and box-ball pairs; hands pairs without a trigger on to
    // `solid` (Bullet's own for them).
    struct CreateFunc final : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithmCreateFunc* solid = nullptr;
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* w0,
                                                       const btCollisionObjectWrapper* w1) override;
    };

private:
    btPersistentManifold* manifold_ = nullptr;
    bool ownManifold_ = false;
    bool ballFirst_ = true;
};

// The box's nearest point to the ball, both in world space, and their distance
// (negative when they overlap), with the normal from the box towards the ball.
struct BallBoxNearest {
    btVector3 onBox;
    btVector3 onBall;
    btVector3 normal;
    btScalar distance;
};
BallBoxNearest ballBoxNearest(const btSphereShape& ball, const btTransform& ballPose, const btBoxShape& box,
                              const btTransform& boxPose);

}  // namespace bp::physics_detail
