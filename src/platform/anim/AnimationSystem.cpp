/*
 * Steps the enabled animators once a frame and caches controllers by path. Animators add and
 * remove themselves as they are enabled and disabled, possibly in the middle of a step, so removal
 * only empties a slot and animate closes the gaps after its walk.
 */
#include "platform/anim/AnimationSystem.h"

#include <algorithm>

#include "platform/anim/Animator.h"

namespace bp {

void AnimationSystem::animate(Engine& engine, float dt) {
    const float unscaledDt = engine.clock().unscaledDeltaTime;
    // By index: an event handler may enable another animator, which appends.
    for (std::size_t i = 0; i < animators_.size(); ++i) {
        Animator* a = animators_[i].get();
        if (a && a->isActiveAndEnabled()) a->animate(dt, unscaledDt);
    }
    if (holes_) {
        std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
        holes_ = false;
    }
}

std::shared_ptr<const AnimatorController> AnimationSystem::controllerAt(const std::string& path, std::string& error) {
    auto it = controllers_.find(path);
    if (it == controllers_.end()) {
        // A refused file is cached with its error text, so later requests get the same message
        // without reading the file again.
        Cached c;
        c.controller = loadAnimatorController(path, c.error);
        it = controllers_.emplace(path, std::move(c)).first;
    }
    if (!it->second.controller) error = it->second.error;
    return it->second.controller;
}

std::size_t AnimationSystem::animatorCount() const {
    return static_cast<std::size_t>(std::count_if(animators_.begin(), animators_.end(), [](const Ref<Animator>& r) { return bool(r); }));
}

void AnimationSystem::add(Animator& animator) {
    // An animator already listed is not added twice, which would step it twice a frame.
    for (const Ref<Animator>& r : animators_)
        if (r.get() == &animator) return;
    animators_.emplace_back(&animator);
}

void AnimationSystem::remove(Animator& animator) {
    for (Ref<Animator>& r : animators_)
        if (r.get() == &animator) {
            // Erasing here would shift later entries under a running walk and make it skip one.
            r = nullptr;
            holes_ = true;
        }
}

}  // namespace bp
