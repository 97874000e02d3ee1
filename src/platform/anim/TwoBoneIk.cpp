#include "platform/anim/TwoBoneIk.h"

#include <algorithm>
#include <cmath>

#include <glm/gtx/quaternion.hpp>

#include "platform/core/Component.h"

namespace bp {

namespace {

constexpr float kTiny = 1e-6f;
const Quat kIdentity{1.f, 0.f, 0.f, 0.f};

Quat turnBetween(const Vec3& from, const Vec3& to) {
    const float lf = glm::length(from), lt = glm::length(to);
    if (lf < kTiny || lt < kTiny) return kIdentity;
    return glm::normalize(glm::rotation(from / lf, to / lt));
}

// A unit vector off `dir`, from `hint` when it is not along `dir`.
Vec3 perpendicular(const Vec3& dir, const Vec3& hint) {
    Vec3 p = hint - dir * glm::dot(hint, dir);
    if (glm::length(p) > kTiny) return glm::normalize(p);
    const Vec3 other = std::abs(dir.y) < 0.9f ? kUp : kForward;
    return glm::normalize(other - dir * glm::dot(other, dir));
}

}  // namespace

TwoBoneSolution solveTwoBone(const Vec3& root, const Vec3& mid, const Vec3& end, const Vec3& goal,
                             const Vec3& bendHint) {
    TwoBoneSolution s;
    s.elbow = mid;
    s.end = end;
    const float a = glm::length(mid - root), b = glm::length(end - mid);
    const Vec3 toGoal = goal - root;
    const float reach = glm::length(toGoal);
    if (a < kTiny || b < kTiny || reach < kTiny) return s;
    const Vec3 dir = toGoal / reach;
    // Keep a hair off full stretch and full fold, where the elbow angle has no
    // derivative and the result would jitter from frame to frame.
    const float minReach = std::abs(a - b) + 1e-4f;
    const float maxReach = a + b - 1e-4f;
    const float d = std::clamp(reach, minReach, std::max(minReach, maxReach));
    const float cosRoot = std::clamp((a * a + d * d - b * b) / (2.f * a * d), -1.f, 1.f);
    const float sinRoot = std::sqrt(std::max(0.f, 1.f - cosRoot * cosRoot));
    const Vec3 bend = perpendicular(dir, glm::length(glm::cross(mid - root, dir)) > kTiny ? mid - root : bendHint);
    s.elbow = root + a * (dir * cosRoot + bend * sinRoot);
    s.end = root + dir * d;
    s.upper = turnBetween(mid - root, s.elbow - root);
    const Vec3 endAfterUpper = s.elbow + s.upper * (end - mid);
    s.lower = turnBetween(endAfterUpper - s.elbow, s.end - s.elbow);
    return s;
}

void applyTwoBone(Transform& upper, Transform& lower, const Transform& end, const Vec3& goal, float weight,
                  const Vec3& bendHint) {
    weight = clamp01(weight);
    if (weight <= 0.f) return;
    const Vec3 root = upper.position(), mid = lower.position(), tip = end.position();
    const Vec3 target = tip + (goal - tip) * weight;
    const TwoBoneSolution s = solveTwoBone(root, mid, tip, target, bendHint);
    upper.setRotation(s.upper * upper.rotation());
    // Read back after the upper turn: the lower bone's frame has moved with it.
    const Vec3 newMid = lower.position();
    lower.setRotation(turnBetween(end.position() - newMid, s.end - newMid) * lower.rotation());
}

}  // namespace bp
