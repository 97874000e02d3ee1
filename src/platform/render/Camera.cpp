/*
 * Turns a camera's settings into view and projection matrices, a pixel rectangle and picking rays,
 * and keeps the camera listed with the RenderSystem while enabled. The raw clip and angle fields
 * are bounded before projectionMatrix uses them. worldToScreenPoint and screenPointToRay use the
 * same matrices in opposite directions; their pixels count down from the top, while pixelRect
 * counts up from the bottom.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/render/PostProcessLayer.h"
#include "platform/render/RenderSystem.h"

namespace bp {

void Camera::reflect(Registry& r) {
    r.add<Camera>("Camera")
        .field("fieldOfView", &Camera::fieldOfView)
        .field("depth", &Camera::depth)
        .field("near", &Camera::nearClip)
        .field("far", &Camera::farClip)
        .field("clearColor", &Camera::clearColor)
        .field("clearMode", &Camera::clearMode)
        .field("viewport", &Camera::viewport)
        .field("postProcessing", &Camera::postProcessing);
}

float Camera::nearValue() const { return std::clamp(nearClip, 0.001f, 1000.f); }

// Keeps the depth range from collapsing: near 10 with far 5 gives 20.
float Camera::farValue() const { return std::max(farClip, nearValue() * 2.f); }

float Camera::fovValue() const { return std::clamp(fieldOfView, 1.f, 179.f); }

Vec4 Camera::pixelRect(Vec2 screen) const {
    const float x0 = std::clamp(viewport.x, 0.f, 1.f), y0 = std::clamp(viewport.y, 0.f, 1.f);
    const float x1 = std::clamp(viewport.x + viewport.z, 0.f, 1.f), y1 = std::clamp(viewport.y + viewport.w, 0.f, 1.f);
    // Edges are rounded first and sizes taken from them, so neighbouring viewports meet exactly:
    // two halves of 101 pixels become 51 and 50.
    const float px = std::round(x0 * screen.x), py = std::round(y0 * screen.y);
    return {px, py, std::max(0.f, std::round(x1 * screen.x) - px), std::max(0.f, std::round(y1 * screen.y) - py)};
}

bool Camera::wantsPostProcessing() const {
    if (!postProcessing) return false;
    const PostProcessLayer* layer = getComponent<PostProcessLayer>();
    // With no layer on the object the flag alone decides; a disabled layer turns the effects off.
    return !layer || layer->enabled();
}

Mat4 Camera::viewMatrix() const {
    // From where the camera is drawn: under a moving body that is between its
    // last two physics steps.
    const Transform& t = transform();
    const Vec3 p = t.drawnPosition();
    const Quat q = t.drawnRotation();
    return glm::lookAtLH(p, p + q * kForward, q * kUp);
}

Mat4 Camera::projectionMatrix(float aspect) const {
    // Written as a negated test so that NaN also falls back to 1.
    if (!(aspect > 0.f) || !std::isfinite(aspect)) aspect = 1.f;
    return glm::perspectiveLH_NO(glm::radians(fovValue()), aspect, nearValue(), farValue());
}

Vec3 Camera::worldToScreenPoint(const Vec3& world, Vec2 screen) const {
    const Vec4 rect = pixelRect(screen);
    const float aspect = rect.w > 0.f ? rect.z / rect.w : 1.f;
    const Vec4 clip = projectionMatrix(aspect) * viewMatrix() * Vec4(world, 1.f);
    // Distance along the view direction, negative behind the camera. Points behind still get x and
    // y, so callers need the sign to reject them.
    const float dist = glm::dot(world - transform().drawnPosition(), transform().drawnRotation() * kForward);
    // A point level with the camera has no projection, and dividing by w would blow up.
    if (std::abs(clip.w) < 1e-6f) return {0.f, 0.f, dist};
    const Vec2 ndc = Vec2(clip) / clip.w;
    const float x = rect.x + (ndc.x * 0.5f + 0.5f) * rect.z;
    const float yUp = rect.y + (ndc.y * 0.5f + 0.5f) * rect.w;
    return {x, screen.y - yUp, dist};
}

void Camera::screenPointToRay(Vec2 pixel, Vec2 screen, Vec3& origin, Vec3& direction) const {
    const Vec4 rect = pixelRect(screen);
    const float aspect = rect.w > 0.f ? rect.z / rect.w : 1.f;
    const float nx = rect.z > 0.f ? ((pixel.x - rect.x) / rect.z) * 2.f - 1.f : 0.f;
    // Flips y before mapping to -1 .. 1: on a full 600 pixel screen, pixel 0 gives 1 and pixel 600
    // gives -1.
    const float ny = rect.w > 0.f ? (((screen.y - pixel.y) - rect.y) / rect.w) * 2.f - 1.f : 0.f;
    const Mat4 inv = glm::inverse(projectionMatrix(aspect) * viewMatrix());
    // Depth -1 is the near plane and 1 the far plane. Dividing by w undoes the perspective, so the
    // ray starts on the near plane, not at the camera.
    Vec4 a = inv * Vec4(nx, ny, -1.f, 1.f);
    Vec4 b = inv * Vec4(nx, ny, 1.f, 1.f);
    a /= a.w;
    b /= b.w;
    origin = Vec3(a);
    direction = glm::normalize(Vec3(b) - Vec3(a));
}

void Camera::onEnable() {
    if (auto* rs = engine().system<RenderSystem>()) rs->add(*this);
}

void Camera::onDisable() {
    if (auto* rs = engine().system<RenderSystem>()) rs->remove(*this);
}

}  // namespace bp
