/*
 * Runs the per-object loops of Bullet's step over movers_, a list of rigid bodies, kinematic
 * objects and woken scenery, instead of the whole world. Adding, removing and waking objects
 * update the list and mark it unsorted; the box refresh and the island set-up sort it before they
 * walk it. The broadphase here picks how far ahead each object's box is grown.
 */
#include "platform/physics/MoversWorld.h"

#include <algorithm>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

namespace bp::physics_detail {

namespace {

// A mover: a rigid body, or a trigger riding on one (kinematic, of our own making).
bool isMover(const btCollisionObject* o) { return btRigidBody::upcast(o) || o->isKinematicObject(); }

}  // namespace

void MoversBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                               btDispatcher* dispatcher) {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // The prediction is one setting for the whole broadphase, so it is set anew before each box;
    // otherwise a dynamic body would inherit the margin of the kinematic object before it.
    setVelocityPrediction(o && o->isKinematicObject() ? kinematicPrediction_ : 0.f);
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
}

void MoversWorld::addMover(btCollisionObject* o) {
    // Bullet's addRigidBody calls the virtual addCollisionObject, so a body can arrive here twice;
    // a second entry would give it two island indices.
    if (std::find(movers_.begin(), movers_.end(), o) == movers_.end()) movers_.push_back(o);
}

void MoversWorld::removeMover(btCollisionObject* o) { std::erase(movers_, o); }

void MoversWorld::wake(btCollisionObject* o) {
    // Bullet ignores a plain activate on static or kinematic objects, so it has to be forced.
    o->activate(true);
    if (isMover(o)) return;
    addMover(o);
    moversUnsorted_ = true;
}

void MoversWorld::sortMovers() {
    if (!moversUnsorted_) return;
    // Bullet fills a removed object's place with the last one, so removals can reorder the array
    // as well.
    std::sort(movers_.begin(), movers_.end(),
              [](const btCollisionObject* a, const btCollisionObject* b) { return a->getWorldArrayIndex() < b->getWorldArrayIndex(); });
    moversUnsorted_ = false;
}

void MoversWorld::addCollisionObject(btCollisionObject* o, int group, int mask) {
    btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
    if (isMover(o)) addMover(o);
    moversUnsorted_ = true;
}

void MoversWorld::addRigidBody(btRigidBody* body) {
    btDiscreteDynamicsWorld::addRigidBody(body);
    addMover(body);
    moversUnsorted_ = true;
}

void MoversWorld::addRigidBody(btRigidBody* body, int group, int mask) {
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    addMover(body);
    moversUnsorted_ = true;
}

void MoversWorld::removeRigidBody(btRigidBody* body) {
    btDiscreteDynamicsWorld::removeRigidBody(body);
    removeMover(body);
    moversUnsorted_ = true;
}

void MoversWorld::removeCollisionObject(btCollisionObject* o) {
    btDiscreteDynamicsWorld::removeCollisionObject(o);
    removeMover(o);
    moversUnsorted_ = true;
}

// As btCollisionWorld::updateAabbs without forced updates: the active objects' AABBs.
void MoversWorld::updateAabbs() {
    sortMovers();
    for (btCollisionObject* o : movers_)
        if (o->isActive()) updateSingleAabb(o);
}

// As btDiscreteDynamicsWorld::saveKinematicState: awake kinematic bodies learn
// their velocity from how far they were moved.
void MoversWorld::saveKinematicState(btScalar timeStep) {
    for (btCollisionObject* o : movers_) {
        // The upcast gives null for riding triggers and scenery, which have no velocity to learn.
        btRigidBody* body = btRigidBody::upcast(o);
        if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject()) body->saveKinematicState(timeStep);
    }
}

// As btDiscreteDynamicsWorld::calculateSimulationIslands, with the island manager's
// updateActivationState and storeIslandActivationState over the movers: only
// dynamic bodies take part in islands; everything static or kinematic is tagged out.
void MoversWorld::calculateSimulationIslands() {
    sortMovers();
    btSimulationIslandManager& islands = *getSimulationIslandManager();
    int index = 0;
    for (btCollisionObject* o : movers_) {
        // The tag doubles as the object's union-find element: dynamic, kinematic, dynamic gives 0,
        // none, 1.
        if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
        o->setCompanionId(-1);
        o->setHitFraction(1.f);
    }
    // The elements must exist before findUnions and unite join them by tag.
    islands.initUnionFind(index);
    islands.findUnions(getDispatcher(), this);
    auto unite = [&](const btCollisionObject* a, const btCollisionObject* b) {
        if (a && b && !a->isStaticOrKinematicObject() && !b->isStaticOrKinematicObject())
            islands.getUnionFind().unite(a->getIslandTag(), b->getIslandTag());
    };
    for (int i = 0; i < m_predictiveManifolds.size(); ++i)
        unite(m_predictiveManifolds[i]->getBody0(), m_predictiveManifolds[i]->getBody1());
    for (int i = 0; i < m_constraints.size(); ++i)
        if (m_constraints[i]->isEnabled()) unite(&m_constraints[i]->getRigidBodyA(), &m_constraints[i]->getRigidBodyB());
    // This second walk has to count the same objects in the same order, so that index again names
    // each object's own element.
    index = 0;
    for (btCollisionObject* o : movers_) {
        if (!o->isStaticOrKinematicObject()) {
            o->setIslandTag(islands.getUnionFind().find(index));
            // From here m_sz holds the world array index, by which Bullet's island building finds
            // the object, and no longer a set size; any unite must therefore come before this
            // loop.
            islands.getUnionFind().getElement(index).m_sz = o->getWorldArrayIndex();
            o->setCompanionId(-1);
            ++index;
        } else {
            o->setIslandTag(-1);
            o->setCompanionId(-2);
        }
    }
}

}  // namespace bp::physics_detail
