#include "actors/IKHandling.h"

#include "platform/anim/Animator.h"
#include "platform/core/Registry.h"

namespace bp {

void IKHandling::onStart() { anim = getComponent<Animator>(); }

void IKHandling::onInverseKinematics() {
    Animator* a = anim.get();
    if (!a) return;
    Object* target = IKTarget.get();
    // Without a target the goal would be a stale point, so the animation keeps the hand.
    a->setIKPositionWeight(Animator::IKGoal::RightHand, target ? IKWeight : 0.f);
    if (target) a->setIKPosition(Animator::IKGoal::RightHand, target->transform().position());
}

void IKHandling::reflect(Registry& registry) {
    registry.add<IKHandling>("IKHandling")
        .field("IKWeight", &IKHandling::IKWeight)
        .field("IKTarget", &IKHandling::IKTarget)
        .field("anim", &IKHandling::anim);
}

}  // namespace bp
