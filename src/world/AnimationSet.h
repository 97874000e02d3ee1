// AnimationSet: drives a moving prop through two animator flags: "goBack", toggled
// on a fixed period from the moment it starts (true at `time`, false at 2 x `time`,
// and so on), and "goUp", set for good when the hero enters the volume of a prop
// tagged "pole".
// Scene fields:
//   animator   the prop's Animator ("goBack", "goUp"). Default none
//   time       period of the "goBack" toggle, seconds. Default 4
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class Animator;
class Registry;

class AnimationSet : public Component {
public:
    Ref<Animator> animator;
    float time = 4.f;

    void goBack();
    void goBackAgain();

    static void reflect(Registry& registry);

protected:
    void onStart() override;
    void onTriggerEnter(const TriggerContact& contact) override;
};

}  // namespace bp
