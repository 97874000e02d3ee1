// Math types for the whole game. Y is up, Z is forward, X is right (left-handed);
// metres and seconds; Euler angles in degrees, applied roll (Z), then pitch (X),
// then yaw (Y), and read back with each angle in [0, 360). This is how the game
// gets glm (its types and functions such as glm::dot): game code never includes
// glm itself.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace bp {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
using Color = glm::vec4;  // linear RGBA, 0..1

inline constexpr Vec3 kUp{0.f, 1.f, 0.f};
inline constexpr Vec3 kForward{0.f, 0.f, 1.f};
inline constexpr Vec3 kRight{1.f, 0.f, 0.f};

// Rotation from Euler degrees (x = pitch, y = yaw, z = roll).
Quat quatFromEuler(const Vec3& degrees);
// Euler degrees of a rotation, each in [0, 360).
Vec3 eulerFromQuat(const Quat& q);
// Angle in degrees brought into [0, 360).
float wrapDegrees360(float degrees);
// Rotation that looks along `forward` with `up` as near to up as it can.
Quat lookRotation(const Vec3& forward, const Vec3& up = kUp);
// The right of a forward direction in this left-handed frame: (f.z, 0, -f.x).
inline Vec3 rightOf(const Vec3& f) { return {f.z, 0.f, -f.x}; }

float moveTowards(float current, float target, float maxDelta);
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta);
// Critically damped approach to `target`; `velocity` carries state between calls.
float smoothDamp(float current, float target, float& velocity, float smoothTimeSec, float dt);
Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTimeSec, float dt);
float clamp01(float v);
float lerpClamped(float a, float b, float t);
Vec3 lerpClamped(const Vec3& a, const Vec3& b, float t);
// The share of the way an easing covers in a frame of `dt` seconds, for an easing
// tuned as `shareAt60` of the way per frame at 60 frames a second: the same curve over
// time at any frame rate (a longer frame covers what the shorter ones in its time
// would have), and exactly `shareAt60` in a frame of 1/60 s.
float easeShare(float shareAt60, float dt);
// Unsigned angle in degrees between two directions.
float angleBetween(const Vec3& a, const Vec3& b);
// health - damage held at the ends of int: hits come from scenes and scripts as well
// as from play, so any int (or twice one) may arrive, and a wrapped difference would
// turn a dead body back to full health.
int saturatingSub(int health, std::int64_t damage);

}  // namespace bp
