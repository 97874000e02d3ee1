// Sections: programs | mesh programs | textures | targets | buffers and the shadow
// map | the state's other helpers.
#include "platform/render/GlResources.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

// A private copy of the PNG reader for texture files (static, as in Window.cpp).
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "platform/core/Log.h"
#include "platform/render/GlShaders.h"
#include "platform/render/Material.h"
#include "platform/render/Patterns.h"
#include "platform/render/RenderSystem.h"

namespace bp {

namespace {

// Returns a shader object the caller must delete, or 0 with error set to the stage and the
// driver's log. A failed shader is deleted here, so the caller has nothing to clean up on 0.
GLuint compile(GLenum type, const char* src, std::string& error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zero-filled, so the text stays a valid empty string if the driver writes nothing; a log
        // longer than the buffer is cut at 2047 characters.
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// The shader's text after a version line, the given defines and the shared helpers.
std::string withDefines(const std::string& defines, const char* body) {
    // The order matters: GLSL wants the version line first, and the defines must precede the
    // helpers and the body so that both can test them. A GLSL ES fragment shader has no default
    // precision for floats, hence the precision line.
    return "#version 300 es\n" + defines + "precision highp float;\n" + shaders::kToScreen + body;
}

}  // namespace

// --- programs ------------------------------------------------------------------------

GLuint linkProgram(const char* vs, const char* fs, std::string& error) {
    // Returns a program the caller owns, or 0 with error set. The fragment shader is not compiled
    // when the vertex shader fails, so error describes the first problem found.
    GLuint v = compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // While attached, the shaders are just marked for deletion and go when the program goes.
    // Deleting them before the status check covers success and failure alike.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("program: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// --- mesh programs -------------------------------------------------------------------

namespace {

// The position in this table is the bit number: entry i becomes a define when bit i of the mask is
// set. Mask 5, bits 0 and 2, defines TEXTURE and SHADOWS. The order must follow the feature flags,
// and raising kMeshFeatureCount needs a name here too, since an entry left out is a null pointer
// that buildMeshProgram would append to a string.
constexpr const char* kFeatureNames[kMeshFeatureCount] = {"TEXTURE",      "UNLIT",     "SHADOWS",     "POINT_LIGHTS",
                                                          "FOG",          "SRGB_OUT",  "VERTEX_LIGHT", "HIGHLIGHT",
                                                          "ANISOTROPIC",  "EMISSION"};

GLuint buildMeshProgram(std::uint32_t features, std::string& error) {
    std::string defines;
    for (std::uint32_t i = 0; i < kMeshFeatureCount; ++i)
        if (features & (1u << i)) defines += std::string("#define ") + kFeatureNames[i] + "\n";
    // The common text follows the feature defines, so it can test them, but withDefines puts the
    // precision line after it. A float declared in it for the fragment shader must therefore state
    // its own precision.
    defines += shaders::kMeshCommon;
    const std::string vs = withDefines(defines, shaders::kMeshVs), fs = withDefines(defines, shaders::kMeshFs);
    return linkProgram(vs.c_str(), fs.c_str(), error);
}

}  // namespace

// One slot for each combination of features, indexed by the mask itself, so a lookup needs no
// hashing; ten features make 1024 slots. The slots start empty and get() fills them on first use.
MeshPrograms::MeshPrograms() : programs_(1u << kMeshFeatureCount), failed_(1u << kMeshFeatureCount, false) {}

// Deletes GL objects, so the context that built them must still be current.
MeshPrograms::~MeshPrograms() {
    for (const auto& p : programs_)
        if (p && p->id) glDeleteProgram(p->id);
}

// Meant for start-up: it builds three wide combinations and throws them away, so a shader error
// shows before the first frame. It fills no slot and does not try the other combinations; get()
// still has to cope with a failure.
bool MeshPrograms::check(std::string& error) {
    const std::uint32_t all = (1u << kMeshFeatureCount) - 1u;
    // UNLIT leaves the lighting out and VERTEX_LIGHT moves it; the check builds every side.
    for (std::uint32_t features : {all & ~(kUnlit | kVertexLight), all & ~kUnlit, all}) {
        const GLuint p = buildMeshProgram(features, error);
        if (!p) return false;
        glDeleteProgram(p);
    }
    return true;
}

// Returns the program for a feature mask, building it on first request, or null when the mask is
// out of range or the build failed. The pointer stays owned by this object and valid for its life,
// because the slots hold unique_ptrs and the vector is not resized here.
MeshProgram* MeshPrograms::get(std::uint32_t features, Log& log) {
    if (features >= programs_.size() || failed_[features]) return nullptr;
    if (const auto& p = programs_[features]) return p.get();
    std::string error;
    const GLuint id = buildMeshProgram(features, error);
    if (!id) {
        // Remembered so that a broken combination costs one build and one log line, not one per
        // frame.
        failed_[features] = true;
        log.error("render: a mesh program does not build: " + error);
        return nullptr;
    }
    auto p = std::make_unique<MeshProgram>();
    p->id = id;
    // A uniform that a combination compiles out gets location -1, which glUniform calls silently
    // ignore. Code that sets uniforms therefore need not know which features a program has.
    const auto u = [id](const char* name) { return glGetUniformLocation(id, name); };
    p->viewProj = u("u_viewProj");
    p->color = u("u_color");
    p->camPos = u("u_camPos");
    p->emission = u("u_emission");
    p->glowMask = u("u_glowMask");
    p->smoothness = u("u_smoothness");
    p->shininess = u("u_shininess");
    p->tex = u("u_tex");
    p->tiling = u("u_tiling");
    p->worldScale = u("u_worldScale");
    p->sunDir = u("u_sunDir");
    p->sunColor = u("u_sunColor");
    p->ambTop = u("u_ambTop");
    p->ambBottom = u("u_ambBottom");
    p->pointPos = u("u_pointPos");
    p->pointColor = u("u_pointColor");
    p->pointInvRange2 = u("u_pointInvRange2");
    p->lightGridPlace = u("u_lightGridPlace");
    p->shadowMat = u("u_shadowMat");
    p->shadowMap = u("u_shadowMap");
    p->shadowStrength = u("u_shadowStrength");
    p->shadowTexel = u("u_shadowTexel");
    p->shadowUvRect = u("u_shadowUvRect");
    p->fogColor = u("u_fogColor");
    p->fogDensity = u("u_fogDensity");
    p->fogRay = u("u_fogRay");
    // glUniform acts on the current program, so the new one is made current first, and it stays
    // current on return. A caller that remembers which program is bound must allow for that on a
    // first build.
    glUseProgram(id);
    // Texture units are fixed for the program's life: 0 the material's texture, 1 the shadow map,
    // 2 the light grid. LightGrid::fill binds its texture to unit 2 to match.
    glUniform1i(p->tex, 0);
    glUniform1i(p->shadowMap, 1);
    glUniform1i(u("u_lightGrid"), 2);
    programs_[features] = std::move(p);
    return programs_[features].get();
}

// --- the other programs ----------------------------------------------------------------

bool GlRenderer::State::buildPrograms(std::string& error) {
    using namespace shaders;
    if (!meshPrograms.check(error)) {
        error = "render: the mesh program does not build: " + error;
        return false;
    }
    // Links into out and, on failure, wraps the linker's message with the program's name. The ||
    // chains and early returns stop at the first failure; programs linked before it stay in the
    // state for the destructor to delete.
    const auto build = [&](GLuint& out, const std::string& vs, const std::string& fs, const char* name) {
        std::string err;
        out = linkProgram(vs.c_str(), fs.c_str(), err);
        if (!out) error = std::string("render: the ") + name + " program does not build: " + err;
        return out != 0;
    };
    // These sources go to the compiler as they stand, without withDefines, so they must carry
    // their own version line. kFullVs is also linked below with a fragment shader that starts with
    // "#version 300 es", and both stages of a program must agree on the version.
    if (!build(depthProg, kDepthVs, kDepthFs, "shadow") || !build(downProg, kFullVs, kBloomDownFs, "bloom down") ||
        !build(upProg, kFullVs, kBloomUpFs, "bloom up") || !build(fadeProg, kFullVs, kFadeFs, "fade"))
        return false;
    const auto u = [](GLuint prog, const char* name) { return glGetUniformLocation(prog, name); };
    for (int srgb = 0; srgb < 2; ++srgb) {
        const std::string out = srgb ? "#define SRGB_OUT\n" : "";
        for (int stars = 0; stars < 2; ++stars) {
            // Index 0 is plain, 1 has stars, 2 has SRGB_OUT, 3 has both. Code that picks a sky
            // program must compute the same srgb * 2 + stars.
            SkyProgram& k = sky[static_cast<std::size_t>(srgb * 2 + stars)];
            const std::string defines = out + (stars ? "#define STARS\n" : "");
            if (!build(k.id, withDefines(defines, kSkyVs), withDefines(defines, kSkyFs), "sky")) return false;
            k.invViewProj = u(k.id, "u_invViewProj");
            k.camPos = u(k.id, "u_camPos");
            k.top = u(k.id, "u_top");
            k.horizon = u(k.id, "u_horizon");
            k.ground = u(k.id, "u_ground");
            k.sunColor = u(k.id, "u_sunColor");
            k.sunDir = u(k.id, "u_sunDir");
            k.sunCos = u(k.id, "u_sunCos");
            k.stars = u(k.id, "u_stars");
        }
        // Particle and line programs differ in SRGB_OUT alone, so srgb is the whole index.
        ParticleProgram& p = particle[static_cast<std::size_t>(srgb)];
        if (!build(p.id, withDefines(out, kParticleVs), withDefines(out, kParticleFs), "particles")) return false;
        p.viewProj = u(p.id, "u_viewProj");
        p.right = u(p.id, "u_right");
        p.up = u(p.id, "u_up");
        p.camPos = u(p.id, "u_camPos");
        p.fogDensity = u(p.id, "u_fogDensity");
        LineProgram& l = line[static_cast<std::size_t>(srgb)];
        if (!build(l.id, withDefines(out, kLineVs), withDefines(out, kLineFs), "lines")) return false;
        l.viewProj = u(l.id, "u_viewProj");
        l.camPos = u(l.id, "u_camPos");
        l.fogColor = u(l.id, "u_fogColor");
        l.fogDensity = u(l.id, "u_fogDensity");
    }
    depthViewProj = u(depthProg, "u_viewProj");
    downSrc = u(downProg, "u_src");
    downTexel = u(downProg, "u_texel");
    downThreshold = u(downProg, "u_threshold");
    upSrc = u(upProg, "u_src");
    upTexel = u(upProg, "u_texel");
    for (int unscaled = 0; unscaled < 2; ++unscaled) {
        // Index 1 is the variant built with SCENE_AT_SCREEN_SIZE, index 0 the one without it.
        CompositeProgram& c = composite[static_cast<std::size_t>(unscaled)];
        if (!build(c.id, kFullVs, withDefines(unscaled ? "#define SCENE_AT_SCREEN_SIZE\n" : "", kCompositeFs), "composite"))
            return false;
        c.scene = u(c.id, "u_scene");
        c.bloom = u(c.id, "u_bloom");
        c.size = u(c.id, "u_size");
        c.rect = u(c.id, "u_rect");
        c.strength = u(c.id, "u_bloomStrength");
        c.exposure = u(c.id, "u_exposure");
        c.toneMap = u(c.id, "u_toneMap");
        c.vignette = u(c.id, "u_vignette");
    }
    fadeColor = u(fadeProg, "u_color");
    return true;
}

// --- textures --------------------------------------------------------------------------

namespace {

// The sRGB decoding curve, with a straight piece near black. Byte 10 (0.039) takes the straight
// piece and gives about 0.003; byte 128 (0.502) takes the power and gives about 0.216.
float srgbToLinearByte(int byte) {
    const float c = static_cast<float>(byte) / 255.f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// sRGB bytes to linear light, so a mip level averages light, not encoded values.
const std::array<float, 256>& srgbByteToLinear() {
    // Computed once, on first use: 256 calls to pow replace one for each colour channel read while
    // the mip levels are built.
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = srgbToLinearByte(i);
        return t;
    }();
    return table;
}

// The inverse of srgbToLinearByte, rounded to the nearest byte. The clamp keeps small float errors
// in an average from leaving the byte's range. Linear 0.5 encodes to 188, not 128.
std::uint8_t linearToSrgbByte(float v) {
    v = std::clamp(v, 0.f, 1.f);
    const float c = v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.f / 2.4f) - 0.055f;
    return static_cast<std::uint8_t>(std::lround(c * 255.f));
}

// The next mip level of an sRGB RGBA8 image: each texel the mean of the 2 x 2 (or
// 2 x 1 at an odd edge) beneath it. The driver's own glGenerateMipmap costs more
// than a hundred milliseconds for the city's textures on a software renderer;
// this is a millisecond.
void halveSrgbImage(const std::vector<std::uint8_t>& src, int w, int h, std::vector<std::uint8_t>& dst, int& dw, int& dh) {
    const std::array<float, 256>& lin = srgbByteToLinear();
    // Halves rounding down, but not below 1, which is the size OpenGL expects of the next level.
    // Any other size would leave the mip chain incomplete.
    dw = std::max(1, w / 2);
    dh = std::max(1, h / 2);
    dst.resize(static_cast<std::size_t>(dw) * static_cast<std::size_t>(dh) * 4);
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            // The clamp matters when a side is 1 texel: both columns, or both rows, then land on
            // index 0, the texel counts twice, and the mean over four samples still holds.
            const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
            const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
            const std::size_t at[4] = {(static_cast<std::size_t>(y0) * w + x0) * 4, (static_cast<std::size_t>(y0) * w + x1) * 4,
                                       (static_cast<std::size_t>(y1) * w + x0) * 4, (static_cast<std::size_t>(y1) * w + x1) * 4};
            std::uint8_t* out = &dst[(static_cast<std::size_t>(y) * dw + x) * 4];
            // Colour is averaged as light. Two black and two white texels sum to 2.0, the mean is
            // 0.5 and the result is 188; averaging the bytes would give 128 and darken distant
            // surfaces.
            for (int c = 0; c < 3; ++c) {
                float sum = 0.f;
                for (std::size_t a : at) sum += lin[src[a + c]];
                out[c] = linearToSrgbByte(sum * 0.25f);
            }
            // Alpha is not sRGB-encoded, so its bytes are averaged directly. Adding 2 rounds to
            // nearest: 255, 255, 255 and 254 sum to 1019, and 1021 / 4 gives 255, where plain
            // division would give 254.
            int alpha = 0;
            for (std::size_t a : at) alpha += src[a + 3];
            out[3] = static_cast<std::uint8_t>((alpha + 2) / 4);
        }
}

// The bound texture gets the image and every level below it down to 1 x 1.
void uploadWithMipmaps(int w, int h, std::vector<std::uint8_t> pixels) {
    // Two buffers take turns as source and result, so the levels after the first reuse memory.
    // Expects w and h of at least 1 and w * h * 4 bytes of pixels. An 8 x 2 image uploads as 8 x
    // 2, 4 x 1, 2 x 1 and 1 x 1. The chain must reach 1 x 1, or a mipmapping filter would treat
    // the texture as incomplete.
    std::vector<std::uint8_t> next;
    for (int level = 0;; ++level) {
        glTexImage2D(GL_TEXTURE_2D, level, GL_SRGB8_ALPHA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        if (w == 1 && h == 1) break;
        int nw = 0, nh = 0;
        halveSrgbImage(pixels, w, h, next, nw, nh);
        pixels.swap(next);
        w = nw;
        h = nh;
    }
}

// A PNG file's pixels, bottom row first; empty when it cannot be read.
std::vector<std::uint8_t> readPng(const std::string& path, int& w, int& h) {
    std::vector<std::uint8_t> pixels;
    int n = 0;
    // The last argument asks for four channels whatever the file holds, so the pixel size below is
    // fixed at 4 bytes; n receives the file's own channel count and is not used.
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) return pixels;
    // Files store rows from the top; the graphics API wants the bottom first.
    pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    // Row y of the result is row h - 1 - y of the file: with three rows, row 0 comes from file row
    // 2.
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::memcpy(&pixels[static_cast<std::size_t>(y) * row], data + static_cast<std::size_t>(h - 1 - y) * row, row);
    stbi_image_free(data);
    return pixels;
}

// What a material's shading needs beside the frame's own features.
std::uint32_t materialFeatures(const Material& m, bool textured) {
    // The caller passes whether a texture exists, not whether the material names one, so a
    // material whose file failed to load gets the untextured shader. A smoothness below
    // kGlossySmoothness drops the highlight code from the program.
    return (textured ? kTexture : 0u) | (m.unlit ? kUnlit : 0u) | (m.smoothness >= kGlossySmoothness ? kHighlight : 0u) |
           (m.emits() ? kEmission : 0u);
}

}  // namespace

// Returns the GL texture for the material's texture name, making it on first request; 0 means draw
// without one. The state owns the texture. A first request may read a file, which is why textures
// are better requested ahead of drawing.
GLuint GlRenderer::State::textureFor(const Material& m, const std::string& assetDir, Log& log) {
    if (m.texture.empty()) return 0;
    auto it = textures.find(m.texture);
    // May be a remembered 0: a name that failed once is not tried again.
    if (it != textures.end()) return it->second;
    GLuint tex = 0;
    int w = 0, h = 0;
    std::vector<std::uint8_t> pixels;
    // Pattern names are generated and are tested before paths. A name that is neither a pattern
    // nor an accepted path reads no file and logs nothing; it ends up as texture 0.
    if (MaterialLibrary::isPatternName(m.texture)) {
        PatternImage img = makePattern(m.texture);
        w = img.width;
        h = img.height;
        pixels = std::move(img.rgba);
    } else if (MaterialLibrary::isSafeTexturePath(m.texture)) {
        const std::string path = assetDir + "/" + m.texture;
        pixels = readPng(path, w, h);
        if (pixels.empty() && warned.insert(m.texture).second)
            log.warning("render: texture \"" + m.texture + "\" of material \"" + m.name + "\" cannot be read (" + path + ")");
    }
    if (!pixels.empty() && w > 0 && h > 0) {
        glGenTextures(1, &tex);
        // Binds to whichever texture unit is active and leaves the texture bound there, so a
        // caller that tracks bindings must set its own again afterwards.
        glBindTexture(GL_TEXTURE_2D, tex);
        // The rows are packed without padding. This is context state and stays set for later
        // uploads.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        uploadWithMipmaps(w, h, std::move(pixels));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    // Stored even when tex is 0, so a missing file costs one attempt and not one per frame.
    textures.emplace(m.texture, tex);
    return tex;
}

// Caches a material's texture and feature bits in a slot chosen by its id, so a draw avoids the
// lookup by name. The reference holds until a later call, which may grow the vector or refill the
// same slot; copy what is needed beyond that.
const GlRenderer::State::MaterialLook& GlRenderer::State::look(const Material& m, std::uint64_t generation,
                                                               const std::string& assetDir, Log& log) {
    // A new generation forgets what each slot was made for, because a different or edited material
    // may now sit at the same address. The textures themselves stay cached by name.
    if (generation != looksGeneration) {
        looksGeneration = generation;
        for (MaterialLook& l : looks) l.material = nullptr;
    }
    // Negative ids share slot 0 with id 0. The address check below keeps that correct: materials
    // that share a slot replace each other's entry instead of using it.
    const auto id = static_cast<std::size_t>(std::max(0, m.id));
    if (id >= looks.size()) looks.resize(id + 1);
    MaterialLook& l = looks[id];
    if (l.material != &m) {
        l.material = &m;
        l.texture = textureFor(m, assetDir, log);
        // Must follow the texture lookup, since the texture bit depends on whether a texture was
        // really made.
        l.features = materialFeatures(m, l.texture != 0);
    }
    return l;
}

// --- targets ---------------------------------------------------------------------------

GLuint GlRenderer::State::makeColorTexture(int w, int h) const {
    // Half floats keep values above 1 for bloom and tone mapping; the RGBA8 fallback clamps them
    // to 1. floatTargets must be settled by readExtensions before the first call.
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    if (floatTargets) glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, w, h, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
    else glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter wants mip levels, which this texture lacks, so it must be
    // replaced. Clamping keeps a blur at one border from picking up colour from the opposite one.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

// Zeroes each name after deleting it, so a second call does nothing. It runs before a rebuild,
// after a failed one and from the destructor.
void GlRenderer::State::destroyTargets() {
    if (hdrFbo) glDeleteFramebuffers(1, &hdrFbo);
    if (hdrColor) glDeleteTextures(1, &hdrColor);
    if (hdrDepth) glDeleteRenderbuffers(1, &hdrDepth);
    hdrFbo = hdrColor = hdrDepth = 0;
    for (RenderTarget& t : bloom) {
        if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
        if (t.color) glDeleteTextures(1, &t.color);
        t = {};
    }
    hdrW = hdrH = 0;
    bloomLevels = 0;
}

// Makes the scene target and bloom chain for a size, keeping them when the size is unchanged.
// False means the scene's framebuffer is incomplete and everything was released; the next call
// tries again. A rebuild leaves the default framebuffer bound, so the caller must bind its target
// afterwards.
bool GlRenderer::State::ensureTargets(int w, int h) {
    if (w == hdrW && h == hdrH && hdrFbo) return true;
    destroyTargets();
    hdrColor = makeColorTexture(w, h);
    glGenRenderbuffers(1, &hdrDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, hdrDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &hdrFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, hdrFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, hdrColor, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, hdrDepth);
    // Taken now because the check looks at the bound framebuffer, and the loop below binds others.
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // The chain starts at a quarter of the scene's size: bloom is a wide blur, and its
    // first, largest level was most of its cost.
    int bw = std::max(1, w / 2), bh = std::max(1, h / 2);
    // Halves once more before making each level. A 1920 x 1080 scene gives 480 x 270, 240 x 135,
    // 120 x 67 and so on, until kMaxBloomLevels or a side under 4. The first level is exempt from
    // the size limit, so bloomLevels is at least 1 even for a tiny window.
    for (int i = 0; i < kMaxBloomLevels; ++i) {
        bw = std::max(1, bw / 2);
        bh = std::max(1, bh / 2);
        if (i > 0 && (bw < 4 || bh < 4)) break;  // a level of a few texels adds nothing
        RenderTarget& t = bloom[static_cast<std::size_t>(i)];
        t.w = bw;
        t.h = bh;
        t.color = makeColorTexture(bw, bh);
        glGenFramebuffers(1, &t.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
        bloomLevels = i + 1;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    hdrW = w;
    hdrH = h;
    if (!complete) destroyTargets();
    return complete;
}

// --- buffers and the shadow map ----------------------------------------------------------

// Every primitive at every detail level in one vertex and one index buffer; indices
// are absolute, since OpenGL ES 3.0 has no base vertex.
void GlRenderer::State::buildMeshBuffers() {
    std::vector<MeshVertex> verts;
    std::vector<std::uint32_t> indices;
    for (int k = 0; k < static_cast<int>(PrimitiveKind::Count); ++k)
        for (int detail = 0; detail < kPrimitiveDetailLevels; ++detail) {
            const MeshData d = buildPrimitive(static_cast<PrimitiveKind>(k), detail);
            // Both the base and the range are taken before this mesh is appended. If the first
            // mesh has 24 vertices and 36 indices, the second gets base 24 and byte offset 144,
            // and its index 3 is stored as 27. The range's offset is in bytes because
            // glDrawElements takes it that way.
            const auto base = static_cast<std::uint32_t>(verts.size());
            ranges[static_cast<std::size_t>(meshSlot(static_cast<PrimitiveKind>(k), detail))] = {
                static_cast<GLsizei>(d.indices.size()), indices.size() * sizeof(std::uint32_t)};
            verts.insert(verts.end(), d.vertices.begin(), d.vertices.end());
            for (std::uint32_t i : d.indices) indices.push_back(i + base);
        }
    glGenVertexArrays(1, &meshVao);
    // Bound before the buffers, because the vertex array records the index buffer binding and the
    // attribute layouts made below.
    glBindVertexArray(meshVao);
    glGenBuffers(1, &meshVbo);
    glBindBuffer(GL_ARRAY_BUFFER, meshVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(MeshVertex)), verts.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &meshIbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    // glVertexAttribPointer captures the buffer bound to GL_ARRAY_BUFFER at the call, so meshVbo
    // must still be bound here; binding instanceVbo comes after these three.
    const auto vertexAttribute = [](GLuint index, GLint size, std::size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<const void*>(offset));
    };
    vertexAttribute(0, 3, offsetof(MeshVertex, position));
    vertexAttribute(1, 3, offsetof(MeshVertex, normal));
    vertexAttribute(2, 2, offsetof(MeshVertex, uv));
    glGenBuffers(1, &instanceVbo);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // Room for one instance, so the attributes refer to a buffer with storage;
    // uploadOrderedInstances replaces it with real data.
    glBufferData(GL_ARRAY_BUFFER, sizeof(MeshInstance), nullptr, GL_STREAM_DRAW);
    // Attributes 3 to 9 advance once per instance, not per vertex. That setting stays in the
    // vertex array; later calls to setInstanceAttributes move just the pointers.
    for (GLuint i = 3; i <= 9; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribDivisor(i, 1);
    }
    setInstanceAttributes(0);
    glBindVertexArray(0);
}

// OpenGL ES 3.0 cannot start an instanced draw at a later instance, so a batch that begins at
// instance k is reached by moving the pointers to k * sizeof(MeshInstance). The mesh vertex array
// must be bound, since it stores them.
void GlRenderer::State::setInstanceAttributes(std::uintptr_t byteOffset) const {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // Seven Vec4s in a row from the start of MeshInstance, so attribute 5 reads at byteOffset + 2
    // * sizeof(Vec4). A change to the layout of MeshInstance must be matched here and in the
    // shaders' attribute locations.
    for (GLuint i = 0; i < 7; ++i)
        glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                              reinterpret_cast<const void*>(byteOffset + i * sizeof(Vec4)));
}

// Copies the instances in the sequence of order, which must be filled for this frame first. Entry
// n of order becomes instance n in the buffer, so a run of neighbouring entries can be one
// instanced draw. Leaves meshVao bound.
void GlRenderer::State::uploadOrderedInstances(const RenderFrame& f) {
    batched.clear();
    for (const auto& [key, i] : order) batched.push_back(f.instances[f.draws[i].instance]);
    glBindVertexArray(meshVao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // Respecifying the whole buffer lets the driver hand out fresh storage instead of waiting for
    // draws still reading the old one.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batched.size() * sizeof(MeshInstance)), batched.data(),
                 GL_STREAM_DRAW);
}

// --- the light grid ----------------------------------------------------------------------

void LightGrid::build() {
    // One unsigned integer per cell. Integer textures cannot be filtered, so both filters must be
    // nearest or the texture counts as incomplete.
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R32UI, kLightGridCells, kLightGridCells, 0, GL_RED_INTEGER, GL_UNSIGNED_INT,
                 cells.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Marks, for each cell around the eye, which lights reach it on the ground plane, then uploads the
// grid. A light's w is its range; its height is ignored, so a cell may list a light that is too
// far above to matter, but does not miss one for that reason.
void LightGrid::fill(const Vec3& eye, const Vec4* lights, int count) {
    // The uploaded grid already holds no lights, so the work and the upload are skipped; corner
    // keeps its old value.
    if (count == 0 && empty) return;
    const float half = 0.5f * kLightGridCells * kLightGridCellMetres;
    // Snapped to whole cells, so cells stay put in the world as the eye moves. With 4-metre cells,
    // -13 becomes floor(-3.25) * 4 = -16; truncation would round the wrong way below zero. The
    // corner's second component holds z.
    corner = {std::floor((eye.x - half) / kLightGridCellMetres) * kLightGridCellMetres,
              std::floor((eye.z - half) / kLightGridCellMetres) * kLightGridCellMetres};
    std::fill(cells.begin(), cells.end(), 0u);
    for (int i = 0; i < count; ++i) {
        const Vec4& l = lights[i];
        const float r = l.w;
        const auto cellOf = [&](float v, float c) { return static_cast<int>(std::floor((v - c) / kLightGridCellMetres)); };
        // The outermost ring of cells is left out and stays zero, so a lookup clamped to the
        // grid's edge finds no lights. A light wholly outside gives an empty range and the loops
        // do not run.
        const int x0 = std::max(1, cellOf(l.x - r, corner.x)), x1 = std::min(kLightGridCells - 2, cellOf(l.x + r, corner.x));
        const int z0 = std::max(1, cellOf(l.z - r, corner.y)), z1 = std::min(kLightGridCells - 2, cellOf(l.z + r, corner.y));
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                // The cell's nearest point to the light, on the ground plane.
                const float cx = std::clamp(l.x, corner.x + x * kLightGridCellMetres, corner.x + (x + 1) * kLightGridCellMetres);
                const float cz = std::clamp(l.z, corner.y + z * kLightGridCellMetres, corner.y + (z + 1) * kLightGridCellMetres);
                // Drops the corners of the square that the round range does not reach. A light
                // with range 0 marks nothing.
                if ((cx - l.x) * (cx - l.x) + (cz - l.z) * (cz - l.z) >= r * r) continue;
                std::uint32_t& c = cells[static_cast<std::size_t>(z) * kLightGridCells + static_cast<std::size_t>(x)];
                // The low 4 bits count the cell's lights, and each light's index takes 3 bits
                // above them. Light 2 in an empty cell gives 2 << 4 | 1 = 33; light 5 after it
                // adds 5 << 7 and makes the count 2, giving 674. Three bits hold indices 0 to 7,
                // so count must not exceed 8.
                const std::uint32_t n = c & 15u;
                c = ((c & ~15u) | (static_cast<std::uint32_t>(i) << (4u + 3u * n))) | (n + 1u);
            }
    }
    // Unit 2 is where the mesh programs look for the grid. Unit 0 is made active again because
    // other code here binds textures without choosing a unit.
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kLightGridCells, kLightGridCells, GL_RED_INTEGER, GL_UNSIGNED_INT, cells.data());
    glActiveTexture(GL_TEXTURE0);
    empty = count == 0;
}

void GlRenderer::State::buildStreamBuffers() {
    glGenVertexArrays(1, &emptyVao);
    // A bound sampler object overrides the texture's own filter and wrap settings, so the repeat
    // modes are given again. It reads one mip level where the textures' own filter blends two,
    // which costs fewer texel reads.
    glGenSamplers(1, &nearestMipSampler);
    glSamplerParameteri(nearestMipSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glSamplerParameteri(nearestMipSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(nearestMipSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(nearestMipSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);

    glGenVertexArrays(1, &particleVao);
    glBindVertexArray(particleVao);
    glGenBuffers(1, &particleVbo);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(ParticleBillboard), nullptr, GL_STREAM_DRAW);
    // Both attributes advance once per billboard, and the array has no per-vertex data, so the
    // vertex shader must derive the corners itself. Each reads four floats from its field's
    // offset.
    for (GLuint i = 0; i < 2; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleBillboard),
                              reinterpret_cast<const void*>(i == 0 ? offsetof(ParticleBillboard, position)
                                                                   : offsetof(ParticleBillboard, color)));
        glVertexAttribDivisor(i, 1);
    }

    glGenVertexArrays(1, &lineVao);
    glBindVertexArray(lineVao);
    glGenBuffers(1, &lineVbo);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(LineVertex), nullptr, GL_STREAM_DRAW);
    // No divisor here: lines advance per vertex, with a three-float position and a four-float
    // colour.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<const void*>(offsetof(LineVertex, p)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<const void*>(offsetof(LineVertex, c)));
    glBindVertexArray(0);
}

// The sun's shadow map: depth compared in the lookup, filtered 2 x 2.
bool GlRenderer::State::buildShadowMap(std::string& error) {
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    // Gives the texture storage before it is attached; without it the framebuffer would be
    // incomplete. sizeShadowMap skips a size equal to shadowRes, so shadowRes must not start out
    // at this size.
    sizeShadowMap(2048);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A lookup compares instead of returning depth: it passes where the reference is no farther
    // than the stored depth. The shader must read the map through a shadow sampler.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    // The framebuffer has depth alone, so colour output and reading are switched off for it.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) error = "render: the shadow map cannot be drawn into";
    return ok;
}

// Limits the request to 256 up to kMaxShadowResolution, so 100 gives 256, and reallocates just on
// a change. The contents are lost then, so the map must be drawn again before use. The framebuffer
// refers to the texture by name and needs no new attachment. On a change, the map stays bound to
// the active unit.
void GlRenderer::State::sizeShadowMap(int res) {
    res = std::clamp(res, 256, kMaxShadowResolution);
    if (res == shadowRes) return;
    shadowRes = res;
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, res, res, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
}

void GlRenderer::State::readExtensions() {
    GLint n = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &n);
    for (GLint i = 0; i < n; ++i) {
        const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (!e) continue;
        // OpenGL ES 3.0 alone does not promise that half-float textures can be drawn into; this
        // extension does. Must run before the first target is made, since makeColorTexture reads
        // the flag.
        if (std::strcmp(e, "GL_EXT_color_buffer_float") == 0) floatTargets = true;
    }
    // glGetError hands out one recorded error per call, so the loop empties them; a later check
    // then sees just its own.
    while (glGetError() != GL_NO_ERROR) {
    }
}

// --- the state's other helpers -------------------------------------------------------------

GlRenderer::State::~State() {
    // The context must still be current here. The mesh programs are absent from these lists
    // because MeshPrograms deletes them in its own destructor.
    const GLuint progs[] = {depthProg, downProg, upProg, fadeProg};
    for (GLuint p : progs)
        if (p) glDeleteProgram(p);
    for (const CompositeProgram& p : composite)
        if (p.id) glDeleteProgram(p.id);
    for (const SkyProgram& p : sky)
        if (p.id) glDeleteProgram(p.id);
    for (const ParticleProgram& p : particle)
        if (p.id) glDeleteProgram(p.id);
    for (const LineProgram& p : line)
        if (p.id) glDeleteProgram(p.id);
    const GLuint buffers[] = {meshVbo, meshIbo, instanceVbo, particleVbo, lineVbo};
    for (GLuint b : buffers)
        if (b) glDeleteBuffers(1, &b);
    const GLuint vaos[] = {meshVao, emptyVao, particleVao, lineVao};
    for (GLuint v : vaos)
        if (v) glDeleteVertexArrays(1, &v);
    if (nearestMipSampler) glDeleteSamplers(1, &nearestMipSampler);
    // Names whose texture could not be made are in the map with 0 and are skipped.
    for (auto& [name, tex] : textures)
        if (tex) glDeleteTextures(1, &tex);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    if (lightGrid.texture) glDeleteTextures(1, &lightGrid.texture);
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    destroyTargets();
}

}  // namespace bp
