// A frame is a short list of passes per camera: shadow map, opaque meshes, sky,
// transparent meshes, particles and lines, then post-processing (or a copy into the
// window); after the cameras the camera fade. The UI is drawn by the window after.
// Sections: colours | set-up | a camera's view (lights, culling, detail) | shadow
// pass | mesh passes | sky, particles, lines | post-processing | the frame.
#include "platform/render/GlRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Log.h"
#include "platform/render/GlResources.h"
#include "platform/render/Material.h"
#include "platform/render/OcclusionBuffer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/ViewCulling.h"

namespace bp {

// --- colours ---------------------------------------------------------------------------

float srgbToLinear(float c) {
    if (c <= 0.04045f) return c / 12.92f;
    return std::pow((c + 0.055f) / 1.055f, 2.4f);
}

Vec3 srgbToLinear(const Vec3& c) { return {srgbToLinear(c.x), srgbToLinear(c.y), srgbToLinear(c.z)}; }

// --- set-up ------------------------------------------------------------------------------

GlRenderer::GlRenderer() : s_(std::make_unique<State>()) {}
// Defined here and not in the header because unique_ptr needs the complete State to delete it.
GlRenderer::~GlRenderer() = default;

bool GlRenderer::init(std::string& error) {
    State& s = *s_;
    if (!s.buildPrograms(error)) return false;
    s.buildMeshBuffers();
    s.buildStreamBuffers();
    s.lightGrid.build();
    if (!s.buildShadowMap(error)) return false;
    s.readExtensions();
    return true;
}

void GlRenderer::preloadTextures(const MaterialLibrary& library, const std::string& assetDir, Log& log) {
    // Fills the texture cache ahead of time, so files are read and mip levels built here rather
    // than in the middle of a frame. It also brings warnings about unreadable files forward to
    // this moment.
    for (const std::string& name : library.names())
        if (const Material* m = library.find(name)) s_->textureFor(*m, assetDir, log);
}

namespace {

using State = GlRenderer::State;

// Casters this far towards the sun beyond the shadowed area still throw shadows
// into it (tall buildings behind the camera).
constexpr float kShadowCasterReach = 100.f;
constexpr float kLog2e = 1.44269504f;
// The boxes that hide the rest of a view: the largest on the screen, down to this
// radius in pixels, at most this many (a street's nearest buildings and walls).
constexpr float kOccluderPixels = 48.f;
constexpr std::size_t kMaxOccluders = 24;

// Non-negative floats sort as their bits.
std::uint32_t depthKey(float depth) {
    depth = std::max(0.f, depth);
    std::uint32_t bits = 0;
    std::memcpy(&bits, &depth, sizeof bits);
    return bits;
}

// --- a camera's view ----------------------------------------------------------------------

struct CameraPass {
    State& s;
    const RenderFrame& f;
    const CameraData& cam;
    const std::string& assetDir;
    Log& log;
    Mat4 viewProj{1.f};
    ViewCuller culler{};
    bool shadowOn = false;
    Mat4 shadowMatrix{1.f};
    float shadowTexel = 0.f;
    Vec2 shadowUvMin{0.f}, shadowUvMax{1.f};  // the share of the map drawn this frame
    bool srgbOut = true;         // no post-processing after: write screen colours
    int pointCount = 0;
    std::uint32_t frameFeatures = 0;
    Vec4 fogRay{0.f};  // see fogRay()

    void selectPointLights();
    void buildOcclusion();
    bool seen(const InstanceBounds& b) const { return culler.visible(b.centre, b.radius) && s.occlusion.visible(b.centre, b.radius); }
    int detailFor(const InstanceBounds& b) const;
    bool reachedByPointLight(const MeshDraw& d) const;
    std::uint64_t batchKey(const MeshDraw& d, int detail) const;
    void shadowPass();
    void opaquePass() { meshes(false); }
    void transparentPass() { meshes(true); }
    void meshes(bool transparent);
    void sortOpaque();
    void orderBatchesNearestFirst();
    void sortTransparent();
    void drawBatches(bool transparent);
    std::uint32_t programFeatures(std::uint32_t materialFeatures) const;
    void setViewUniforms(MeshProgram& p);
    void setMaterial(const MeshProgram& p, const Material& m, GLuint texture);
    void sky();
    void particles();
    void lines();
};

// The nearest point lights to the camera that it can see, into the slots the mesh
// shader reads, and the light grid round the camera that lists them by place.
void CameraPass::selectPointLights() {
    std::array<std::pair<float, std::uint32_t>, kMaxPointLights> nearest{};
    int count = 0;
    for (std::uint32_t i = 0; i < f.pointLights.size(); ++i) {
        const PointLightData& l = f.pointLights[i];
        if (!sphereVisible(culler.planes, l.position, l.range)) continue;
        const float d = glm::length(l.position - cam.position) - l.range;
        if (count < kMaxPointLights) {
            nearest[static_cast<std::size_t>(count++)] = {d, i};
        } else {
            auto worst = std::max_element(nearest.begin(), nearest.end());
            if (d < worst->first) *worst = {d, i};
        }
    }
    // Eight entries at most: an insertion sort (std::sort trips a bounds warning in
    // this compiler's headers for short arrays).
    for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && nearest[static_cast<std::size_t>(j)] < nearest[static_cast<std::size_t>(j - 1)]; --j)
            std::swap(nearest[static_cast<std::size_t>(j)], nearest[static_cast<std::size_t>(j - 1)]);
    for (int i = 0; i < count; ++i) {
        const PointLightData& l = f.pointLights[nearest[static_cast<std::size_t>(i)].second];
        s.pointPos[static_cast<std::size_t>(i)] = Vec4(l.position, l.range);
        s.pointInvRange2[static_cast<std::size_t>(i)] = 1.f / (l.range * l.range);
        s.pointColor[static_cast<std::size_t>(i)] = l.color;
    }
    pointCount = count;
    s.lightGrid.fill(cam.position, s.pointPos.data(), count);
}

// The biggest opaque boxes on the screen into the occlusion buffer (a camera that
// draws over another's picture hides nothing: what is behind it is the other's).
void CameraPass::buildOcclusion() {
    s.occlusion.begin(viewProj, cam.position, cam.forward, cam.nearClip);
    if (cam.clear != ClearMode::Color) return;
    s.occluderOrder.clear();
    for (std::uint32_t i = 0; i < f.draws.size(); ++i) {
        const MeshDraw& d = f.draws[i];
        if (d.transparent || d.mesh != PrimitiveKind::Cube) continue;
        const InstanceBounds& b = f.bounds[d.instance];
        const float dist = glm::length(b.centre - cam.position);
        const float px = b.radius * culler.pixelsPerMetre / std::max(dist, cam.nearClip);
        if (px >= kOccluderPixels && culler.visible(b.centre, b.radius)) s.occluderOrder.emplace_back(-px, d.instance);
    }
    const std::size_t n = std::min(kMaxOccluders, s.occluderOrder.size());
    std::partial_sort(s.occluderOrder.begin(), s.occluderOrder.begin() + static_cast<std::ptrdiff_t>(n), s.occluderOrder.end());
    for (std::size_t k = 0; k < n; ++k) {
        const MeshInstance& m = f.instances[s.occluderOrder[k].second];
        Mat4 model(1.f);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) model[c][r] = m.row[r][c];
        s.occlusion.addBox(model);
    }
    s.occlusion.finish();
}

// Whether any of the view's point lights reaches a mesh: its range takes in the
// nearest point of the mesh's box. Only meshes so reached take the point-light part
// of the shader (a software rasterizer runs it through at least once for every pixel
// of a mesh that has it, lights near or not).
bool CameraPass::reachedByPointLight(const MeshDraw& d) const {
    if (pointCount == 0) return false;
    const InstanceBounds& b = f.bounds[d.instance];
    const MeshInstance& m = f.instances[d.instance];
    Vec3 boxMin, boxMax;
    primitiveBox(d.mesh, boxMin, boxMax);
    const Vec3 origin(m.row[0].w, m.row[1].w, m.row[2].w);
    for (int i = 0; i < pointCount; ++i) {
        const Vec4& l = s.pointPos[static_cast<std::size_t>(i)];
        const Vec3 toLight = Vec3(l) - b.centre;
        const float reach = l.w + b.radius;
        if (glm::dot(toLight, toLight) >= reach * reach) continue;
        // Into the mesh's own coordinates: the inverse of the model matrix is the
        // transpose of the normal matrix, whose rows the instance holds.
        const Vec3 v = Vec3(l) - origin;
        const Vec3 local = Vec3(m.normal[0]) * v.x + Vec3(m.normal[1]) * v.y + Vec3(m.normal[2]) * v.z;
        const Vec4 nearest(glm::clamp(local, boxMin, boxMax), 1.f);
        const Vec3 gap = Vec3(l) - Vec3(glm::dot(m.row[0], nearest), glm::dot(m.row[1], nearest), glm::dot(m.row[2], nearest));
        if (glm::dot(gap, gap) < l.w * l.w) return true;
    }
    return false;
}

// How finely a round mesh is drawn: by the size of its outline on the screen, seen
// from the near side of its bounds.
int CameraPass::detailFor(const InstanceBounds& b) const {
    if (b.roundRadius <= 0.f) return 0;
    const float dist = std::max(glm::length(b.centre - cam.position) - b.radius, cam.nearClip);
    return primitiveDetailFor(b.roundRadius * culler.pixelsPerMetre / dist);
}

// --- shadow pass --------------------------------------------------------------------------

// Fits the shadow map round the stretch of the view that gets shadows: the box, in
// the sun's axes, round the view's frustum from its near plane to the shadow
// distance, and towards the sun beyond it for tall casters. Its texels keep one size
// whichever way the view turns (the map's side over the diameter of the sphere round
// that stretch) and lie on a grid fixed in the sun's axes, so shadow edges neither
// crawl while the camera moves nor swim while it turns; only the box's share of the
// map is cleared and drawn.
void CameraPass::shadowPass() {
    const float dist = std::clamp(f.sun.shadowDistance, 1.f, cam.farClip);
    const float nearDist = std::min(cam.nearClip, dist);
    const float tanHalf = std::tan(glm::radians(cam.fovY) * 0.5f);
    const Vec3 right = glm::normalize(glm::cross(cam.up, cam.forward));
    const Vec3 centre = cam.position + cam.forward * (dist * 0.5f);
    const Vec3 farCorner = cam.position + cam.forward * dist + cam.up * (dist * tanHalf) + right * (dist * tanHalf * cam.aspect);
    const float radius = std::max(glm::length(farCorner - centre), glm::length(cam.position - centre));
    const Vec3 dir = glm::normalize(f.sun.direction);
    const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3{0.f, 0.f, 1.f} : Vec3{0.f, 1.f, 0.f};
    s.sizeShadowMap(f.shadowResolution);
    const float texel = 2.f * radius / static_cast<float>(s.shadowRes);
    const Mat4 toSun = glm::lookAtLH(Vec3{0.f}, dir, up);  // x and y across the map, z along the light
    Vec3 lo(1e30f), hi(-1e30f);
    for (const float d : {nearDist, dist})
        for (const float sy : {-1.f, 1.f})
            for (const float sx : {-1.f, 1.f}) {
                const Vec3 corner = cam.position + cam.forward * d + cam.up * (d * tanHalf * sy) + right * (d * tanHalf * cam.aspect * sx);
                const Vec3 l(toSun * Vec4(corner, 1.f));
                lo = glm::min(lo, l);
                hi = glm::max(hi, l);
            }
    // Whole texels, one spare on every side for the lookup's 2 x 2 filter.
    lo.x = (std::floor(lo.x / texel) - 1.f) * texel;
    lo.y = (std::floor(lo.y / texel) - 1.f) * texel;
    const int w = std::clamp(static_cast<int>(std::ceil((hi.x - lo.x) / texel)) + 1, 3, s.shadowRes);
    const int h = std::clamp(static_cast<int>(std::ceil((hi.y - lo.y) / texel)) + 1, 3, s.shadowRes);
    const Mat4 proj = glm::orthoLH_NO(lo.x, lo.x + static_cast<float>(w) * texel, lo.y, lo.y + static_cast<float>(h) * texel,
                                      lo.z - kShadowCasterReach, hi.z);
    const Mat4 lightViewProj = proj * toSun;
    const float res = static_cast<float>(s.shadowRes);
    const Mat4 toMap = glm::scale(Mat4(1.f), Vec3(static_cast<float>(w) / res, static_cast<float>(h) / res, 1.f)) *
                       glm::translate(Mat4(1.f), Vec3(0.5f)) * glm::scale(Mat4(1.f), Vec3(0.5f));
    shadowMatrix = toMap * lightViewProj;
    shadowTexel = texel;
    shadowUvMin = Vec2(1.f / res);
    shadowUvMax = Vec2(static_cast<float>(w - 1) / res, static_cast<float>(h - 1) / res);

    const std::array<ViewPlane, 6> lightPlanes = frustumPlanes(lightViewProj);
    s.order.clear();
    for (std::uint32_t i = 0; i < f.draws.size(); ++i) {
        const MeshDraw& d = f.draws[i];
        if (!d.castShadows || d.transparent) continue;
        const InstanceBounds& b = f.bounds[d.instance];
        // Narrower than a texel of the map: no shadow that could be seen.
        if (2.f * b.radius < texel || !sphereVisible(lightPlanes, b.centre, b.radius)) continue;
        const int detail = b.roundRadius > 0.f ? primitiveDetailFor(b.roundRadius / texel) : 0;
        s.order.emplace_back(static_cast<std::uint64_t>(meshSlot(d.mesh, detail)), i);
    }
    std::sort(s.order.begin(), s.order.end());

    glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
    glViewport(0, 0, w, h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, w, h);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    ++s.stats->shadowPasses;
    if (s.order.empty()) return;
    glUseProgram(s.depthProg);
    glUniformMatrix4fv(s.depthViewProj, 1, GL_FALSE, &lightViewProj[0][0]);
    s.uploadOrderedInstances(f);
    // Without the depth test nothing is written to the map at all.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Back faces into the map: lit surfaces then never compare against themselves.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.f);
    std::size_t start = 0;
    while (start < s.order.size()) {
        std::size_t end = start;
        while (end < s.order.size() && s.order[end].first == s.order[start].first) ++end;
        const MeshRange& r = s.ranges[s.order[start].first];
        s.setInstanceAttributes(start * sizeof(MeshInstance));
        glDrawElementsInstanced(GL_TRIANGLES, r.count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(r.firstByte),
                                static_cast<GLsizei>(end - start));
        s.countDraw(static_cast<long>(r.count / 3) * static_cast<long>(end - start));
        start = end;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glCullFace(GL_BACK);
}

// --- mesh passes ---------------------------------------------------------------------------

// What a draw shares with the others of its batch: its program (features), material
// and mesh at a detail level, in the upper half of its order key.
std::uint64_t CameraPass::batchKey(const MeshDraw& d, int detail) const {
    const State::MaterialLook& look = s.look(*d.material, f.materialGeneration, assetDir, log);
    const std::uint32_t features = programFeatures(look.features | (reachedByPointLight(d) ? kPointLights : 0u));
    const auto batch = (static_cast<std::uint64_t>(features) << 22) |
                       (static_cast<std::uint64_t>(d.material->id & 0xffff) << 6) |
                       static_cast<std::uint64_t>(meshSlot(d.mesh, detail));
    return batch << 32;
}

// The order key of an opaque draw: its batch, then inside a batch nearest first, so
// the depth test throws away the hidden fragments of the rest before they are shaded;
// the batches themselves are then put nearest first too.
void CameraPass::sortOpaque() {
    s.order.clear();
    for (std::uint32_t i = 0; i < f.draws.size(); ++i) {
        const MeshDraw& d = f.draws[i];
        if (d.transparent) continue;
        const InstanceBounds& b = f.bounds[d.instance];
        if (!seen(b)) continue;
        s.order.emplace_back(batchKey(d, detailFor(b)) | depthKey(glm::dot(b.centre - cam.position, cam.forward) + b.radius), i);
    }
    std::sort(s.order.begin(), s.order.end());
    orderBatchesNearestFirst();
}

// The opaque batches nearest first, each by its nearest member (the first of it, as
// sorted), its draws kept together: the near buildings fill the depth buffer before
// the far city and the ground behind them are shaded, and a batch is still one draw.
void CameraPass::orderBatchesNearestFirst() {
    s.batchRuns.clear();
    for (std::uint32_t i = 0; i < s.order.size(); ++i)
        if (i == 0 || (s.order[i].first >> 32) != (s.order[i - 1].first >> 32))
            s.batchRuns.emplace_back(static_cast<std::uint32_t>(s.order[i].first), i);
    std::sort(s.batchRuns.begin(), s.batchRuns.end());
    s.reordered.clear();
    for (const auto& [depth, first] : s.batchRuns) {
        const std::uint64_t batch = s.order[first].first >> 32;
        for (std::size_t i = first; i < s.order.size() && (s.order[i].first >> 32) == batch; ++i) s.reordered.push_back(s.order[i]);
    }
    s.order.swap(s.reordered);
}

// Farthest first; ties keep the scene order, as the index breaks them (a stable sort
// would take a buffer from the heap every frame). Each draw is a batch of its own.
void CameraPass::sortTransparent() {
    s.transparentOrder.clear();
    for (std::uint32_t i = 0; i < f.draws.size(); ++i) {
        const MeshDraw& d = f.draws[i];
        if (!d.transparent) continue;
        const InstanceBounds& b = f.bounds[d.instance];
        if (!seen(b)) continue;
        s.transparentOrder.emplace_back(-glm::dot(b.centre - cam.position, cam.forward), i);
    }
    std::sort(s.transparentOrder.begin(), s.transparentOrder.end());
    s.order.clear();
    for (const auto& [depth, i] : s.transparentOrder) {
        const MeshDraw& d = f.draws[i];
        s.order.emplace_back(batchKey(d, detailFor(f.bounds[d.instance])), i);
    }
}

void CameraPass::meshes(bool transparent) {
    if (transparent) sortTransparent();
    else sortOpaque();
    s.stats->meshesDrawn += static_cast<int>(s.order.size());
    if (s.order.empty()) return;
    s.uploadOrderedInstances(f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    if (transparent) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    drawBatches(transparent);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// The program a material's draws take in this view: its own features and the
// frame's, less what its lighting does not use.
std::uint32_t CameraPass::programFeatures(std::uint32_t materialFeatures) const {
    std::uint32_t features = materialFeatures | frameFeatures;
    if (features & kUnlit) features &= ~(kShadows | kPointLights | kVertexLight | kHighlight);
    if (!(features & kVertexLight)) features &= ~(kHighlight | kEmission);
    if (!(features & kTexture)) features &= ~kAnisotropic;
    return features;
}

// Draws `s.order` batch by batch (one draw each: an opaque batch shares program,
// material and mesh; every transparent draw is a batch of its own).
void CameraPass::drawBatches(bool transparent) {
    MeshProgram* program = nullptr;
    const Material* material = nullptr;
    std::size_t start = 0;
    while (start < s.order.size()) {
        const MeshDraw& first = f.draws[s.order[start].second];
        std::size_t end = start + 1;
        if (!transparent)
            while (end < s.order.size() && (s.order[end].first >> 32) == (s.order[start].first >> 32)) ++end;
        const std::uint32_t batch = static_cast<std::uint32_t>(s.order[start].first >> 32);
        const State::MaterialLook& look = s.look(*first.material, f.materialGeneration, assetDir, log);
        MeshProgram* p = s.meshPrograms.get(batch >> 22, log);
        if (!p) {
            start = end;
            continue;
        }
        if (p != program) {
            glUseProgram(p->id);
            setViewUniforms(*p);
            program = p;
            material = nullptr;
        }
        if (first.material != material) {
            setMaterial(*p, *first.material, look.texture);
            material = first.material;
        }
        const auto slot = static_cast<std::size_t>(batch & 0x3f);
        const MeshRange& r = s.ranges[slot];
        s.setInstanceAttributes(start * sizeof(MeshInstance));
        glDrawElementsInstanced(GL_TRIANGLES, r.count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(r.firstByte),
                                static_cast<GLsizei>(end - start));
        s.countDraw(static_cast<long>(r.count / 3) * static_cast<long>(end - start));
        start = end;
    }
}

// What every mesh of the view shares: once per program and view.
void CameraPass::setViewUniforms(MeshProgram& p) {
    if (p.viewStamp == s.viewStamp) return;
    p.viewStamp = s.viewStamp;
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, &viewProj[0][0]);
    glUniform3f(p.camPos, cam.position.x, cam.position.y, cam.position.z);
    glUniform3f(p.sunDir, f.sun.direction.x, f.sun.direction.y, f.sun.direction.z);
    glUniform3f(p.sunColor, f.sun.color.x, f.sun.color.y, f.sun.color.z);
    glUniform3f(p.ambTop, f.ambientTop.x, f.ambientTop.y, f.ambientTop.z);
    glUniform3f(p.ambBottom, f.ambientBottom.x, f.ambientBottom.y, f.ambientBottom.z);
    if (pointCount > 0) {
        glUniform4fv(p.pointPos, pointCount, &s.pointPos[0].x);
        glUniform1fv(p.pointInvRange2, pointCount, s.pointInvRange2.data());
        glUniform3fv(p.pointColor, pointCount, &s.pointColor[0].x);
        glUniform3f(p.lightGridPlace, s.lightGrid.corner.x, s.lightGrid.corner.y, 1.f / kLightGridCellMetres);
    }
    glUniformMatrix4fv(p.shadowMat, 1, GL_FALSE, &shadowMatrix[0][0]);
    glUniform1f(p.shadowStrength, std::clamp(f.sun.shadowStrength, 0.f, 1.f));
    glUniform1f(p.shadowTexel, shadowTexel);
    glUniform4f(p.shadowUvRect, shadowUvMin.x, shadowUvMin.y, shadowUvMax.x, shadowUvMax.y);
    glUniform3f(p.fogColor, f.fogColor.x, f.fogColor.y, f.fogColor.z);
    glUniform1f(p.fogDensity, f.fogDensity * f.fogDensity);
    glUniform4fv(p.fogRay, 1, &fogRay.x);
}

void CameraPass::setMaterial(const MeshProgram& p, const Material& m, GLuint texture) {
    const Vec3 c = srgbToLinear(Vec3(m.color));
    glUniform4f(p.color, c.x, c.y, c.z, m.color.a);
    const Vec3 e = srgbToLinear(m.emission) * m.emissionIntensity;
    glUniform3f(p.emission, e.x, e.y, e.z);
    // Only a texture's alpha can mask the glow.
    glUniform1f(p.glowMask, m.glowMask && texture ? 1.f : 0.f);
    const float smoothness = std::clamp(m.smoothness, 0.f, 1.f);
    glUniform1f(p.smoothness, smoothness);
    glUniform1f(p.shininess, std::exp2(10.f * smoothness + 1.f) * kLog2e);
    glUniform2f(p.tiling, m.tiling.x, m.tiling.y);
    glUniform1f(p.worldScale, m.worldScale > 0.f ? 1.f / m.worldScale : 0.f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
}

// --- sky, particles, lines ---------------------------------------------------------------

void CameraPass::sky() {
    const SkyData& k = f.sky;
    const SkyProgram& p = s.sky[static_cast<std::size_t>((srgbOut ? 2 : 0) + (k.stars > 0.f ? 1 : 0))];
    const Mat4 inv = glm::inverse(viewProj);
    glUseProgram(p.id);
    glUniformMatrix4fv(p.invViewProj, 1, GL_FALSE, &inv[0][0]);
    glUniform3f(p.camPos, cam.position.x, cam.position.y, cam.position.z);
    glUniform3f(p.top, k.top.x, k.top.y, k.top.z);
    glUniform3f(p.horizon, k.horizon.x, k.horizon.y, k.horizon.z);
    glUniform3f(p.ground, k.ground.x, k.ground.y, k.ground.z);
    const Vec3 sunColor = f.sun.present ? k.sun : Vec3{0.f};
    glUniform3f(p.sunColor, sunColor.x, sunColor.y, sunColor.z);
    glUniform3f(p.sunDir, f.sun.direction.x, f.sun.direction.y, f.sun.direction.z);
    glUniform1f(p.sunCos, std::cos(glm::radians(std::clamp(k.sunSize, 0.05f, 30.f))));
    glUniform1f(p.stars, k.stars);
    glBindVertexArray(s.emptyVao);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    s.countDraw();
    glDepthMask(GL_TRUE);
}

void CameraPass::particles() {
    s.nearFaded.clear();
    s.nearFaded.reserve(f.particles.capacity());
    for (const ParticleBillboard& b : f.particles) {
        const float k = billboardNearFade(b, cam.position);
        if (k > 0.f) s.nearFaded.push_back({b.position, b.size, b.color * k});
    }
    if (s.nearFaded.empty()) return;
    const Vec3 right = glm::normalize(glm::cross(cam.up, cam.forward));
    const Vec3 up = glm::cross(cam.forward, right);
    const ParticleProgram& p = s.particle[srgbOut ? 1 : 0];
    glUseProgram(p.id);
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, &viewProj[0][0]);
    glUniform3f(p.right, right.x, right.y, right.z);
    glUniform3f(p.up, up.x, up.y, up.z);
    glUniform3f(p.camPos, cam.position.x, cam.position.y, cam.position.z);
    glUniform1f(p.fogDensity, f.fogDensity);
    glBindVertexArray(s.particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.particleVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.nearFaded.size() * sizeof(ParticleBillboard)), s.nearFaded.data(),
                 GL_STREAM_DRAW);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(s.nearFaded.size()));
    s.countDraw(2 * static_cast<long>(s.nearFaded.size()));
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void CameraPass::lines() {
    if (f.lines.empty()) return;
    s.lineVerts.clear();
    for (const LineData& l : f.lines) {
        const Vec3 along = l.b - l.a;
        const Vec3 mid = (l.a + l.b) * 0.5f;
        Vec3 side = glm::cross(along, cam.position - mid);
        const float len = glm::length(side);
        if (len < 1e-6f || glm::length(along) < 1e-6f) continue;
        side *= (l.width * 0.5f) / len;
        const Vec3 p0 = l.a - side, p1 = l.a + side, p2 = l.b + side, p3 = l.b - side;
        for (const Vec3& p : {p0, p1, p2, p0, p2, p3}) s.lineVerts.push_back({p, l.color});
    }
    if (s.lineVerts.empty()) return;
    const LineProgram& p = s.line[srgbOut ? 1 : 0];
    glUseProgram(p.id);
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, &viewProj[0][0]);
    glUniform3f(p.camPos, cam.position.x, cam.position.y, cam.position.z);
    glUniform3f(p.fogColor, f.fogColor.x, f.fogColor.y, f.fogColor.z);
    glUniform1f(p.fogDensity, f.fogDensity);
    glBindVertexArray(s.lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.lineVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.lineVerts.size() * sizeof(State::LineVertex)), s.lineVerts.data(),
                 GL_STREAM_DRAW);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(s.lineVerts.size()));
    s.countDraw(static_cast<long>(s.lineVerts.size() / 3));
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// --- post-processing ------------------------------------------------------------------------

// Fewer levels (the light mode) keep the glow round bright things but lose its
// widest, faintest reach.
void postProcess(State& s, const RenderFrame& f, const CameraData& cam, RenderStats& stats) {
    const PostData& p = f.post;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(s.emptyVao);
    const int levels = std::min(s.bloomLevels, std::max(1, f.maxBloomLevels));
    const bool bloom = p.bloom > 0.f && levels > 0;
    if (bloom) {
        stats.bloomLevels = levels;
        glUseProgram(s.downProg);
        glUniform1i(s.downSrc, 0);
        glActiveTexture(GL_TEXTURE0);
        GLuint src = s.hdrColor;
        int sw = s.hdrW, sh = s.hdrH;
        for (int i = 0; i < levels; ++i) {
            const RenderTarget& t = s.bloom[static_cast<std::size_t>(i)];
            glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
            glViewport(0, 0, t.w, t.h);
            glBindTexture(GL_TEXTURE_2D, src);
            glUniform2f(s.downTexel, 1.f / static_cast<float>(sw), 1.f / static_cast<float>(sh));
            glUniform1f(s.downThreshold, i == 0 ? std::max(0.f, p.threshold) : -1.f);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            s.countDraw();
            src = t.color;
            sw = t.w;
            sh = t.h;
        }
        // Back up the chain, each level added onto the next larger one.
        glUseProgram(s.upProg);
        glUniform1i(s.upSrc, 0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        for (int i = levels - 1; i > 0; --i) {
            const RenderTarget& from = s.bloom[static_cast<std::size_t>(i)];
            const RenderTarget& to = s.bloom[static_cast<std::size_t>(i - 1)];
            glBindFramebuffer(GL_FRAMEBUFFER, to.fbo);
            glViewport(0, 0, to.w, to.h);
            glBindTexture(GL_TEXTURE_2D, from.color);
            glUniform2f(s.upTexel, 1.f / static_cast<float>(from.w), 1.f / static_cast<float>(from.h));
            glDrawArrays(GL_TRIANGLES, 0, 3);
            s.countDraw();
        }
        glDisable(GL_BLEND);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(static_cast<GLint>(cam.rect.x), static_cast<GLint>(cam.rect.y), static_cast<GLsizei>(cam.rect.z),
               static_cast<GLsizei>(cam.rect.w));
    const bool unscaled = s.hdrW == static_cast<int>(f.screen.x) && s.hdrH == static_cast<int>(f.screen.y);
    const CompositeProgram& c = s.composite[unscaled ? 1 : 0];
    glUseProgram(c.id);
    glUniform1i(c.scene, 0);
    glUniform1i(c.bloom, 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, s.hdrColor);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, bloom ? s.bloom[0].color : s.hdrColor);
    // The scene target may be smaller than the screen: it is sampled across the
    // whole screen, so the picture is stretched to fill it.
    glUniform2f(c.size, f.screen.x, f.screen.y);
    glUniform4f(c.rect, cam.rect.x, cam.rect.y, cam.rect.z, cam.rect.w);
    // Bloom is scaled down: at strength 1 a lamp's halo should read as a glow, not fog.
    glUniform1f(c.strength, bloom ? p.bloom * 0.25f : 0.f);
    glUniform1f(c.exposure, std::max(0.f, p.exposure));
    glUniform1f(c.toneMap, p.toneMapping ? 1.f : 0.f);
    glUniform1f(c.vignette, std::clamp(p.vignette, 0.f, 1.f));
    glDrawArrays(GL_TRIANGLES, 0, 3);
    s.countDraw();
    glActiveTexture(GL_TEXTURE0);
}

// --- the frame ---------------------------------------------------------------------------------

// Where a camera's scene goes: the scene target (at the render scale) or the window.
struct SceneTarget {
    bool offscreen = false;
    bool post = false;
    GLint x = 0, y = 0;
    GLsizei w = 1, h = 1;
};

// Cameras that clear the screen draw at the render scale into the scene target when
// they are post-processed or scaled; overlay cameras (clearing depth or nothing) and
// unscaled ones without post-processing draw straight into the window, at full size.
SceneTarget chooseTarget(State& s, const RenderFrame& f, const CameraData& cam, int tw, int th, float sx, float sy) {
    SceneTarget t;
    const bool clears = cam.clear == ClearMode::Color;
    const bool wantsPost = cam.post && f.post.present && clears;
    const bool scaled = tw != static_cast<int>(f.screen.x) || th != static_cast<int>(f.screen.y);
    t.offscreen = clears && (wantsPost || scaled) && s.ensureTargets(tw, th);
    t.post = wantsPost && t.offscreen;
    const float kx = t.offscreen ? sx : 1.f, ky = t.offscreen ? sy : 1.f;
    t.x = static_cast<GLint>(std::lround(cam.rect.x * kx));
    t.y = static_cast<GLint>(std::lround(cam.rect.y * ky));
    t.w = std::max<GLsizei>(1, static_cast<GLsizei>(std::lround(cam.rect.z * kx)));
    t.h = std::max<GLsizei>(1, static_cast<GLsizei>(std::lround(cam.rect.w * ky)));
    return t;
}

// What turns a pixel's place into its ray's slope off the view axis, q = xy * ray.xy +
// ray.zw: its distance is then the depth times sqrt(1 + q.q), exact for a perspective
// view, so fog needs no world position from the vertices.
Vec4 fogRay(const CameraData& cam, const SceneTarget& t) {
    const float tx = 1.f / cam.projection[0][0], ty = 1.f / cam.projection[1][1];
    const float w = static_cast<float>(t.w), h = static_cast<float>(t.h);
    return {2.f * tx / w, 2.f * ty / h, -tx * (1.f + 2.f * static_cast<float>(t.x) / w), -ty * (1.f + 2.f * static_cast<float>(t.y) / h)};
}

void beginScene(const CameraData& cam, const SceneTarget& t, GLuint sceneFbo) {
    glBindFramebuffer(GL_FRAMEBUFFER, t.offscreen ? sceneFbo : 0);
    glViewport(t.x, t.y, t.w, t.h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(t.x, t.y, t.w, t.h);
    glDepthMask(GL_TRUE);
    if (cam.clear == ClearMode::Color) {
        Vec3 c = cam.clearColor;
        if (!t.post) c = Vec3(std::pow(c.x, 1.f / 2.2f), std::pow(c.y, 1.f / 2.2f), std::pow(c.z, 1.f / 2.2f));
        glClearColor(c.x, c.y, c.z, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (cam.clear == ClearMode::Depth) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
}

// A scaled picture already in screen colours, stretched into the window.
void copyToWindow(State& s, const CameraData& cam, const SceneTarget& t) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.hdrFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(t.x, t.y, t.x + t.w, t.y + t.h, static_cast<GLint>(cam.rect.x), static_cast<GLint>(cam.rect.y),
                      static_cast<GLint>(cam.rect.x + cam.rect.z), static_cast<GLint>(cam.rect.y + cam.rect.w),
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    s.countDraw();
}

void fadePass(State& s, const RenderFrame& f, int w, int h) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(s.fadeProg);
    glUniform4f(s.fadeColor, 0.f, 0.f, 0.f, std::clamp(f.fadeOpacity, 0.f, 1.f));
    glBindVertexArray(s.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    s.countDraw();
}

// Leave the context as the UI backend expects to find it.
void restoreStateForUi(State& s, Log& log, int w, int h) {
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    if (GLenum e = glGetError(); e != GL_NO_ERROR && !s.reportedGlError) {
        s.reportedGlError = true;
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%04x", e);
        log.warning(std::string("render: the graphics driver reported error ") + hex);
    }
}

}  // namespace

void GlRenderer::draw(const RenderFrame& f, const std::string& assetDir, Log& log, RenderStats& stats) {
    State& s = *s_;
    stats = {};
    s.stats = &stats;
    const int w = static_cast<int>(f.screen.x), h = static_cast<int>(f.screen.y);
    if (w <= 0 || h <= 0) return;
    glFrontFace(GL_CW);  // see PrimitiveMesh.h: outward by the cross product is clockwise on screen
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    if (f.cameras.empty() || f.cameras.front().clear != ClearMode::Color || f.cameras.front().rect != Vec4(0, 0, w, h)) {
        // Nothing covers the whole screen: start from black, not from last frame.
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // Any anisotropy asked for is the shader's two samples along the footprint.
    const bool anisotropic = std::isfinite(f.anisotropy) && f.anisotropy >= 2.f;
    stats.anisotropy = anisotropic ? 2.f : 1.f;
    const float scale = std::isfinite(f.renderScale) ? std::clamp(f.renderScale, 0.25f, 1.f) : 1.f;
    const int tw = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * scale)));
    const int th = std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * scale)));
    const float sx = static_cast<float>(tw) / static_cast<float>(w), sy = static_cast<float>(th) / static_cast<float>(h);
    stats.sceneWidth = w;
    stats.sceneHeight = h;

    for (const CameraData& cam : f.cameras) {
        if (cam.rect.z < 1.f || cam.rect.w < 1.f) continue;
        ++stats.cameras;
        ++s.viewStamp;
        const SceneTarget target = chooseTarget(s, f, cam, tw, th, sx, sy);
        if (target.offscreen) {
            stats.sceneWidth = tw;
            stats.sceneHeight = th;
        }
        CameraPass pass{s, f, cam, assetDir, log};
        pass.viewProj = cam.projection * cam.view;
        pass.culler = ViewCuller(pass.viewProj, cam.position, cam.fovY, static_cast<float>(target.h));
        pass.srgbOut = !target.post;
        pass.fogRay = fogRay(cam, target);
        pass.selectPointLights();
        pass.buildOcclusion();
        pass.shadowOn = f.sun.present && f.sun.shadows;
        pass.frameFeatures = (pass.shadowOn ? kShadows : 0u) | (f.fogDensity > 0.f ? kFog : 0u) | (pass.srgbOut ? kSrgbOut : 0u) |
                             (f.vertexLighting ? kVertexLight : 0u) | (anisotropic ? kAnisotropic : 0u);
        if (pass.shadowOn) pass.shadowPass();

        beginScene(cam, target, s.hdrFbo);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, s.shadowTex);
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, s.lightGrid.texture);
        // Unit 0 carries the materials' textures in the mesh passes only.
        if (f.nearestMip) glBindSampler(0, s.nearestMipSampler);
        pass.opaquePass();
        if (cam.clear == ClearMode::Color && f.sky.present) pass.sky();
        pass.transparentPass();
        glBindSampler(0, 0);
        pass.particles();
        pass.lines();
        glDisable(GL_SCISSOR_TEST);
        if (target.post) {
            postProcess(s, f, cam, stats);
            stats.postProcessed = true;
        } else if (target.offscreen) {
            copyToWindow(s, cam, target);
        }
    }
    stats.particles = static_cast<int>(f.particles.size());
    if (f.fadeOpacity > 0.f) fadePass(s, f, w, h);
    restoreStateForUi(s, log, w, h);
}

}  // namespace bp
