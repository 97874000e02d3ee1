// Ragdoll: lets a character fall for real. On the message "ActivateRagdoll" (sent by
// an Enemy trigger a vehicle runs into) it stops the character's animation, its
// navigation agent and its guns, takes the standing character's solid colliders out of the world
// and hands the rig parts (Hips, Spine, Head, the arms and legs; Rig.h) to physics:
// each becomes a box body sized round its visible shapes, joined to its parent part
// by a ball joint, and starts with the velocity the last animated frame gave it.
// The hand-over waits one frame so that velocity can be measured. A second message
// changes nothing. It sits on the character's root, beside its Animator; a character
// without one ignores the message.
// Scene fields:
//   totalMass    kg shared among the parts by the volume of their boxes. Default 70
//   drag         per second, on every part's body. Default 0.05
//   angularDrag  per second, on every part's body. Default 0.5
// The loose parts are moved under a holder object beside the character, so its own
// turning and walking no longer carry them; the holder is deactivated, reactivated
// and destroyed with the character. gatherParts() takes them out of physics again
// and back under the character (a body that sinks takes its limbs with it).
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace bp {

class Registry;

class Ragdoll : public Component {
public:
    float totalMass = 70.f;
    float drag = 0.05f;
    float angularDrag = 0.5f;

    void ActivateRagdoll();
    void gatherParts();

    // Bodies are in physics (from the frame after the message until gathered).
    bool isLoose() const { return phase_ == Phase::Loose; }
    // The message came; the hand-over is pending or done.
    bool isActivated() const { return phase_ != Phase::Standing; }
    int partCount() const { return static_cast<int>(parts_.size()); }
    Object* holder() const { return holder_.get(); }

    static void reflect(Registry& registry);

protected:
    void onEnable() override;
    void onDisable() override;
    void onLateUpdate(float dt) override;
    void onDestroy() override;

private:
    enum class Phase { Standing, Sampling, Loose, Gathered };
    struct Part {
        Ref<Object> object;
        int parent = -1;          // index into parts_, -1 for the first (Hips)
        Vec3 localBefore{0.f};    // position in the character's space when sampled
        Vec3 boxCenter{0.f};
        Vec3 boxSize{0.1f};
    };

    void findParts();
    void handOver();
    Vec3 carriedVelocity() const;

    Phase phase_ = Phase::Standing;
    double sampledAt_ = 0.0;
    std::vector<Part> parts_;
    Ref<Object> holder_;
};

}  // namespace bp
