/*
 * Builds each primitive by appending vertices and indices to one Builder, then measures its bounds
 * and hands the finished MeshData to the caller. Boxes, planes and quads are made of four-cornered
 * faces, while the round kinds sweep a profile around Y and close any flat ends with discs.
 * Triangles all pass through one winding check, so the shape code may list corners in either
 * direction. The functions after buildPrimitive answer questions about size and detail from
 * constants, without building a mesh, so their numbers must be changed together with the shapes.
 */
#include "platform/render/PrimitiveMesh.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace bp {

namespace {

constexpr float kPi = 3.14159265358979f;
// Enough segments that a sphere's outline reads as round at phone resolutions;
// each coarser detail level halves both.
constexpr int kRoundSegments = 24;
// Must stay divisible by 8: two halvings give 16, 8 and 4 rings, and the capsule splits each of
// those evenly between its two hemispheres.
constexpr int kSphereRings = 16;

// Collects one mesh. Vertices are never merged, so two faces meeting at an edge keep separate
// normals there.
struct Builder {
    MeshData d;
    std::uint32_t add(Vec3 p, Vec3 n, Vec2 uv) {
        d.vertices.push_back({p, n, uv});
        return static_cast<std::uint32_t>(d.vertices.size() - 1);
    }
    // Adds (a, b, c) wound outward with respect to `outward`.
    void tri(std::uint32_t a, std::uint32_t b, std::uint32_t c, Vec3 outward) {
        // This reference stays valid because only the index array grows below, not the vertices.
        const Vec3& pa = d.vertices[a].position;
        const Vec3 n = glm::cross(d.vertices[b].position - pa, d.vertices[c].position - pa);
        // The cross product points to the side from which the corners run outward. If that opposes
        // the wanted side, exchanging two corners flips it; a dot product of zero keeps the given
        // order.
        if (glm::dot(n, outward) < 0.f) std::swap(b, c);
        d.indices.insert(d.indices.end(), {a, b, c});
    }
    // Quad a-b-c-d (in order round its edge), split into two triangles.
    void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t e, Vec3 outward) {
        // Both halves share the diagonal a-c, so the corners must follow the edge; a crossed order
        // would make the halves overlap.
        tri(a, b, c, outward);
        tri(a, c, e, outward);
    }
};

void addBox(Builder& b) {
    // One face per axis direction, each with its own vertices for flat normals.
    const std::array<Vec3, 6> normals{Vec3{1, 0, 0}, Vec3{-1, 0, 0}, Vec3{0, 1, 0},
                                      Vec3{0, -1, 0}, Vec3{0, 0, 1}, Vec3{0, 0, -1}};
    for (const Vec3& n : normals) {
        // Two axes across the face.
        const Vec3 u = std::abs(n.y) > 0.5f ? Vec3{1, 0, 0} : glm::normalize(glm::cross(Vec3{0, 1, 0}, n));
        // For the top face, n = (0, 1, 0) and u = (1, 0, 0) give v = (0, 0, -1). The special case
        // for u is needed because crossing Y with a normal along Y gives zero, which cannot be
        // normalized.
        const Vec3 v = glm::cross(n, u);
        const Vec3 c = n * 0.5f;
        const std::uint32_t i0 = b.add(c - u * 0.5f - v * 0.5f, n, {0, 0});
        const std::uint32_t i1 = b.add(c + u * 0.5f - v * 0.5f, n, {1, 0});
        const std::uint32_t i2 = b.add(c + u * 0.5f + v * 0.5f, n, {1, 1});
        const std::uint32_t i3 = b.add(c - u * 0.5f + v * 0.5f, n, {0, 1});
        b.quad(i0, i1, i2, i3, n);
    }
}

// A surface of revolution about Y: `profile` gives (radius, y, radial normal,
// vertical normal) from the top (t = 0) to the bottom (t = 1).
template <class Profile>
void addRevolved(Builder& b, int segments, int rings, Profile profile, float vScale = 1.f) {
    // The builder may already hold vertices, so the grid's indices are counted from here rather
    // than from 0.
    const std::uint32_t first = static_cast<std::uint32_t>(b.d.vertices.size());
    for (int r = 0; r <= rings; ++r) {
        const float t = static_cast<float>(r) / static_cast<float>(rings);
        const glm::vec4 p = profile(t);
        // Runs one step past the last segment: the seam column repeats the first position but
        // carries u = 1 instead of 0. Sharing it would squeeze the whole texture backwards into
        // the last segment.
        for (int s = 0; s <= segments; ++s) {
            const float a = 2.f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const Vec3 radial{std::sin(a), 0.f, std::cos(a)};
            Vec3 n = radial * p.z + Vec3{0.f, p.w, 0.f};
            const float len = glm::length(n);
            n = len > 1e-6f ? n / len : Vec3{0.f, p.w >= 0.f ? 1.f : -1.f, 0.f};
            b.add(radial * p.x + Vec3{0.f, p.y, 0.f}, n,
                  {static_cast<float>(s) / static_cast<float>(segments), (1.f - t) * vScale});
        }
    }
    const std::uint32_t row = static_cast<std::uint32_t>(segments) + 1;
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const std::uint32_t i0 = first + static_cast<std::uint32_t>(r) * row + static_cast<std::uint32_t>(s);
            const std::uint32_t i1 = i0 + 1, i2 = i0 + row + 1, i3 = i0 + row;
            // Outward is the average of the four normals; degenerate triangles at the
            // poles are dropped.
            const Vec3 out = b.d.vertices[i0].normal + b.d.vertices[i1].normal + b.d.vertices[i2].normal +
                             b.d.vertices[i3].normal;
            // Gives twice the triangle's area, which is enough for a test against nearly zero.
            const auto area = [&](std::uint32_t x, std::uint32_t y, std::uint32_t z) {
                const Vec3& px = b.d.vertices[x].position;
                return glm::length(glm::cross(b.d.vertices[y].position - px, b.d.vertices[z].position - px));
            };
            // In a sphere's top row i0 and i1 coincide, so the first triangle goes; in its bottom
            // row i2 and i3 coincide, so the second goes. The full sphere therefore keeps 24 x (2
            // x 16 - 2) = 720 triangles.
            if (area(i0, i1, i2) > 1e-7f) b.tri(i0, i1, i2, out);
            if (area(i0, i2, i3) > 1e-7f) b.tri(i0, i2, i3, out);
        }
    }
}

// A fan round a centre vertex. The rim repeats the side's positions with its own vertical normal,
// which keeps the edge between side and cap sharp.
void addDisc(Builder& b, int segments, float y, float radius, bool up) {
    const Vec3 n{0.f, up ? 1.f : -1.f, 0.f};
    const std::uint32_t centre = b.add({0.f, y, 0.f}, n, {0.5f, 0.5f});
    const std::uint32_t first = static_cast<std::uint32_t>(b.d.vertices.size());
    for (int s = 0; s <= segments; ++s) {
        const float a = 2.f * kPi * static_cast<float>(s) / static_cast<float>(segments);
        b.add({std::sin(a) * radius, y, std::cos(a) * radius}, n, {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
    }
    for (int s = 0; s < segments; ++s)
        b.tri(centre, first + static_cast<std::uint32_t>(s), first + static_cast<std::uint32_t>(s) + 1, n);
}

}  // namespace

bool primitiveFromName(std::string_view name, PrimitiveKind& out) { return enumFromName(name, out); }

const char* primitiveName(PrimitiveKind kind) {
    // An empty view may hold a null pointer, so the empty case returns a literal instead.
    const std::string_view name = enumName(kind);
    // The table's words are literals, so each view ends where its C string does.
    return name.empty() ? "" : name.data();
}

MeshData buildPrimitive(PrimitiveKind kind, int detail) {
    // Out-of-range levels are pulled in, -1 to 0 and 7 to 2, which also keeps the shifts below
    // valid.
    detail = std::clamp(detail, 0, kPrimitiveDetailLevels - 1);
    const int segments = kRoundSegments >> detail;
    const int sphereRings = kSphereRings >> detail;
    Builder b;
    switch (kind) {
        case PrimitiveKind::Cube:
            addBox(b);
            break;
        case PrimitiveKind::Sphere:
            addRevolved(b, segments, sphereRings, [](float t) {
                const float phi = t * kPi;  // 0 at the top pole
                const float r = std::sin(phi), y = std::cos(phi);
                return glm::vec4(0.5f * r, 0.5f * y, r, y);
            });
            break;
        case PrimitiveKind::Capsule: {
            // Top hemisphere, straight side, bottom hemisphere, one strip.
            const int cap = sphereRings / 2;
            // The extra ring is the straight side: 8 + 1 + 8 = 17 at full detail, 2 + 1 + 2 = 5 at
            // the coarsest.
            const int rings = cap * 2 + 1;
            addRevolved(b, segments, rings, [cap, rings](float t) {
                // Turns t back into a ring number. Neighbouring branches give the same point and
                // normal where they meet, at y = 0.5 and y = -0.5, so a rounding error in this
                // value cannot open a gap.
                const float ring = t * static_cast<float>(rings);
                if (ring <= static_cast<float>(cap)) {
                    const float phi = ring / static_cast<float>(cap) * kPi * 0.5f;
                    return glm::vec4(0.5f * std::sin(phi), 0.5f + 0.5f * std::cos(phi), std::sin(phi), std::cos(phi));
                }
                if (ring <= static_cast<float>(cap + 1)) {
                    const float k = ring - static_cast<float>(cap);
                    return glm::vec4(0.5f, 0.5f - k, 1.f, 0.f);
                }
                const float phi = kPi * 0.5f + (ring - static_cast<float>(cap + 1)) / static_cast<float>(cap) * kPi * 0.5f;
                return glm::vec4(0.5f * std::sin(phi), -0.5f + 0.5f * std::cos(phi), std::sin(phi), std::cos(phi));
            });
            break;
        }
        case PrimitiveKind::Cylinder:
            // The side is straight, so one band is enough at every detail level.
            addRevolved(b, segments, 1, [](float t) { return glm::vec4(0.5f, 1.f - 2.f * t, 1.f, 0.f); });
            addDisc(b, segments, 1.f, 0.5f, true);
            addDisc(b, segments, -1.f, 0.5f, false);
            break;
        case PrimitiveKind::Cone: {
            // Side normals lean up by the slope (radius 0.5 over height 1).
            const float ny = 0.5f;
            // Going down the side moves 0.5 out and 1 down, and (1, 0.5) is at right angles to
            // that. The tip has a vertex per column, each with its own normal, so shading still
            // turns smoothly round it.
            addRevolved(b, segments, 1, [ny](float t) { return glm::vec4(0.5f * t, 0.5f - t, 1.f, ny); });
            addDisc(b, segments, -0.5f, 0.5f, false);
            break;
        }
        case PrimitiveKind::Plane: {
            const Vec3 n{0.f, 1.f, 0.f};
            const std::uint32_t i0 = b.add({-5.f, 0.f, -5.f}, n, {0.f, 0.f});
            const std::uint32_t i1 = b.add({5.f, 0.f, -5.f}, n, {1.f, 0.f});
            const std::uint32_t i2 = b.add({5.f, 0.f, 5.f}, n, {1.f, 1.f});
            const std::uint32_t i3 = b.add({-5.f, 0.f, 5.f}, n, {0.f, 1.f});
            // In the order given, the corners face down: (10, 0, 0) x (10, 0, 10) = (0, -100, 0).
            // The winding check turns both triangles up.
            b.quad(i0, i1, i2, i3, n);
            break;
        }
        case PrimitiveKind::Quad: {
            const Vec3 n{0.f, 0.f, -1.f};
            const std::uint32_t i0 = b.add({-0.5f, -0.5f, 0.f}, n, {0.f, 0.f});
            const std::uint32_t i1 = b.add({0.5f, -0.5f, 0.f}, n, {1.f, 0.f});
            const std::uint32_t i2 = b.add({0.5f, 0.5f, 0.f}, n, {1.f, 1.f});
            const std::uint32_t i3 = b.add({-0.5f, 0.5f, 0.f}, n, {0.f, 1.f});
            b.quad(i0, i1, i2, i3, n);
            break;
        }
        case PrimitiveKind::Count:
            break;
    }
    if (!b.d.vertices.empty()) {
        // Measured from the vertices, so coarse meshes can be narrower: six segments reach only x
        // = 0.433, where primitiveBox still says 0.5.
        b.d.boundsMin = b.d.boundsMax = b.d.vertices[0].position;
        for (const MeshVertex& v : b.d.vertices) {
            b.d.boundsMin = glm::min(b.d.boundsMin, v.position);
            b.d.boundsMax = glm::max(b.d.boundsMax, v.position);
        }
    }
    // A member is not moved out implicitly on return; without the move both arrays would be
    // copied.
    return std::move(b.d);
}

bool primitiveIsRound(PrimitiveKind kind) {
    return kind == PrimitiveKind::Sphere || kind == PrimitiveKind::Capsule || kind == PrimitiveKind::Cylinder ||
           kind == PrimitiveKind::Cone;
}

float primitiveRoundRadius(PrimitiveKind kind, const Vec3& scale) {
    // Mirrored objects have negative scales. Height counts only for the sphere: a scale of (1, 4,
    // -2) gives it 2, but a cylinder 1.
    const Vec3 s = glm::abs(scale);
    if (kind == PrimitiveKind::Sphere) return 0.5f * std::max({s.x, s.y, s.z});
    if (primitiveIsRound(kind)) return 0.5f * std::max(s.x, s.z);
    return 0.f;
}

int primitiveDetailFor(float roundRadiusPx) {
    // A circle of radius r drawn with n segments is off by r (1 - cos(pi / n)) at
    // most: under three quarters of a pixel with 12 segments up to 22 px, with 6 up
    // to 5.5 px.
    if (roundRadiusPx > 22.f) return 0;
    // The limits belong to the coarser level: exactly 22 gives 1. Flat meshes, with radius 0, end
    // at 2, which builds the same mesh for them.
    if (roundRadiusPx > 5.5f) return 1;
    return 2;
}

void primitiveBox(PrimitiveKind kind, Vec3& min, Vec3& max) {
    switch (kind) {
        case PrimitiveKind::Capsule:
        case PrimitiveKind::Cylinder: max = {0.5f, 1.f, 0.5f}; break;
        case PrimitiveKind::Plane: max = {5.f, 0.f, 5.f}; break;
        case PrimitiveKind::Quad: max = {0.5f, 0.5f, 0.f}; break;
        default: max = Vec3(0.5f); break;
    }
    // Works because every primitive is centred on its origin, the cone at half its height.
    min = -max;
}

// The roots are rounded up, so that the sphere never cuts off a corner.
float primitiveRadius(PrimitiveKind kind) {
    switch (kind) {
        case PrimitiveKind::Cube: return 0.8661f;       // half the diagonal of a unit cube
        case PrimitiveKind::Sphere: return 0.5f;
        case PrimitiveKind::Capsule: return 1.f;
        case PrimitiveKind::Cylinder: return 1.1181f;   // sqrt(0.5^2 + 1^2)
        case PrimitiveKind::Cone: return 0.7072f;       // sqrt(0.5^2 + 0.5^2)
        case PrimitiveKind::Plane: return 7.0711f;      // sqrt(5^2 + 5^2)
        case PrimitiveKind::Quad: return 0.7072f;
        case PrimitiveKind::Count: break;
    }
    return 1.f;
}

}  // namespace bp
