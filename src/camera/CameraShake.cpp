/*
 * Adds a fading wobble to the camera's position and removes it again, so offsets never pile up
 * from frame to frame. A request stores strength, length and start time; the late step works out
 * from these what strength is left and remembers the offset it added. The next update subtracts
 * exactly that offset, before a new one is added.
 */
#include "camera/CameraShake.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"

namespace bp {

namespace {
constexpr float kTwoPi = 6.2831853f;

float remainingMetres(float metres, float seconds, double from, double now) {
    // A negative start means no shake yet, and the length check keeps the division below from a
    // zero. Halfway through a 0.1 m shake, 0.1 * 0.5 * 0.5 leaves 0.025 m.
    if (from < 0.0 || seconds <= 0.f) return 0.f;
    const float k = static_cast<float>((now - from) / seconds);
    if (k >= 1.f || k < 0.f) return 0.f;
    // Strong at once, then fading out as the square of the time left.
    return metres * (1.f - k) * (1.f - k);
}
}  // namespace

void CameraShake::shake(float metres, float seconds) {
    const double now = scene().now();
    const float left = remainingMetres(metres_, seconds_, from_, now);
    // With 0.025 m left, a request for 0.02 is dropped and one for 0.03 restarts the clock.
    if (metres < left) return;
    metres_ = std::min(metres, maxMetres);
    seconds_ = seconds;
    from_ = now;
}

bool CameraShake::shaking() const { return remainingMetres(metres_, seconds_, from_, scene().now()) > 0.f; }

void CameraShake::takeOff() {
    if (applied_ == Vec3(0.f)) return;
    transform().setPosition(transform().position() - applied_);
    // Cleared so that a disable following an update does not subtract the same offset twice.
    applied_ = Vec3(0.f);
}

void CameraShake::onUpdate(float) { takeOff(); }

void CameraShake::onDisable() { takeOff(); }

void CameraShake::onLateUpdate(float) {
    const double now = scene().now();
    const float m = remainingMetres(metres_, seconds_, from_, now);
    if (m <= 0.f) return;
    // Two wobbles a little apart in pace, so the view shakes rather than swings.
    const float t = static_cast<float>(now - from_) * frequency * kTwoPi;
    const Transform& tr = transform();
    const Vec3 right = tr.rotation() * Vec3(1.f, 0.f, 0.f);
    const Vec3 up = tr.rotation() * kUp;
    applied_ = m * (std::sin(t) * right + 0.7f * std::sin(1.37f * t + 1.f) * up);
    transform().setPosition(tr.position() + applied_);
}

void CameraShake::reflect(Registry& registry) {
    using C = CameraShake;
    registry.add<C>("CameraShake")
        .field("frequency", &C::frequency)
        .field("maxMetres", &C::maxMetres)
        .op("shaking", &C::shaking);
}

}  // namespace bp
