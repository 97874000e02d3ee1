#include "platform/render/OcclusionBuffer.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace bp {

namespace {

constexpr float kEmpty = 2.f;  // beyond any depth the view's projection gives (-1 .. 1)

// The corners of the unit cube and its twelve triangles.
constexpr std::array<Vec3, 8> kCorners = {Vec3{-0.5f, -0.5f, -0.5f}, Vec3{0.5f, -0.5f, -0.5f}, Vec3{0.5f, 0.5f, -0.5f},
                                          Vec3{-0.5f, 0.5f, -0.5f},  Vec3{-0.5f, -0.5f, 0.5f}, Vec3{0.5f, -0.5f, 0.5f},
                                          Vec3{0.5f, 0.5f, 0.5f},    Vec3{-0.5f, 0.5f, 0.5f}};
constexpr int kTriangles[12][3] = {{0, 1, 2}, {0, 2, 3}, {4, 6, 5}, {4, 7, 6}, {0, 4, 5}, {0, 5, 1},
                                   {3, 2, 6}, {3, 6, 7}, {0, 3, 7}, {0, 7, 4}, {1, 5, 6}, {1, 6, 2}};

}  // namespace

void OcclusionBuffer::begin(const Mat4& viewProj, const Vec3& eye, const Vec3& forward, float nearClip) {
    viewProj_ = viewProj;
    eye_ = eye;
    forward_ = forward;
    near_ = nearClip;
    occluders_ = 0;
    ready_ = false;
    std::fill(drawn_.begin(), drawn_.end(), kEmpty);
}

void OcclusionBuffer::addBox(const Mat4& model) {
    std::array<Vec3, 8> screen{};
    for (std::size_t i = 0; i < kCorners.size(); ++i) {
        const Vec4 world = model * Vec4(kCorners[i], 1.f);
        // A box that reaches the near plane is not drawn: the camera may be in it or
        // at its face, and its clipped outline would need the clipping done here.
        if (glm::dot(Vec3(world) - eye_, forward_) <= near_) return;
        const Vec4 clip = viewProj_ * world;
        screen[i] = {(clip.x / clip.w * 0.5f + 0.5f) * kWidth, (clip.y / clip.w * 0.5f + 0.5f) * kHeight, clip.z / clip.w};
    }
    for (const auto& t : kTriangles)
        drawTriangle(screen[static_cast<std::size_t>(t[0])], screen[static_cast<std::size_t>(t[1])],
                     screen[static_cast<std::size_t>(t[2])]);
    ++occluders_;
}

// Cells whose centre the triangle covers take the nearer of its depth there and
// theirs (depth is linear across the screen after the perspective divide).
void OcclusionBuffer::drawTriangle(const Vec3& a, const Vec3& b, const Vec3& c) {
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (std::abs(area) < 1e-6f) return;
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(kWidth - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(kHeight - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    const float inv = 1.f / area;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            // Barycentric weights; all of one sign (after dividing by the area) inside.
            const float wa = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) * inv;
            const float wb = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) * inv;
            const float wc = 1.f - wa - wb;
            if (wa < 0.f || wb < 0.f || wc < 0.f) continue;
            const float z = wa * a.z + wb * b.z + wc * c.z;
            float& cell = drawn_[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)];
            cell = std::min(cell, z);
        }
}

// Each cell takes the farthest depth round it, which pulls every outline in by a
// cell: a cell whose centre a box covers may still show past its edge. Along the
// rows, then down the columns; past the buffer's border is empty.
void OcclusionBuffer::finish() {
    for (int y = 0; y < kHeight; ++y) {
        const float* row = &drawn_[static_cast<std::size_t>(y) * kWidth];
        float* out = &depth_[static_cast<std::size_t>(y) * kWidth];
        for (int x = 0; x < kWidth; ++x)
            out[x] = std::max({x > 0 ? row[x - 1] : kEmpty, row[x], x + 1 < kWidth ? row[x + 1] : kEmpty});
    }
    for (int x = 0; x < kWidth; ++x) {
        float above = kEmpty, here = depth_[static_cast<std::size_t>(x)];
        for (int y = 0; y < kHeight; ++y) {
            const float below = y + 1 < kHeight ? depth_[static_cast<std::size_t>(y + 1) * kWidth + static_cast<std::size_t>(x)] : kEmpty;
            drawn_[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)] = std::max({above, here, below});
            above = here;
            here = below;
        }
    }
    depth_.swap(drawn_);
    ready_ = true;
}

bool OcclusionBuffer::visible(const Vec3& centre, float radius) const {
    if (!ready_ || occluders_ == 0) return true;
    const float depth = glm::dot(centre - eye_, forward_);
    if (depth - radius <= near_) return true;
    // The rectangle on the screen round the cube round the sphere, a cell wider all
    // round, and the depth of the sphere's nearest point.
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (const Vec3& k : kCorners) {
        const Vec3 corner = centre + k * (2.f * radius);
        if (glm::dot(corner - eye_, forward_) <= near_) return true;
        const Vec4 clip = viewProj_ * Vec4(corner, 1.f);
        const float sx = (clip.x / clip.w * 0.5f + 0.5f) * kWidth, sy = (clip.y / clip.w * 0.5f + 0.5f) * kHeight;
        minX = std::min(minX, sx);
        maxX = std::max(maxX, sx);
        minY = std::min(minY, sy);
        maxY = std::max(maxY, sy);
    }
    const int x0 = std::max(0, static_cast<int>(std::floor(minX)) - 1), x1 = std::min(kWidth - 1, static_cast<int>(std::floor(maxX)) + 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(minY)) - 1), y1 = std::min(kHeight - 1, static_cast<int>(std::floor(maxY)) + 1);
    if (x0 > x1 || y0 > y1) return true;
    const Vec4 nearestClip = viewProj_ * Vec4(eye_ + forward_ * (depth - radius), 1.f);
    const float nearest = nearestClip.z / nearestClip.w;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (depth_[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)] > nearest) return true;
    return false;
}

}  // namespace bp
