/*
 * Tests a ball against a box in closed form when either object has no contact response, and leaves
 * other pairs to the test in `solid`. The choice is made once, when the pair's algorithm is
 * created, along with which side is the ball. Each processCollision then takes both world poses,
 * gets the normal, surface points and signed distance from ballBoxNearest, and hands a close
 * enough point to Bullet's result, which stores it in the pair's manifold. That manifold comes
 * from the caller or from the dispatcher, and the destructor releases only the latter.
 */
#include "platform/physics/TriggerBallBox.h"

#include <new>

namespace bp::physics_detail {

namespace {

bool isTrigger(const btCollisionObjectWrapper* w) { return !w->getCollisionObject()->hasContactResponse(); }

// The centre inside the box's core: out through the nearest face.
int shallowestAxis(const btVector3& p, const btVector3& core) {
    // With core (1, 2, 3) and p (0.5, 1.9, 0) the depths are 0.5, 0.1 and 3, so axis 1 wins; a tie
    // keeps the lower axis.
    int axis = 0;
    btScalar least = core[0] - btFabs(p[0]);
    for (int k = 1; k < 3; ++k) {
        const btScalar depth = core[k] - btFabs(p[k]);
        if (depth < least) {
            least = depth;
            axis = k;
        }
    }
    return axis;
}

}  // namespace

// A box shape is its core (the half extents less the margin) grown by the margin, a
// ball its centre grown by its radius: the distance is that of centre and core, less both.
BallBoxNearest ballBoxNearest(const btSphereShape& ball, const btTransform& ballPose, const btBoxShape& box,
                              const btTransform& boxPose) {
    const btVector3& core = box.getImplicitShapeDimensions();
    const btScalar margin = box.getMargin();
    const btScalar radius = ball.getRadius();
    const btVector3 centre = ballPose.getOrigin();
    const btVector3 p = boxPose.invXform(centre);
    // Clamping in the box's own frame gives the core's nearest point; a centre inside the core
    // comes back unchanged, leaving `away` zero.
    btVector3 nearest(btClamped(p.x(), -core.x(), core.x()), btClamped(p.y(), -core.y(), core.y()),
                      btClamped(p.z(), -core.z(), core.z()));
    const btVector3 away = p - nearest;
    const btScalar gap = away.length();
    btVector3 normal(0, 0, 0);
    btScalar coreDistance = gap;
    // A zero gap has no direction to divide out, so the normal then comes from the nearest face
    // and the core distance turns negative.
    if (gap > SIMD_EPSILON) {
        normal = away / gap;
    } else {
        const int axis = shallowestAxis(p, core);
        const btScalar side = p[axis] < 0 ? -1.f : 1.f;
        normal[axis] = side;
        nearest[axis] = side * core[axis];
        coreDistance = -(core[axis] - btFabs(p[axis]));
    }
    BallBoxNearest out;
    out.normal = boxPose.getBasis() * normal;
    out.onBox = boxPose * nearest + out.normal * margin;
    out.onBall = centre - out.normal * radius;
    // With core 0.96, margin 0.04 and radius 0.5 along x, a centre at 1.4 gives 0.44 - 0.04 - 0.5
    // = -0.1; one at 0.9 gives -0.06 - 0.04 - 0.5 = -0.6.
    out.distance = coreDistance - margin - radius;
    return out;
}

TriggerBallBoxAlgorithm::TriggerBallBoxAlgorithm(btPersistentManifold* shared, const btCollisionAlgorithmConstructionInfo& ci,
                                                 const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                                                 bool ballFirst)
    : btActivatingCollisionAlgorithm(ci, w0, w1), manifold_(shared), ballFirst_(ballFirst) {
    if (!manifold_) {
        manifold_ = m_dispatcher->getNewManifold(w0->getCollisionObject(), w1->getCollisionObject());
        ownManifold_ = true;
    }
}

TriggerBallBoxAlgorithm::~TriggerBallBoxAlgorithm() {
    if (ownManifold_ && manifold_) m_dispatcher->releaseManifold(manifold_);
}

// As Bullet's convex test reports: a point while the two are within the manifold's
// breaking distance, its normal on the second shape, then the manifold's old points
// refreshed.
void TriggerBallBoxAlgorithm::processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                                               const btDispatcherInfo&, btManifoldResult* result) {
    if (!manifold_) return;
    result->setPersistentManifold(manifold_);
    const btCollisionObjectWrapper* ballWrap = ballFirst_ ? w0 : w1;
    const btCollisionObjectWrapper* boxWrap = ballFirst_ ? w1 : w0;
    const BallBoxNearest n = ballBoxNearest(*static_cast<const btSphereShape*>(ballWrap->getCollisionShape()),
                                            ballWrap->getWorldTransform(),
                                            *static_cast<const btBoxShape*>(boxWrap->getCollisionShape()),
                                            boxWrap->getWorldTransform());
    const btScalar threshold = manifold_->getContactBreakingThreshold() + result->m_closestPointDistanceThreshold;
    if (n.distance < threshold) {
        // Bullet wants the point on the second shape and the normal pointing from it to the first,
        // so with the box first the normal flips and the ball's point is used.
        if (ballFirst_) result->addContactPoint(n.normal, n.onBox, n.distance);
        else result->addContactPoint(-n.normal, n.onBall, n.distance);
    }
    if (ownManifold_) result->refreshContactPoints();
}

void TriggerBallBoxAlgorithm::getAllContactManifolds(btManifoldArray& manifolds) {
    // A manifold handed in is its owner's to report; listing it here too would count it twice.
    if (manifold_ && ownManifold_) manifolds.push_back(manifold_);
}

btCollisionAlgorithm* TriggerBallBoxAlgorithm::CreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                                                  const btCollisionObjectWrapper* w0,
                                                                                  const btCollisionObjectWrapper* w1) {
    if (!isTrigger(w0) && !isTrigger(w1)) return solid->CreateCollisionAlgorithm(ci, w0, w1);
    // The dispatcher hands out this memory and takes it back itself, hence placement new.
    void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(TriggerBallBoxAlgorithm));
    const bool ballFirst = w0->getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
    return new (mem) TriggerBallBoxAlgorithm(ci.m_manifold, ci, w0, w1, ballFirst);
}

}  // namespace bp::physics_detail
