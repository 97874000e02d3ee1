/*
 * Answers whether an object is a fighter, whether he is still up, and where he can be aimed at.
 * The sight test builds on fighterChest, trying the chest first and the head only if that ray is
 * blocked.
 */
#include "actors/Fighters.h"

#include "actors/EnemyAI.h"
#include "actors/EnemyAI2.h"
#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace bp {

namespace {
// From the upper chest to the head: a man's head is a hand's breadth under his top.
constexpr float kHeadBelowTop = 0.2f;
constexpr float kChestShare = 2.f / 3.f;
}  // namespace

bool standingFighter(const Object& o) {
    if (!o.activeInHierarchy()) return false;
    if (const EnemyAI* e = o.getComponent<EnemyAI>(); e && e->enabled() && !e->isDead) return true;
    if (const EnemyAI2* e = o.getComponent<EnemyAI2>(); e && e->enabled() && !e->isDead && !e->oneTimeCheck) return true;
    return false;
}

// Ignores the active, enabled and dead states that standingFighter checks.
bool isFighter(const Object& o) { return o.getComponent<EnemyAI>() || o.getComponent<EnemyAI2>(); }

Vec3 fighterChest(const Object& o) {
    if (const Collider* c = o.getComponent<Collider>(); c && c->enabled()) {
        const Bounds b = c->bounds();
        // Taken from the collider's current bounds: feet at 0 and a height of 1.8 m give 1.2 m.
        return Vec3(b.center.x, b.min().y + kChestShare * b.size().y, b.center.z);
    }
    return o.transform().position() + kUp * 1.2f;
}

std::optional<Vec3> fighterInSight(const Object& fighter, const Vec3& from, PhysicsWorld& world, const Object* self,
                                   std::vector<RaycastHit>& hits) {
    const Vec3 chest = fighterChest(fighter);
    Vec3 head = chest;
    // Only the height changes, so the head lies straight above the chest point. Without an enabled
    // collider both points are the same.
    if (const Collider* c = fighter.getComponent<Collider>(); c && c->enabled()) head.y = c->bounds().max().y - kHeadBelowTop;
    QueryOptions q;
    q.includeTriggers = false;
    q.ignore = self;
    for (const Vec3& at : {chest, head}) {
        const Vec3 to = at - from;
        const float len = glm::length(to);
        // Avoids dividing by a length near zero when the viewer is already at the point.
        if (len < 1e-3f) return at;
        bool clear = true;
        world.raycastAll(from, to / len, len, hits, q);
        // The first hit that is not a shield decides, so this relies on hits running from near to
        // far. No such hit leaves the way clear, and a hit on the fighter or one of his child
        // objects counts as seeing him.
        for (const RaycastHit& hit : hits) {
            // A shield in the air or lying spent hides nobody.
            if (hit.object->compareTag("shield")) continue;
            clear = hit.object == &fighter || hit.object->isDescendantOf(fighter);
            break;
        }
        if (clear) return at;
    }
    return std::nullopt;
}

}  // namespace bp
