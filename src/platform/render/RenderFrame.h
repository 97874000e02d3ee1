// What one frame draws, gathered from the components into plain arrays the
// drawing code walks (render-internal: game code never includes this). Every
// array is reused from frame to frame, for the frame contract in platform/core/Engine.h.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PrimitiveMesh.h"

namespace bp {

struct Material;

// Per-instance data as the vertex shader reads it: the model matrix's rows (it is
// affine: the fourth row is 0 0 0 1), the normal matrix rows (w of the first:
// receives shadows), a linear tint.
struct MeshInstance {
    Vec4 row[3];
    Vec4 normal[3];
    Vec4 tint;
};
static_assert(sizeof(MeshInstance) == 7 * sizeof(Vec4));

struct MeshDraw {
    const Material* material;
    PrimitiveKind mesh;
    std::uint32_t instance;   // index into RenderFrame::instances
    bool castShadows;
    bool transparent;
};

struct InstanceBounds {
    Vec3 centre;
    float radius;
    float roundRadius;  // of a round mesh's outline, which sets the detail it is drawn at; 0 for flat ones
};

struct PointLightData {
    Vec3 position;
    float range;
    Vec3 color;               // linear, times intensity
};

struct SunData {
    bool present = false;
    Vec3 direction{0.f, -1.f, 0.f};  // where the light travels
    Vec3 color{0.f};
    bool shadows = false;
    float shadowStrength = 0.8f;
    float shadowDistance = 60.f;
};

struct SkyData {
    bool present = false;
    Vec3 top{0.f}, horizon{0.f}, ground{0.f}, sun{0.f};
    float sunSize = 1.5f;
    float fogDensity = 0.f;
    float ambient = 1.f;
    float stars = 0.f;
};

struct PostData {
    bool present = false;
    float bloom = 1.f;
    float threshold = 1.f;
    float vignette = 0.f;
    float exposure = 1.f;
    bool toneMapping = true;
};

struct LineData {
    Vec3 a, b;
    float width;
    Vec4 color;               // linear times intensity, alpha
};

struct CameraData {
    Mat4 view{1.f};
    Mat4 projection{1.f};
    Vec3 position{0.f};
    Vec3 forward{0.f, 0.f, 1.f};
    Vec3 up{0.f, 1.f, 0.f};
    Vec4 rect{0.f};           // pixels, bottom-left origin
    ClearMode clear = ClearMode::Color;
    Vec3 clearColor{0.f};     // linear
    bool post = false;
    float nearClip = 0.1f, farClip = 500.f, fovY = 60.f, aspect = 1.f;
};

struct RenderFrame {
    Vec2 screen{0.f};
    std::vector<CameraData> cameras;
    std::vector<MeshInstance> instances;
    std::vector<InstanceBounds> bounds;
    std::vector<MeshDraw> draws;
    std::vector<PointLightData> pointLights;
    std::vector<LineData> lines;
    std::vector<ParticleBillboard> particles;
    SunData sun;
    SkyData sky;
    PostData post;
    Vec3 ambientTop{0.f}, ambientBottom{0.f};
    Vec3 fogColor{0.f};
    float fogDensity = 0.f;
    float fadeOpacity = 0.f;
    // The share of the screen's pixels across which cameras that clear the screen
    // draw the scene (then stretched to fill it; the UI stays at full size).
    float renderScale = 1.f;
    int maxBloomLevels = 5;
    int shadowResolution = 2048;  // texels on a side of the sun's shadow map
    float anisotropy = 8.f;       // most texture samples along a surface seen edge-on
    bool vertexLighting = false;  // the sun and the sky light per vertex, highlights on glossy materials only
    bool nearestMip = false;      // materials' textures from their nearest mip level (one read a sample, not two)
    std::uint64_t materialGeneration = 0;  // changes whenever a material is (re)defined

    void clear() {
        cameras.clear();
        instances.clear();
        bounds.clear();
        draws.clear();
        pointLights.clear();
        lines.clear();
        particles.clear();
        sun = {};
        sky = {};
        post = {};
    }
};

// Colours in files and fields are sRGB as a colour picker shows them; lighting
// adds light in linear units.
float srgbToLinear(float c);
Vec3 srgbToLinear(const Vec3& c);

}  // namespace bp
