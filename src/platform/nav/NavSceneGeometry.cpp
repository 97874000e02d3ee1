/*
 * Collects the scene's fixed solid colliders as boxes, in the order the object walk meets them;
 * the cache key and the recheck after loading both depend on that order.
 */
#include "platform/nav/NavSceneGeometry.h"

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"

namespace bp {

void gatherStaticColliders(Engine& engine, std::vector<NavBox>& out) {
    out.clear();
    engine.scene().forEachObject([&out](Object& o) {
        if (!o.activeInHierarchy()) return;
        for (const auto& c : o.components()) {
            const auto* col = dynamic_cast<const Collider*>(c.get());
            if (!col || !col->isActiveAndEnabled() || col->isTrigger() || col->attachedRigidBody()) continue;
            const Transform& t = o.transform();
            NavBox box;
            // Set before the centre, whose offset it turns from the object's axes into the
            // world's.
            box.rotation = t.rotation();
            // The centre is in the object's own axes and scales with it.
            box.center = t.position() + box.rotation * (col->center() * t.lossyScale());
            box.halfExtents = col->scaledHalfExtents();
            box.walkable = col->walkable();
            out.push_back(box);
        }
    });
}

}  // namespace bp
