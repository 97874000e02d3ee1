/*
 * Converts between Euler degrees, quaternions and directions, and computes one frame's step for
 * values that move or ease towards a target. Nothing is remembered between calls: smoothDamp's
 * velocity belongs to the caller, who passes the same variable each time. The Vec3 smoothDamp runs
 * the float one per axis, angles read from a quaternion end in wrapDegrees360, and the clamped
 * helpers rest on clamp01.
 */
#include "platform/core/Math.h"

#include <algorithm>
#include <cstdint>
#include <cmath>

#include <glm/gtx/euler_angles.hpp>

namespace bp {

Quat quatFromEuler(const Vec3& degrees) {
    const Vec3 r = glm::radians(degrees);
    // Yaw * pitch * roll applied to a vector rotates by roll first, then pitch, then yaw.
    return glm::angleAxis(r.y, kUp) * glm::angleAxis(r.x, kRight) * glm::angleAxis(r.z, kForward);
}

// fmod keeps the sign of its input, so a negative remainder is lifted by one turn: 725 gives 5,
// and -90 gives 270.
float wrapDegrees360(float degrees) {
    float d = std::fmod(degrees, 360.f);
    if (d < 0.f) d += 360.f;
    // fmod of a value just under 0 can round back up to exactly 360.
    if (d >= 360.f) d -= 360.f;
    return d;
}

Vec3 eulerFromQuat(const Quat& q) {
    float yaw = 0.f, pitch = 0.f, roll = 0.f;
    // The YXZ order mirrors the product in quatFromEuler. Normalizing comes first because
    // mat4_cast expects a unit quaternion.
    glm::extractEulerAngleYXZ(glm::mat4_cast(glm::normalize(q)), yaw, pitch, roll);
    return {wrapDegrees360(glm::degrees(pitch)), wrapDegrees360(glm::degrees(yaw)), wrapDegrees360(glm::degrees(roll))};
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
    const float len = glm::length(forward);
    // Too short to name a direction, so the answer is the identity rotation.
    if (len < 1e-6f) return Quat(1.f, 0.f, 0.f, 0.f);
    const Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    // With up parallel to f the cross product vanishes, so another axis stands in: kRight, or
    // kForward when f itself lies near X. For f = (0, 1, 0) this gives r = (0, 0, 1).
    if (glm::length(r) < 1e-6f) r = glm::cross(std::abs(f.x) < 0.9f ? kRight : kForward, f);
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: the local axes in world space
    return glm::normalize(glm::quat_cast(m));
}

float moveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    const Vec3 d = target - current;
    const float dist = glm::length(d);
    // The second test keeps d / dist from dividing by zero when maxDelta is negative.
    if (dist <= maxDelta || dist < 1e-9f) return target;
    return current + d / dist * maxDelta;
}

float smoothDamp(float current, float target, float& velocity, float smoothTimeSec, float dt) {
    if (dt <= 0.f) return current;
    smoothTimeSec = std::max(0.0001f, smoothTimeSec);
    const float omega = 2.f / smoothTimeSec;
    const float x = omega * dt;
    const float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // Never overshoot the target.
    if ((target - current > 0.f) == (out > target)) {
        // Clearing the velocity as well keeps the next call from carrying on past the target.
        out = target;
        velocity = 0.f;
    }
    return out;
}

Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTimeSec, float dt) {
    return {smoothDamp(current.x, target.x, velocity.x, smoothTimeSec, dt),
            smoothDamp(current.y, target.y, velocity.y, smoothTimeSec, dt),
            smoothDamp(current.z, target.z, velocity.z, smoothTimeSec, dt)};
}

float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

int saturatingSub(int health, std::int64_t damage) {
    // Both within a few times int's range, so their difference fits in 64 bits.
    damage = std::clamp<std::int64_t>(damage, -(std::int64_t{1} << 40), std::int64_t{1} << 40);
    // For example, health -10 and damage 2147483647 differ to -2147483657, which is held at
    // -2147483648.
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{health} - damage, INT32_MIN, INT32_MAX));
}
float lerpClamped(float a, float b, float t) { return a + (b - a) * clamp01(t); }
Vec3 lerpClamped(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * clamp01(t); }

float easeShare(float shareAt60, float dt) {
    const float share = clamp01(shareAt60);
    if (share >= 1.f || dt <= 0.f) return dt > 0.f ? share : 0.f;
    // What remains shrinks by the same factor per 1/60 s: a share of 0.1 over 1/30 s gives 1 - 0.9
    // * 0.9 = 0.19.
    return 1.f - std::pow(1.f - share, dt * 60.f);
}

float angleBetween(const Vec3& a, const Vec3& b) {
    const float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-9f || lb < 1e-9f) return 0.f;
    // Rounding can push the cosine slightly past 1, where acos returns NaN; hence the clamp.
    return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.f, 1.f)));
}

}  // namespace bp
