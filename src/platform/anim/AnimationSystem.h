// AnimationSystem: the animation step of the frame (after the after-frame step).
// For every live Animator, in the order they were enabled: transitions on the
// parameters, state time by the frame's duration times the playback speed, the
// events passed, the pose written to the rig, root motion, then the object's
// inverse-kinematics pass and the right-hand solve. Add it to the engine before
// the first scene loads; Animators find it when they are enabled.
//
// Controllers are read once per file for the life of the system, refused ones
// included, so that later frames read no file (the frame contract in
// platform/core/Engine.h).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Engine.h"
#include "platform/core/Ref.h"

namespace bp {

class Animator;

class AnimationSystem : public EngineSystem {
public:
    void animate(Engine& engine, float dt) override;

    // The controller in the file at `path`, read on first use; null and `error` when refused.
    std::shared_ptr<const AnimatorController> controllerAt(const std::string& path, std::string& error);
    std::size_t animatorCount() const;

private:
    friend class Animator;
    void add(Animator& animator);
    void remove(Animator& animator);

    struct Cached {
        std::shared_ptr<const AnimatorController> controller;
        std::string error;
    };
    std::vector<Ref<Animator>> animators_;
    bool holes_ = false;  // slots emptied while the list was walked
    std::map<std::string, Cached, std::less<>> controllers_;
};

}  // namespace bp
