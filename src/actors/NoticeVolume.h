// NoticeVolume: a wider ring of notice round an enemy than its body. A trigger
// collider on a child of the enemy with its own kinematic RigidBody (so its entries
// stay its own and a punch thrown at the air inside it hits nothing). The enemy
// prefabs make it a sphere centred ahead of the body, which sees farther forward and
// keeps the sphere's centre off the body's own capsule (a centre inside it costs the
// physics a deep-overlap test every step); when the hero
// (tag "Player") walks in, the EnemyAI or EnemyAI2 above it has noticed him, as if
// he had entered the enemy's own trigger volume. No fields.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class EnemyAI;
class EnemyAI2;
class Registry;

class NoticeVolume : public Component {
public:
    static void reflect(Registry& registry);

protected:
    void onStart() override;
    void onTriggerEnter(const TriggerContact& contact) override;

private:
    Ref<EnemyAI> pursuer_;
    Ref<EnemyAI2> gunman_;
};

}  // namespace bp
