// What the renderer keeps on the graphics side between frames (render-internal:
// GlRenderer.cpp and GlResources.cpp only): programs, the mesh program built for each
// feature set in use, the meshes in one buffer, textures with their filtering, the
// scene and bloom targets, the shadow map, and the scratch arrays a frame reuses.
// Sections: programs | meshes | textures | targets | the renderer's state.
#pragma once

#include <GLES3/gl3.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/render/GlRenderer.h"
#include "platform/render/OcclusionBuffer.h"
#include "platform/render/PrimitiveMesh.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/RenderSystem.h"

namespace bp {

class Log;
struct Material;

constexpr int kMaxPointLights = 8;
constexpr int kMaxBloomLevels = 5;
constexpr int kMaxShadowResolution = 4096;

// --- programs ----------------------------------------------------------------------

GLuint linkProgram(const char* vs, const char* fs, std::string& error);

// The mesh shader's compile-time features (GlShaders.h); a program per set in use.
enum MeshFeature : std::uint32_t {
    kTexture = 1u << 0,
    kUnlit = 1u << 1,
    kShadows = 1u << 2,
    kPointLights = 1u << 3,
    kFog = 1u << 4,
    kSrgbOut = 1u << 5,
    kVertexLight = 1u << 6,
    kHighlight = 1u << 7,
    kAnisotropic = 1u << 8,
    kEmission = 1u << 9,
    kMeshFeatureCount = 10,
};
// A material at least this smooth keeps its highlight under vertex lighting.
constexpr float kGlossySmoothness = 0.5f;

struct MeshProgram {
    GLuint id = 0;
    GLint viewProj = -1, color = -1, camPos = -1, emission = -1, glowMask = -1, smoothness = -1, shininess = -1, tex = -1,
          tiling = -1, worldScale = -1, sunDir = -1, sunColor = -1, ambTop = -1, ambBottom = -1, pointPos = -1,
          pointColor = -1, pointInvRange2 = -1, lightGridPlace = -1, shadowMat = -1, shadowMap = -1, shadowStrength = -1,
          shadowTexel = -1, shadowUvRect = -1, fogColor = -1, fogDensity = -1, fogRay = -1;
    std::uint64_t viewStamp = 0;  // the camera view whose uniforms it holds
};

// Builds each feature set's program the first time a draw asks for it. Texture
// units: 0 the material's texture, 1 the shadow map, 2 the light grid.
class MeshPrograms {
public:
    MeshPrograms();
    ~MeshPrograms();
    MeshPrograms(const MeshPrograms&) = delete;
    MeshPrograms& operator=(const MeshPrograms&) = delete;
    // null when it does not build (the error goes to the log once).
    MeshProgram* get(std::uint32_t features, Log& log);
    // Checks that the shader builds at all, with every feature on.
    bool check(std::string& error);

private:
    std::vector<std::unique_ptr<MeshProgram>> programs_;
    std::vector<bool> failed_;
};

// A program with a few uniforms, for the passes that have one program each (or one
// per output: straight sRGB or linear for post-processing).
struct SkyProgram {
    GLuint id = 0;
    GLint invViewProj = -1, camPos = -1, top = -1, horizon = -1, ground = -1, sunColor = -1, sunDir = -1, sunCos = -1,
          stars = -1;
};
struct ParticleProgram {
    GLuint id = 0;
    GLint viewProj = -1, right = -1, up = -1, camPos = -1, fogDensity = -1;
};
struct LineProgram {
    GLuint id = 0;
    GLint viewProj = -1, camPos = -1, fogColor = -1, fogDensity = -1;
};
struct CompositeProgram {
    GLuint id = 0;
    GLint scene = -1, bloom = -1, size = -1, rect = -1, strength = -1, exposure = -1, toneMap = -1, vignette = -1;
};

// --- meshes ------------------------------------------------------------------------

// Where one primitive at one detail level lies in the shared index buffer.
struct MeshRange {
    GLsizei count = 0;
    std::uintptr_t firstByte = 0;
};
constexpr int kMeshSlots = static_cast<int>(PrimitiveKind::Count) * kPrimitiveDetailLevels;
inline int meshSlot(PrimitiveKind kind, int detail) { return static_cast<int>(kind) * kPrimitiveDetailLevels + detail; }

// --- point lights ------------------------------------------------------------------

// A square of cells on the ground round the camera, each listing the point lights
// whose range reaches over it (count in the low 4 bits, then 3 bits for each of up to
// eight lights' slots); the mesh shader lights a pixel with its cell's lights only.
// The border cells stay empty: points outside the grid get no point light.
constexpr int kLightGridCells = 128;
constexpr float kLightGridCellMetres = 2.f;

struct LightGrid {
    GLuint texture = 0;
    Vec2 corner{0.f};  // world (x, z) of the grid's first cell
    std::vector<std::uint32_t> cells = std::vector<std::uint32_t>(kLightGridCells * kLightGridCells, 0u);
    bool empty = true;  // as last uploaded

    void build();
    // Centres the grid on `eye` and lists the lights of the slots 0 .. count - 1.
    void fill(const Vec3& eye, const Vec4* lights, int count);
};

// --- targets -----------------------------------------------------------------------

struct RenderTarget {
    GLuint fbo = 0;
    GLuint color = 0;
    int w = 0, h = 0;
};

// --- the renderer's state ------------------------------------------------------------

struct GlRenderer::State {
    // Programs.
    MeshPrograms meshPrograms;
    GLuint depthProg = 0, downProg = 0, upProg = 0, fadeProg = 0;
    std::array<CompositeProgram, 2> composite{};  // [the scene target is the screen's size]
    std::array<SkyProgram, 4> sky{};          // [srgb out][stars]
    std::array<ParticleProgram, 2> particle{};  // [srgb out]
    std::array<LineProgram, 2> line{};        // [srgb out]
    GLint depthViewProj = -1;
    GLint downSrc = -1, downTexel = -1, downThreshold = -1;
    GLint upSrc = -1, upTexel = -1;
    GLint fadeColor = -1;
    std::uint64_t viewStamp = 0;  // counts camera views, so programs know whose uniforms they hold

    // Meshes and the streams drawn each frame.
    GLuint meshVbo = 0, meshIbo = 0, meshVao = 0, instanceVbo = 0;
    std::array<MeshRange, kMeshSlots> ranges{};
    GLuint emptyVao = 0;
    // Materials' textures as they are set up (repeating, mipmapped) but read from
    // the nearest mip level only: half the texture reads of blending two levels,
    // which a software rasterizer pays per pixel.
    GLuint nearestMipSampler = 0;
    GLuint particleVao = 0, particleVbo = 0;
    GLuint lineVao = 0, lineVbo = 0;

    // Textures: the materials' by name, and what each material draws with.
    struct MaterialLook {
        const Material* material = nullptr;
        GLuint texture = 0;
        std::uint32_t features = 0;
    };
    std::map<std::string, GLuint, std::less<>> textures;
    std::vector<MaterialLook> looks;  // by material id
    std::uint64_t looksGeneration = ~0ull;
    std::set<std::string, std::less<>> warned;

    // Targets.
    bool floatTargets = false;
    GLuint hdrFbo = 0, hdrColor = 0, hdrDepth = 0;
    int hdrW = 0, hdrH = 0;
    std::array<RenderTarget, kMaxBloomLevels> bloom{};
    int bloomLevels = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    int shadowRes = 0;

    bool reportedGlError = false;
    RenderStats* stats = nullptr;

    // Scratch, reused every frame.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> order;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> reordered;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> batchRuns;  // (nearest member's depth key, first in `order`)
    std::vector<MeshInstance> batched;
    OcclusionBuffer occlusion;
    std::vector<std::pair<float, std::uint32_t>> occluderOrder;  // (-pixels, instance)
    std::vector<std::pair<float, std::uint32_t>> transparentOrder;
    struct LineVertex {
        Vec3 p;
        Vec4 c;
    };
    std::vector<LineVertex> lineVerts;
    std::vector<ParticleBillboard> nearFaded;  // the frame's billboards as one camera draws them
    LightGrid lightGrid;
    std::array<Vec4, kMaxPointLights> pointPos{};
    std::array<Vec3, kMaxPointLights> pointColor{};
    std::array<float, kMaxPointLights> pointInvRange2{};

    State() = default;
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    bool buildPrograms(std::string& error);
    void buildMeshBuffers();
    void buildStreamBuffers();
    bool buildShadowMap(std::string& error);
    void readExtensions();

    void countDraw(long triangles = 1) {
        ++stats->drawCalls;
        stats->triangles += triangles;
    }

    // The map's size follows the quality; its texture and framebuffer stay.
    void sizeShadowMap(int res);
    // What a material draws with: its texture (made on first use) and features.
    const MaterialLook& look(const Material& m, std::uint64_t generation, const std::string& assetDir, Log& log);
    GLuint textureFor(const Material& m, const std::string& assetDir, Log& log);

    bool ensureTargets(int w, int h);
    void destroyTargets();
    GLuint makeColorTexture(int w, int h) const;

    // The instances of the draws in `order`, in that order, into the instance
    // buffer (a pass then draws them range by range).
    void uploadOrderedInstances(const RenderFrame& f);
    void setInstanceAttributes(std::uintptr_t byteOffset) const;
};

}  // namespace bp
