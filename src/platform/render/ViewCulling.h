// ViewCulling: what a camera can see, decided per bounding sphere before anything
// is sent to the graphics driver. A sphere is drawn when it reaches inside all six
// planes of the view and would cover at least a pixel: a lamp post a kilometre
// away is less than that, and the city is full of them in a wide view.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/Math.h"

namespace bp {

struct ViewPlane {
    Vec3 n{0.f};
    float d = 0.f;
};

// The six planes of a view-projection's frustum, normalised, pointing inwards.
inline std::array<ViewPlane, 6> frustumPlanes(const Mat4& m) {
    const Mat4 t = glm::transpose(m);
    const Vec4 rows[4] = {t[0], t[1], t[2], t[3]};
    const Vec4 raw[6] = {rows[3] + rows[0], rows[3] - rows[0], rows[3] + rows[1],
                         rows[3] - rows[1], rows[3] + rows[2], rows[3] - rows[2]};
    std::array<ViewPlane, 6> out{};
    for (int i = 0; i < 6; ++i) {
        const Vec3 n(raw[i]);
        const float len = std::max(glm::length(n), 1e-12f);
        out[static_cast<std::size_t>(i)] = {n / len, raw[i].w / len};
    }
    return out;
}

inline bool sphereVisible(const std::array<ViewPlane, 6>& planes, const Vec3& c, float r) {
    for (const ViewPlane& p : planes)
        if (glm::dot(p.n, c) + p.d < -r) return false;
    return true;
}

// The view and the size of its pixels, for the smallest-object test.
struct ViewCuller {
    std::array<ViewPlane, 6> planes{};
    Vec3 eye{0.f};
    // Pixels per metre at one metre's distance: half the viewport's height over
    // the tangent of half the vertical field of view.
    float pixelsPerMetre = 0.f;
    // Spheres whose diameter on screen is below this many pixels are skipped.
    float minPixels = 1.f;

    ViewCuller() = default;
    ViewCuller(const Mat4& viewProj, const Vec3& eyePos, float fovYDeg, float viewportHeightPx) {
        planes = frustumPlanes(viewProj);
        eye = eyePos;
        const float tanHalf = std::tan(glm::radians(std::clamp(fovYDeg, 1.f, 179.f)) * 0.5f);
        pixelsPerMetre = 0.5f * viewportHeightPx / tanHalf;
    }

    bool visible(const Vec3& c, float r) const {
        if (!sphereVisible(planes, c, r)) return false;
        if (pixelsPerMetre <= 0.f) return true;
        // The distance to the centre, not the depth along the view: off to the side
        // that makes a sphere look up to a third smaller than it is, a fraction of
        // a pixel at this size.
        const float dist = glm::length(c - eye);
        return dist <= r || 2.f * r * pixelsPerMetre >= minPixels * dist;
    }
};

}  // namespace bp
