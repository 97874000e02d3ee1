// GlRenderer: turns a RenderFrame into OpenGL ES 3.0 draw calls (render-internal;
// game code never includes this). Per camera: a shadow map from the sun when its
// shadows are on, opaque meshes batched by material and mesh into instanced draws,
// the sky, transparent meshes back to front, particles, lines; through an HDR
// target with bloom, tone mapping and vignette when post-processing applies, or
// straight to the screen. Then the camera fade over everything. Needs the window's
// context to be current for its whole life.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/RenderFrame.h"

namespace bp {

class Log;
class MaterialLibrary;
struct RenderStats;

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    bool init(std::string& error);
    // Makes the textures the library's materials name, so no frame reads a file.
    void preloadTextures(const MaterialLibrary& library, const std::string& assetDir, Log& log);
    void draw(const RenderFrame& frame, const std::string& assetDir, Log& log, RenderStats& stats);

    struct State;

private:
    std::unique_ptr<State> s_;
};

}  // namespace bp
