// MoversWorld: the physics world's Bullet world. Included only by the physics
// layer's own .cpp files.
#pragma once

#include <vector>

#include <btBulletDynamicsCommon.h>

namespace bp::physics_detail {

// Bullet's dynamics world, with the walks its step makes over every collision object
// (AABB refresh, kinematic velocities, the set-up of simulation islands) narrowed to
// the objects that can move in a step: rigid bodies and the triggers riding on them.
// Scenery is never moved by a step (the world moves it between steps and refreshes
// its AABB then), sleeps, and never joins an island, so leaving it out changes
// nothing; the movers are still visited in Bullet's order (world array index), so a
// step comes out exactly as Bullet's own. Scenery that something woke (wake) is
// walked from then on too, as Bullet would while it is awake.
// Bullet's broadphase, its boxes for kinematic objects (bodies game code moves, and
// the triggers riding on bodies) grown ahead of them as they move
// (kBroadphasePrediction in PhysicsWorldImpl.h): a car moves a few centimetres a
// step, and with a tight box the broadphase searches both of its trees for it again
// in every step. Dynamic bodies keep Bullet's tight boxes, so the pairs they are in,
// whose collision algorithms Bullet allocates as they come and go, come and go as
// they always did. A grown box leaves pairs behind it when it moves on; Bullet
// drops such pairs a tenth of them a step, and only in steps something moved, so a
// city that has come to rest would keep testing them for good (their objects asleep,
// but still looked at every step): this one looks over all of them in each step
// something moved.
class MoversBroadphase final : public btDbvtBroadphase {
public:
    explicit MoversBroadphase(float kinematicPrediction) : kinematicPrediction_(kinematicPrediction) { m_cupdates = 100; }
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax, btDispatcher* dispatcher) override;

private:
    float kinematicPrediction_;
};

class MoversWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    void addCollisionObject(btCollisionObject* o, int group = btBroadphaseProxy::StaticFilter,
                            int mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter) override;
    void addRigidBody(btRigidBody* body) override;
    void addRigidBody(btRigidBody* body, int group, int mask) override;
    void removeRigidBody(btRigidBody* body) override;
    void removeCollisionObject(btCollisionObject* o) override;

    void updateAabbs() override;
    // Activates an object, keeping it on the walks if it is scenery.
    void wake(btCollisionObject* o);

protected:
    void saveKinematicState(btScalar timeStep) override;
    void calculateSimulationIslands() override;

private:
    void addMover(btCollisionObject* o);
    void removeMover(btCollisionObject* o);
    // In world array order, which any addition or removal may change.
    void sortMovers();
    std::vector<btCollisionObject*> movers_;
    bool moversUnsorted_ = false;
};

}  // namespace bp::physics_detail
