// The built-in meshes that prefabs compose models from, as plain vertex and index
// arrays (no graphics API here, so they are checked headless). Sizes, in metres:
//   cube      1 x 1 x 1, centred
//   sphere    diameter 1, centred
//   capsule   diameter 1, height 2 along Y, centred
//   cylinder  diameter 1, height 2 along Y, centred
//   cone      base diameter 1 at y = -0.5, tip at y = +0.5
//   plane     10 x 10 in XZ, facing up (+Y)
//   quad      1 x 1 in XY, facing -Z (towards a camera that looks along +Z)
// Triangles wind so that cross(b - a, c - a) points out of the surface.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/EnumNames.h"
#include "platform/core/Math.h"

namespace bp {

enum class PrimitiveKind : std::uint8_t { Cube, Sphere, Capsule, Cylinder, Cone, Plane, Quad, Count };

template <>
struct EnumNames<PrimitiveKind> {
    static constexpr EnumName<PrimitiveKind> list[] = {
        {"cube", PrimitiveKind::Cube},         {"sphere", PrimitiveKind::Sphere}, {"capsule", PrimitiveKind::Capsule},
        {"cylinder", PrimitiveKind::Cylinder}, {"cone", PrimitiveKind::Cone},     {"plane", PrimitiveKind::Plane},
        {"quad", PrimitiveKind::Quad}};
};

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    Vec3 boundsMin{0.f};
    Vec3 boundsMax{0.f};
};

// false when the name is none of the primitives.
bool primitiveFromName(std::string_view name, PrimitiveKind& out);
const char* primitiveName(PrimitiveKind kind);

// Round meshes (sphere, capsule, cylinder, cone) also come coarser, for things
// small on the screen: detail 0 is the full mesh, each level after it has half the
// segments round and half the rings. Flat meshes are the same at every level.
constexpr int kPrimitiveDetailLevels = 3;
MeshData buildPrimitive(PrimitiveKind kind, int detail = 0);
bool primitiveIsRound(PrimitiveKind kind);
// The radius of the mesh's round outline under a scale (0 for flat meshes).
float primitiveRoundRadius(PrimitiveKind kind, const Vec3& scale);
// The coarsest detail whose outline stays within a pixel of the full mesh's, for
// an outline of this radius on the screen.
int primitiveDetailFor(float roundRadiusPx);
// Radius of the sphere round the mesh's centre that holds every vertex.
float primitiveRadius(PrimitiveKind kind);
// The box in the mesh's own coordinates that holds every vertex (the sizes above).
void primitiveBox(PrimitiveKind kind, Vec3& min, Vec3& max);

}  // namespace bp
