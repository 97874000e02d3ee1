/*
 * Supplies the part names, rest pose, pose blending and axis rotations that clips build on, with
 * poses held as offsets from rest.
 */
#include "platform/anim/Rig.h"

namespace bp {

namespace {
// Indexed by RigPart value, so the order must match the enum; a missing entry would still compile
// and leave an empty name.
constexpr std::array<std::string_view, kRigPartCount> kNames{
    "Hips",         "Spine",        "Head",          "LeftUpperArm",  "LeftLowerArm",
    "RightUpperArm", "RightLowerArm", "RightHand",    "LeftUpperLeg",  "LeftLowerLeg",
    "RightUpperLeg", "RightLowerLeg", "Cape",         "Hook",          "Arm"};
}  // namespace

std::string_view rigPartName(RigPart part) {
    const auto i = static_cast<std::size_t>(part);
    return i < kNames.size() ? kNames[i] : std::string_view();
}

void Pose::reset() {
    // Quat takes w first, so this is the identity: no turn from rest.
    rotation.fill(Quat(1.f, 0.f, 0.f, 0.f));
    offset.fill(Vec3(0.f));
    selfOffset = Vec3(0.f);
    movesSelf = false;
}

void blendPoses(const Pose& a, const Pose& b, float t, Pose& out) {
    t = clamp01(t);
    for (std::size_t i = 0; i < kRigPartCount; ++i) {
        // glm::slerp takes the short way round, so a blend never spins a limb
        // through the long side.
        out.rotation[i] = glm::normalize(glm::slerp(a.rotation[i], b.rotation[i], t));
        // Each index is read before it is written, which lets out alias a or b.
        out.offset[i] = a.offset[i] + (b.offset[i] - a.offset[i]) * t;
    }
    out.selfOffset = a.selfOffset + (b.selfOffset - a.selfOffset) * t;
    // Stays true even at t = 1, so a slide fading out still has its shrinking offset flagged.
    out.movesSelf = a.movesSelf || b.movesSelf;
}

Quat pitch(float degrees) { return glm::angleAxis(glm::radians(degrees), kRight); }
Quat yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), kUp); }
Quat roll(float degrees) { return glm::angleAxis(glm::radians(degrees), kForward); }

}  // namespace bp
