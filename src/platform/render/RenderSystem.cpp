// Sections: registration | frame hooks | gathering the frame.
#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/gtc/matrix_inverse.hpp>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/Sky.h"
#include "platform/render/Window.h"

namespace bp {

namespace {

// The lists hold plain pointers and own nothing, so an item has to be removed before it is
// destroyed. Adding one that is already listed changes nothing: it keeps its first place. The
// search is linear, which suits lists of a few entries.
template <class T>
void addOnce(std::vector<T*>& list, T& item) {
    if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}

// Order matters in these short lists (the first light, volume or sky wins), so
// removal keeps it.
template <class T>
void removeKeepingOrder(std::vector<T*>& list, T& item) {
    // An item that was never added, or has already been removed, is simply not found and the list
    // stays as it is.
    auto it = std::find(list.begin(), list.end(), &item);
    if (it != list.end()) list.erase(it);
}

// Only red, green and blue are converted. Alpha is dropped here, so callers that need it (mesh
// tint, lines) take it from the original colour.
Vec3 linear(const Color& c) { return srgbToLinear(Vec3(c)); }

}  // namespace

// The frame is allocated once and refilled by each gather. A null window is allowed: render then
// returns before touching any graphics.
RenderSystem::RenderSystem(Window* window) : window_(window), frame_(std::make_unique<RenderFrame>()) {}

// The graphics objects go first, while the window's context still exists.
RenderSystem::~RenderSystem() { gl_.reset(); }

// --- registration -----------------------------------------------------------------

void RenderSystem::add(Camera& c) {
    // The counter only grows, so a camera enabled again gets a higher number than every camera
    // activated before it.
    c.activation_ = ++activations_;
    addOnce(cameras_, c);
}
void RenderSystem::remove(Camera& c) { removeKeepingOrder(cameras_, c); }

// Hundreds of renderers come and go with a scene; each knows its slot, so leaving
// the list is a swap with the last one.
void RenderSystem::add(MeshRenderer& m) {
    // An index of 0 or more means the mesh is already listed; adding it again would leave two
    // entries with one index between them.
    if (m.renderIndex >= 0) return;
    m.renderIndex = static_cast<int>(meshes_.size());
    meshes_.push_back(&m);
}
void RenderSystem::remove(MeshRenderer& m) {
    const int i = m.renderIndex;
    // The slot must really hold this mesh; otherwise the swap below would throw out a different
    // one.
    if (i < 0 || i >= static_cast<int>(meshes_.size()) || meshes_[static_cast<std::size_t>(i)] != &m) return;
    MeshRenderer* last = meshes_.back();
    meshes_[static_cast<std::size_t>(i)] = last;
    // With A, B, C listed, removing A moves C to slot 0 and leaves C, B. When the mesh is itself
    // the last one, this line writes its own index, so the reset to -1 has to come afterwards.
    last->renderIndex = i;
    meshes_.pop_back();
    m.renderIndex = -1;
}

void RenderSystem::resolveMaterials(MeshRenderer& m, Log& log) {
    // Before the library is read there is nothing to look names up in; sceneLoaded then resolves
    // every listed mesh in one go.
    if (materialsLoaded_) m.resolvedMaterials(materials_, log);
}

void RenderSystem::add(Light& l) { addOnce(lights_, l); }
void RenderSystem::remove(Light& l) { removeKeepingOrder(lights_, l); }
void RenderSystem::add(LineRenderer& l) { addOnce(lines_, l); }
void RenderSystem::remove(LineRenderer& l) { removeKeepingOrder(lines_, l); }
void RenderSystem::add(ParticleSystem& p) { addOnce(particles_, p); }
void RenderSystem::remove(ParticleSystem& p) { removeKeepingOrder(particles_, p); }
void RenderSystem::add(PostProcessVolume& v) { addOnce(volumes_, v); }
void RenderSystem::remove(PostProcessVolume& v) { removeKeepingOrder(volumes_, v); }
void RenderSystem::add(Sky& s) { addOnce(skies_, s); }
void RenderSystem::remove(Sky& s) { removeKeepingOrder(skies_, s); }

const std::vector<Camera*>& RenderSystem::camerasInOrder() {
    // Sorting a copy leaves the registration list alone. The returned reference is to a member
    // that the next call overwrites.
    ordered_.assign(cameras_.begin(), cameras_.end());
    // std::sort does not keep equal elements in place, so the activation number settles ties in
    // depth and the drawing order stays the same from frame to frame.
    std::sort(ordered_.begin(), ordered_.end(), [](const Camera* a, const Camera* b) {
        if (a->depth != b->depth) return a->depth < b->depth;
        return a->activationOrder() < b->activationOrder();
    });
    return ordered_;
}

Light* RenderSystem::mainLight() const {
    for (Light* l : lights_)
        if (l->kind == LightKind::Directional) return l;
    return nullptr;
}

void RenderSystem::setQuality(const RenderQuality& q) {
    // std::clamp lets NaN through, since every comparison with it is false, hence the test first.
    // A scale of 0.1 becomes 0.25 and 2 becomes 1, while infinity or NaN gives full size.
    quality_.renderScale = std::isfinite(q.renderScale) ? std::clamp(q.renderScale, 0.25f, 1.f) : 1.f;
    quality_.bloomLevels = std::clamp(q.bloomLevels, 1, 5);
    quality_.shadowResolution = std::clamp(q.shadowResolution, 256, 4096);
    quality_.anisotropy = std::isfinite(q.anisotropy) ? std::clamp(q.anisotropy, 1.f, 16.f) : 8.f;
    quality_.vertexLighting = q.vertexLighting;
    quality_.nearestMip = q.nearestMip;
}

// --- frame hooks --------------------------------------------------------------------

void RenderSystem::loadMaterialsOnce(Engine& engine) {
    if (materialsLoaded_) return;
    // Set before the read, so a directory that fails is reported once and not tried again every
    // frame.
    materialsLoaded_ = true;
    std::string errors;
    if (!materials_.loadDirectory(engine.assetDir() + "/materials", errors)) engine.log().error(errors);
}

void RenderSystem::sceneLoaded(Engine& engine, const nlohmann::json&) {
    loadMaterialsOnce(engine);
    // Names are checked now, so a typo in a scene shows in the log at load time,
    // headless runs included.
    for (MeshRenderer* m : meshes_) m->resolvedMaterials(materials_, engine.log());
    // On the first load there is usually no renderer yet; render preloads the textures itself when
    // it creates one.
    if (gl_) gl_->preloadTextures(materials_, engine.assetDir(), engine.log());
}

// The overlay belongs to the scene that faded it, the quality to the scene that set
// it: the next scene starts clear, at the full quality.
void RenderSystem::sceneUnloading(Engine&) {
    fade_.reset();
    quality_ = RenderQuality::full();
}

void RenderSystem::beginFrame(Engine& engine) { fade_.setTime(engine.clock().now); }

void RenderSystem::animate(Engine& engine, float) { fade_.advance(engine.clock().now); }

void RenderSystem::render(Engine& engine) {
    // Cleared ahead of the early returns, so a headless, covered or failed frame reports zero
    // draws rather than the previous frame's figures.
    stats_ = {};
    if (!window_ || glFailed_) return;
    if (covered_ && covered_()) return window_->clear();
    loadMaterialsOnce(engine);
    if (!gl_) {
        // The renderer stays local until init succeeds, so a non-null gl_ is one that can draw. A
        // failure is logged once and glFailed_ then holds for the life of the system.
        auto gl = std::make_unique<GlRenderer>();
        std::string error;
        if (!gl->init(error)) {
            engine.log().error(error);
            glFailed_ = true;
            return;
        }
        gl_ = std::move(gl);
        gl_->preloadTextures(materials_, engine.assetDir(), engine.log());
    }
    const Vec2 screen = window_->drawableSize();
    gather(engine, screen);
    gl_->draw(*frame_, engine.assetDir(), engine.log(), stats_);
}

// --- gathering the frame ------------------------------------------------------------

void RenderSystem::gather(Engine& engine, Vec2 screen) {
    RenderFrame& f = *frame_;
    // The frame is reused, so last frame's contents must go first: the light loop below relies on
    // sun.present starting out false.
    f.clear();
    f.screen = screen;
    Log& log = engine.log();

    for (const Camera* c : camerasInOrder()) {
        CameraData d;
        d.rect = c->pixelRect(screen);
        // The rect keeps its width in z and its height in w: 1280 by 720 gives about 1.78. A rect
        // of no height gets 1 instead of a division by zero.
        d.aspect = d.rect.w > 0.f ? d.rect.z / d.rect.w : 1.f;
        d.view = c->viewMatrix();
        d.projection = c->projectionMatrix(d.aspect);
        const Quat facing = c->transform().drawnRotation();
        d.position = c->transform().drawnPosition();
        d.forward = facing * kForward;
        d.up = facing * kUp;
        d.clear = c->clearMode;
        d.clearColor = linear(c->clearColor);
        d.post = c->wantsPostProcessing();
        d.nearClip = c->nearValue();
        d.farClip = c->farValue();
        d.fovY = c->fovValue();
        f.cameras.push_back(d);
    }

    for (Light* l : lights_) {
        // Intensity scales the colour after conversion to linear, so doubling it doubles the
        // light. Negative values count as zero.
        const Vec3 color = linear(l->color) * std::max(0.f, l->intensity);
        if (l->kind == LightKind::Point) {
            f.pointLights.push_back({l->transform().drawnPosition(), std::max(0.01f, l->range), color});
        } else if (!f.sun.present) {
            // The first light that is not a point light takes the sun's place, even at zero
            // intensity; later ones are ignored.
            f.sun.present = true;
            f.sun.direction = glm::normalize(l->transform().drawnRotation() * kForward);
            f.sun.color = color;
            f.sun.shadows = l->shadows == ShadowMode::Hard;
            f.sun.shadowStrength = l->shadowStrength;
            f.sun.shadowDistance = l->shadowDistance;
        }
    }

    if (const Sky* sky = activeSky()) {
        f.sky.present = true;
        f.sky.top = linear(sky->topColor);
        f.sky.horizon = linear(sky->horizonColor);
        f.sky.ground = linear(sky->groundColor);
        f.sky.sun = linear(sky->sunColor);
        f.sky.sunSize = sky->sunSize;
        f.sky.fogDensity = std::max(0.f, sky->fogDensity);
        f.sky.ambient = std::max(0.f, sky->ambientIntensity);
        f.sky.stars = std::clamp(sky->stars, 0.f, 1.f);
        f.ambientTop = f.sky.top * f.sky.ambient;
        f.ambientBottom = f.sky.ground * f.sky.ambient;
        f.fogColor = f.sky.horizon;
        f.fogDensity = f.sky.fogDensity;
    } else {
        // Without a sky a soft grey fill keeps unlit sides readable.
        f.ambientTop = Vec3(0.25f);
        f.ambientBottom = Vec3(0.12f);
        // Uses the first camera in drawing order, which is why the cameras are gathered before
        // this.
        f.fogColor = f.cameras.empty() ? Vec3(0.f) : f.cameras.front().clearColor;
        f.fogDensity = 0.f;
    }

    if (const PostProcessVolume* v = activeVolume()) {
        f.post.present = true;
        f.post.bloom = std::max(0.f, v->bloom);
        f.post.threshold = std::max(0.f, v->bloomThreshold);
        f.post.vignette = v->vignette;
        f.post.exposure = v->exposure;
        f.post.toneMapping = v->toneMapping;
    }

    for (MeshRenderer* m : meshes_) {
        const PrimitiveKind kind = m->mesh;
        const std::vector<const Material*>& mats = m->resolvedMaterials(materials_, log);
        if (mats.empty()) continue;
        const Transform& t = m->transform();
        // Bodies are drawn between their last two physics steps, not at the last one.
        const Mat4 model = t.drawnWorldMatrix();
        // The inverse transpose keeps normals perpendicular to surfaces under uneven scale:
        // stretching x by 2 multiplies a normal's x by 0.5.
        const glm::mat3 normal = glm::inverseTranspose(glm::mat3(model));
        MeshInstance inst;
        // glm indexes column first, so model[3][r] is the translation, which lands in w. The
        // fourth row is left out, being 0, 0, 0, 1 for such a transform.
        for (int r = 0; r < 3; ++r) inst.row[r] = Vec4(model[0][r], model[1][r], model[2][r], model[3][r]);
        // Rows of the normal matrix, as the shader dots them with the normal.
        for (int r = 0; r < 3; ++r) inst.normal[r] = Vec4(normal[0][r], normal[1][r], normal[2][r], 0.f);
        // The normal rows need only three components, so the spare w of the first carries the
        // shadow flag.
        inst.normal[0].w = m->receiveShadows ? 1.f : 0.f;
        inst.tint = Vec4(linear(m->color), m->color.a);
        const Vec3 scale = t.lossyScale();
        // Mirrored axes have negative scale, so sizes are compared without sign: (1, -3, 2) gives
        // 3.
        const float maxScale = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
        // Taken before the push, this is the slot the instance is about to fill. Bounds are pushed
        // in step, so one index serves both lists.
        const auto index = static_cast<std::uint32_t>(f.instances.size());
        f.instances.push_back(inst);
        f.bounds.push_back({Vec3(model[3]), primitiveRadius(kind) * maxScale, primitiveRoundRadius(kind, scale)});
        // Each material adds a draw sharing the same instance. A mesh colour with alpha below
        // 0.999 marks the draw transparent even when its material is opaque.
        for (const Material* mat : mats)
            f.draws.push_back({mat, kind, index, m->castShadows, mat->transparent() || m->color.a < 0.999f});
    }

    for (const LineRenderer* l : lines_) {
        const Vec3 c = linear(l->color) * std::max(0.f, l->intensity);
        Vec3 a = l->start, b = l->end;
        if (!l->useWorldSpace) {
            const Mat4 m = l->transform().drawnWorldMatrix();
            a = Vec3(m * Vec4(a, 1.f));
            // The 1 in w makes the matrix's translation apply to the endpoint as well.
            b = Vec3(m * Vec4(b, 1.f));
        }
        f.lines.push_back({a, b, std::max(0.f, l->width), Vec4(c, l->color.a)});
    }
    // Room for every system at its fullest, so the list grows when a system joins or
    // its rate rises, not in the frame its particles first peak.
    std::size_t room = f.particles.size();
    for (const ParticleSystem* p : particles_) room += static_cast<std::size_t>(std::max(0, p->capacity()));
    f.particles.reserve(room);
    for (const ParticleSystem* p : particles_) p->appendBillboards(f.particles);
    f.fadeOpacity = fade_.opacity();
    f.renderScale = quality_.renderScale;
    f.maxBloomLevels = quality_.bloomLevels;
    f.shadowResolution = quality_.shadowResolution;
    f.anisotropy = quality_.anisotropy;
    f.vertexLighting = quality_.vertexLighting;
    f.nearestMip = quality_.nearestMip;
    f.materialGeneration = materials_.generation();
}

}  // namespace bp
