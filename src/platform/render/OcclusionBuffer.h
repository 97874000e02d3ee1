// OcclusionBuffer: what the nearest big boxes of a view hide, decided on the CPU
// before anything is sent to the graphics driver. A street is walled in by its
// blocks: of the city in front of the camera some four in five meshes are behind
// the first buildings, and each still costs its vertices, its triangles' set-up
// and a depth test for every pixel it covers.
//
// The boxes (buildings, seen large) are drawn into a small depth buffer (the
// screen at a fifth of its size, the nearest depth of each cell); a mesh is hidden
// when every cell its bounds cover holds something nearer than the nearest point of
// its bounds. Both sides are taken so that a visible mesh is never called hidden:
// the boxes' outlines are pulled in by a cell after drawing, a mesh's rectangle is
// pushed out by one, a box that reaches the near plane hides nothing, and a mesh
// whose bounds reach it is always visible.
#pragma once

#include <vector>

#include "platform/core/Math.h"

namespace bp {

class OcclusionBuffer {
public:
    static constexpr int kWidth = 256;
    static constexpr int kHeight = 144;

    // A new view: nothing hides anything yet.
    void begin(const Mat4& viewProj, const Vec3& eye, const Vec3& forward, float nearClip);
    // A unit cube (-0.5 .. 0.5 on each axis) under `model`, as an occluder.
    void addBox(const Mat4& model);
    // Done adding: the outlines are pulled in by a cell.
    void finish();
    // Whether a sphere may show; true for everything until finish().
    bool visible(const Vec3& centre, float radius) const;
    int occluders() const { return occluders_; }

private:
    void drawTriangle(const Vec3& a, const Vec3& b, const Vec3& c);

    Mat4 viewProj_{1.f};
    Vec3 eye_{0.f}, forward_{0.f, 0.f, 1.f};
    float near_ = 0.1f;
    int occluders_ = 0;
    bool ready_ = false;
    std::vector<float> depth_ = std::vector<float>(kWidth * kHeight, 2.f);
    std::vector<float> drawn_ = std::vector<float>(kWidth * kHeight, 2.f);
};

}  // namespace bp
