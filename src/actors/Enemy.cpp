#include "actors/Enemy.h"

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"

namespace bp {

void Enemy::onTriggerEnter(const TriggerContact& contact) {
    std::string line = "Enemy:OnTriggerEnter: other is: ";
    if (contact.other) line += contact.other->name();
    engine().log().write(line);
    if (contact.otherTag != "Vehicle") return;
    // Characters stand under level roots, so the top of the tree is a level, not the
    // character: the message climbs until someone takes it.
    for (Object* o = &object(); o; o = o->parent())
        if (scene().sendMessage(*o, "ActivateRagdoll", Value(), false)) return;
}

void Enemy::reflect(Registry& registry) { registry.add<Enemy>("Enemy"); }

}  // namespace bp
