// The rig of a character or prop built from primitives: the child objects, found by
// name at any depth under the animated object, that procedural clips move, and a
// pose over them. Every part is a pivot at its joint (unit scale; the visible shape
// is a child of the pivot), so turning a part swings everything below it.
//
// Humanoids: Hips (under the animated object, at hip height), Spine (under Hips),
// Head (under Spine), LeftUpperArm / RightUpperArm (under Spine, at the shoulders),
// LeftLowerArm / RightLowerArm (under the upper arms, at the elbows), RightHand
// (under RightLowerArm, at the wrist; the end of the arm's inverse kinematics),
// LeftUpperLeg / RightUpperLeg (under Hips), LeftLowerLeg / RightLowerLeg (at the
// knees), Cape (optional, under Spine at the neck, hanging down).
// Props: Arm and Hook (a vehicle's lifting arm and the hook at its end; a pole's
// mast is an Arm pivoting at its foot).
// A missing part is skipped; assets/prefabs/RigTestFigure.json shows the layout.
//
// Axes are the game's own (Y up, Z forward, X right). In the helpers below a
// positive pitch leans an upright part forward and swings a hanging part back; a
// positive roll moves a hanging part out to the right; a positive yaw turns right.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/Math.h"

namespace bp {

enum class RigPart : std::uint8_t {
    Hips,
    Spine,
    Head,
    LeftUpperArm,
    LeftLowerArm,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LeftUpperLeg,
    LeftLowerLeg,
    RightUpperLeg,
    RightLowerLeg,
    Cape,
    Hook,
    Arm,
    Count
};

inline constexpr std::size_t kRigPartCount = static_cast<std::size_t>(RigPart::Count);

// The object name that stands for the part.
std::string_view rigPartName(RigPart part);

// A pose relative to the rest pose the rig had when the animator bound it: per part
// a rotation applied in the part's own rest frame and an offset added to its rest
// local position (metres, in the parent's axes); plus an offset of the animated
// object's own local position, used by clips that slide the object itself (dialog
// panels, in UI pixels).
struct Pose {
    std::array<Quat, kRigPartCount> rotation;
    std::array<Vec3, kRigPartCount> offset;
    Vec3 selfOffset{0.f};
    bool movesSelf = false;

    Pose() { reset(); }
    void reset();
    Quat& rot(RigPart p) { return rotation[static_cast<std::size_t>(p)]; }
    Vec3& off(RigPart p) { return offset[static_cast<std::size_t>(p)]; }
    const Quat& rot(RigPart p) const { return rotation[static_cast<std::size_t>(p)]; }
    const Vec3& off(RigPart p) const { return offset[static_cast<std::size_t>(p)]; }
};

// out = a moved towards b by t in [0, 1]; out may be a or b.
void blendPoses(const Pose& a, const Pose& b, float t, Pose& out);

// Rotations about the part's own axes, in degrees (see the sign rules above).
Quat pitch(float degrees);
Quat yaw(float degrees);
Quat roll(float degrees);

}  // namespace bp
