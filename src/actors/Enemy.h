// Enemy: a trigger volume on a character that makes it fall as a ragdoll when a
// vehicle runs into it. Every entry is logged; one by an object tagged "Vehicle"
// sends "ActivateRagdoll" up the character: to this object, then its parent and so
// on, stopping at the first that answers (the character's root, where a
// Ragdoll sits). A character without a Ragdoll ignores it. No fields.
#pragma once

#include "platform/core/Component.h"

namespace bp {

class Registry;

class Enemy : public Component {
public:
    static void reflect(Registry& registry);

protected:
    void onTriggerEnter(const TriggerContact& contact) override;
};

}  // namespace bp
