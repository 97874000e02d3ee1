// RenderSystem: the engine system that draws the scene. Each frame it draws every
// active camera in order of depth into the window (nothing headless: it is built
// with a null window and then only keeps the logic running: the camera fade
// advances and the component lists stay current), then the camera fade over them.
// The UI draws afterwards into Dear ImGui's lists, which Window::present puts on top.
//
// Components find it with engine().system<RenderSystem>(); the fade is
//   engine().system<RenderSystem>()->fade().fadeTo(1.f, 1.5f);
// Materials come from the built-in palette and ASSETS/materials/*.json, read when
// the first scene loads.
//
// The window must outlive this system (its graphics context holds our buffers), and
// the system must be added before a scene loads so that components find it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/CameraFade.h"
#include "platform/render/Material.h"

namespace bp {

class Camera;
class GlRenderer;
class Light;
class LineRenderer;
class MeshRenderer;
class ParticleSystem;
class PostProcessVolume;
class Sky;
class Window;
struct RenderFrame;

// How much of the picture's cost the player pays: the full mode draws the scene at
// the screen's size with the whole bloom chain, a 2048-texel shadow map and 8x
// anisotropic texture filtering; the light mode (the settings' graphics switch, in
// play only) draws it at three quarters of the width and height, stretched, with a
// short bloom chain, plain (not anisotropic) filtering and, where a scene keeps its
// shadows, a map of half the size, so a phone or a software renderer keeps its frame
// rate. Not 2x: Mesa's software sampler took 900 ms a frame at 2x over the main
// avenue's view where 1x took 28 ms and 4x 40 ms.
// The menu's city view lost about a third of its frame to 2x there, more than its
// shadows, bloom and UI together.
struct RenderQuality {
    float renderScale = 1.f;     // 0.25 .. 1
    int bloomLevels = 5;         // 1 .. 5
    int shadowResolution = 2048; // 256 .. 4096
    float anisotropy = 8.f;      // 1 .. 16
    bool vertexLighting = false; // the sun's and the sky's light per vertex; highlights on glossy materials only
    bool nearestMip = false;     // textures read from their one nearest mip level rather than blending two
    static RenderQuality full() { return {}; }
    static RenderQuality light() { return {1.f, 2, 1024, 1.f, true, true}; }
};

struct RenderStats {
    int drawCalls = 0;        // graphics draw calls of the last drawn frame, every pass
    long triangles = 0;       // triangles those calls submitted (a full-screen pass counts one)
    int cameras = 0;          // cameras drawn
    int meshesDrawn = 0;      // mesh slots that passed culling, summed over cameras
    int shadowPasses = 0;
    int particles = 0;
    bool postProcessed = false;
    int sceneWidth = 0;       // the size the scene was drawn at (the scene target's, or the screen's)
    int sceneHeight = 0;
    int bloomLevels = 0;      // bloom levels drawn
    float anisotropy = 0.f;   // the texture filtering the frame sampled with (1: none beyond trilinear)
};

class RenderSystem : public EngineSystem {
public:
    explicit RenderSystem(Window* window = nullptr);
    ~RenderSystem() override;

    CameraFade& fade() { return fade_; }
    MaterialLibrary& materials() { return materials_; }
    Window* window() const { return window_; }

    // While `covered` answers true (an opaque advertisement over the whole screen)
    // none of the 3D picture would show: the window is only cleared.
    void setCoverQuery(std::function<bool()> covered) { covered_ = std::move(covered); }

    void setQuality(const RenderQuality& q);
    const RenderQuality& quality() const { return quality_; }

    int drawCalls() const { return stats_.drawCalls; }
    const RenderStats& stats() const { return stats_; }

    // The active cameras in drawing order: depth, then the order they became active.
    const std::vector<Camera*>& camerasInOrder();
    // The first active directional light, the sun of the scene.
    Light* mainLight() const;
    PostProcessVolume* activeVolume() const { return volumes_.empty() ? nullptr : volumes_.front(); }
    Sky* activeSky() const { return skies_.empty() ? nullptr : skies_.front(); }
    const std::vector<MeshRenderer*>& meshRenderers() const { return meshes_; }
    const std::vector<ParticleSystem*>& particleSystems() const { return particles_; }

    // Component registration (their enable and disable steps).
    void add(Camera& c);
    void remove(Camera& c);
    void add(MeshRenderer& m);
    // Its material names looked up now (once the library is loaded), so a mesh that
    // comes on after the load pays for that when it does, not when first seen.
    void resolveMaterials(MeshRenderer& m, Log& log);
    void remove(MeshRenderer& m);
    void add(Light& l);
    void remove(Light& l);
    void add(LineRenderer& l);
    void remove(LineRenderer& l);
    void add(ParticleSystem& p);
    void remove(ParticleSystem& p);
    void add(PostProcessVolume& v);
    void remove(PostProcessVolume& v);
    void add(Sky& s);
    void remove(Sky& s);

    void beginFrame(Engine& engine) override;
    void animate(Engine& engine, float dt) override;
    void render(Engine& engine) override;
    void sceneLoaded(Engine& engine, const nlohmann::json& settings) override;
    void sceneUnloading(Engine& engine) override;

private:
    void loadMaterialsOnce(Engine& engine);
    void gather(Engine& engine, Vec2 screen);

    Window* window_;
    CameraFade fade_;
    MaterialLibrary materials_;
    bool materialsLoaded_ = false;
    RenderStats stats_;
    RenderQuality quality_;
    std::uint64_t activations_ = 0;

    std::vector<Camera*> cameras_;
    std::vector<Camera*> ordered_;
    std::vector<MeshRenderer*> meshes_;
    std::vector<Light*> lights_;
    std::vector<LineRenderer*> lines_;
    std::vector<ParticleSystem*> particles_;
    std::vector<PostProcessVolume*> volumes_;
    std::vector<Sky*> skies_;

    std::unique_ptr<RenderFrame> frame_;
    std::unique_ptr<GlRenderer> gl_;
    bool glFailed_ = false;
    std::function<bool()> covered_;
};

}  // namespace bp
