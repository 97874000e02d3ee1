// TriggerBallBox: which of Bullet's tests meets a ball and a box when either is a
// trigger. Included only by the physics layer's own .cpp files.
#pragma once

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>

namespace bp::physics_detail {

// Bullet's default configuration meets a ball and a box with its general convex
// test (GJK, and EPA when they overlap deeply), iterating towards what has a closed
// form; it leaves its own sphere-box test out because that test's normal is poor
// for resting contacts deep inside a box. An enemy's notice sphere lies over the
// street, the kerbs and the cars round it, so the general test ran dozens of times
// a step for triggers, which only need to know whether the two touch: for them
// Bullet's sphere-box test answers, through the same persistent manifold, with the
// same distance, so touches begin and end in the same steps. Pairs of two solid
// colliders keep the general test, and so do queries.
struct TriggerBallBoxCreateFunc final : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithmCreateFunc* solid = nullptr;  // the general test, for pairs without a trigger
    btSphereBoxCollisionAlgorithm::CreateFunc ballBox;

    // `ballFirst`: registered for (ball, box) rather than (box, ball).
    explicit TriggerBallBoxCreateFunc(bool ballFirst) { ballBox.m_swapped = !ballFirst; }
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* w0,
                                                   const btCollisionObjectWrapper* w1) override {
        const bool trigger = !w0->getCollisionObject()->hasContactResponse() || !w1->getCollisionObject()->hasContactResponse();
        return (trigger ? &ballBox : solid)->CreateCollisionAlgorithm(ci, w0, w1);
    }
};

}  // namespace bp::physics_detail
