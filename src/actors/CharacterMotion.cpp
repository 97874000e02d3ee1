/*
 * Moves a character by code, either by writing its facing directly or by switching off what
 * physics would do to it.
 */
#include "actors/CharacterMotion.h"

#include <vector>

#include "actors/Ragdoll.h"
#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace bp {

void faceOnGround(Transform& t, const Vec3& target) {
    Vec3 d = target - t.position();
    d.y = 0.f;
    // With less than 0.1 mm of horizontal offset there is no direction to take, and normalizing a
    // zero vector would put NaN into the rotation.
    if (glm::dot(d, d) < 1e-8f) return;
    t.setRotation(lookRotation(glm::normalize(d)));
}

void leaveCollisionResponse(Object& character) {
    if (Ragdoll* ragdoll = character.getComponent<Ragdoll>()) ragdoll->gatherParts();
    std::vector<RigidBody*> bodies;
    character.getComponentsInChildren(bodies, true);
    for (RigidBody* b : bodies) b->setKinematic(true);
    std::vector<Collider*> colliders;
    character.getComponentsInChildren(colliders, true);
    for (Collider* c : colliders) c->setEnabled(false);
}

}  // namespace bp
