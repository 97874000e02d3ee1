/*
 * Keeps a two-step timer loop going: goBack and goBackAgain each queue the other, and onStart
 * queues the first. The names given to invoke match the ops registered in reflect, so rename them
 * together.
 */
#include "world/AnimationSet.h"

#include <string>

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"

namespace bp {

void AnimationSet::onStart() { invoke("goBack", time); }

void AnimationSet::onTriggerEnter(const TriggerContact& contact) {
    engine().log().writeJoined({"AnimationSet: ", contact.other ? std::string_view(contact.other->name()) : std::string_view(),
                                " entered ", object().name()});
    // The tag "pole" is this object's own; nothing here lowers "goUp" again.
    if (object().compareTag("pole") && contact.otherTag == "Player")
        if (Animator* a = animator.get()) a->setBool("goUp", true);
}

void AnimationSet::goBack() {
    if (Animator* a = animator.get()) a->setBool("goBack", true);
    // Queued even with no animator, so the loop outlives a missing one.
    invoke("goBackAgain", time);
}

void AnimationSet::goBackAgain() {
    if (Animator* a = animator.get()) a->setBool("goBack", false);
    invoke("goBack", time);
}

void AnimationSet::reflect(Registry& r) {
    using A = AnimationSet;
    r.add<A>("AnimationSet")
        .field("animator", &A::animator)
        .field("time", &A::time)
        .op("goBack", &A::goBack)
        .op("goBackAgain", &A::goBackAgain);
}

}  // namespace bp
