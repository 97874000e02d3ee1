// IKHandling: pins the right hand of the character on this object to a target point
// through the Animator's hand inverse kinematics, on every animation pass while the
// object is active. Only the right-hand position goal is driven.
// Scene fields:
//   IKWeight  0 = the animation alone, 1 = the hand fully at the target. Default 1
//   IKTarget  the object whose world position the hand reaches for. Default none
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class Animator;
class Registry;

class IKHandling : public Component {
public:
    float IKWeight = 1.f;
    Ref<Object> IKTarget;

    static void reflect(Registry& registry);

protected:
    void onStart() override;
    void onInverseKinematics() override;

private:
    Ref<Animator> anim;
};

}  // namespace bp
