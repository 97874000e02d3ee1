#include "actors/Fighters.h"

#include "actors/EnemyAI.h"
#include "actors/EnemyAI2.h"
#include "platform/core/Object.h"
#include "platform/physics/Collider.h"

namespace bp {

bool standingFighter(const Object& o) {
    if (!o.activeInHierarchy()) return false;
    if (const EnemyAI* e = o.getComponent<EnemyAI>(); e && e->enabled() && !e->isDead) return true;
    if (const EnemyAI2* e = o.getComponent<EnemyAI2>(); e && e->enabled() && !e->isDead && !e->oneTimeCheck) return true;
    return false;
}

bool isFighter(const Object& o) { return o.getComponent<EnemyAI>() || o.getComponent<EnemyAI2>(); }

Vec3 fighterChest(const Object& o) {
    if (const Collider* c = o.getComponent<Collider>(); c && c->enabled()) return c->bounds().center;
    return o.transform().position() + kUp;
}

}  // namespace bp
