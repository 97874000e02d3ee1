// Two-bone inverse kinematics (shoulder, elbow, wrist): the rotations that bring
// the end of a limb to a goal, keeping the elbow on the side it bends to now.
#pragma once

#include "platform/core/Math.h"

namespace bp {

class Transform;

struct TwoBoneSolution {
    Quat upper{1.f, 0.f, 0.f, 0.f};  // world-space turn of the upper bone about its root
    Quat lower{1.f, 0.f, 0.f, 0.f};  // world-space turn of the lower bone about the new elbow
    Vec3 elbow{0.f};                 // where the elbow ends up
    Vec3 end{0.f};                   // where the end ends up: the goal, or as near as the limb reaches
};

// World positions of the three joints and the goal. `bendHint` is used when the limb
// is straight and so has no bend side of its own (any direction off the limb).
TwoBoneSolution solveTwoBone(const Vec3& root, const Vec3& mid, const Vec3& end, const Vec3& goal,
                             const Vec3& bendHint);

// Turns `upper` and `lower` so that `end` moves `weight` (0..1) of the way from
// where the pose put it to `goal`.
void applyTwoBone(Transform& upper, Transform& lower, const Transform& end, const Vec3& goal, float weight,
                  const Vec3& bendHint);

}  // namespace bp
