// Sections: helpers (programs, textures, culling) | state and set-up | shadow pass |
// mesh passes | sky, particles, lines | post-processing | the frame.
#include "platform/render/GlRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>

#include <GLES3/gl3.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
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
#include "platform/render/ViewCulling.h"

namespace bp {

namespace {

// --- helpers ---------------------------------------------------------------------

constexpr int kMaxPointLights = 8;
constexpr int kMaxShadowResolution = 4096;
constexpr int kMaxBloomLevels = 5;
// Casters this far towards the sun beyond the shadowed area still throw shadows
// into it (tall buildings behind the camera).
constexpr float kShadowCasterReach = 100.f;
constexpr GLenum kMaxAnisotropyExt = 0x84FE;       // GL_TEXTURE_MAX_ANISOTROPY_EXT
constexpr GLenum kMaxMaxAnisotropyExt = 0x84FF;    // GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT

GLuint compile(GLenum type, const char* src, std::string& error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint link(const char* vs, const char* fs, std::string& error) {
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

float srgbToLinearByte(int byte) {
    const float c = static_cast<float>(byte) / 255.f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// sRGB bytes to linear light, so a mip level averages light, not encoded values.
const std::array<float, 256>& srgbByteToLinear() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = srgbToLinearByte(i);
        return t;
    }();
    return table;
}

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
    dw = std::max(1, w / 2);
    dh = std::max(1, h / 2);
    dst.resize(static_cast<std::size_t>(dw) * static_cast<std::size_t>(dh) * 4);
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
            const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
            const std::size_t at[4] = {(static_cast<std::size_t>(y0) * w + x0) * 4, (static_cast<std::size_t>(y0) * w + x1) * 4,
                                       (static_cast<std::size_t>(y1) * w + x0) * 4, (static_cast<std::size_t>(y1) * w + x1) * 4};
            std::uint8_t* out = &dst[(static_cast<std::size_t>(y) * dw + x) * 4];
            for (int c = 0; c < 3; ++c) {
                float sum = 0.f;
                for (std::size_t a : at) sum += lin[src[a + c]];
                out[c] = linearToSrgbByte(sum * 0.25f);
            }
            int alpha = 0;
            for (std::size_t a : at) alpha += src[a + 3];
            out[3] = static_cast<std::uint8_t>((alpha + 2) / 4);
        }
}

// The bound texture gets the image and every level below it down to 1 x 1.
void uploadWithMipmaps(int w, int h, std::vector<std::uint8_t> pixels) {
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

struct MeshRange {
    GLsizei count = 0;
    std::uintptr_t firstByte = 0;
};

struct Target {
    GLuint fbo = 0;
    GLuint color = 0;
    int w = 0, h = 0;
};

}  // namespace

float srgbToLinear(float c) {
    if (c <= 0.04045f) return c / 12.92f;
    return std::pow((c + 0.055f) / 1.055f, 2.4f);
}

Vec3 srgbToLinear(const Vec3& c) { return {srgbToLinear(c.x), srgbToLinear(c.y), srgbToLinear(c.z)}; }

// --- state and set-up --------------------------------------------------------------

struct GlRenderer::State {
    struct MeshLocs {
        GLint viewProj, camPos, color, emission, glowMask, smoothness, unlit, tex, hasTex, tiling, worldScale, sunDir,
            sunColor, ambTop, ambBottom, pointCount, pointPos, pointColor, shadowOn, shadowMat, shadowMap,
            shadowStrength, shadowTexel, fogColor, fogDensity, gammaOut, shininess, pointInvRange2;
    };
    GLuint meshProg = 0, depthProg = 0, skyProg = 0, particleProg = 0, lineProg = 0;
    GLuint downProg = 0, upProg = 0, compositeProg = 0, fadeProg = 0;
    MeshLocs mesh{};
    GLint depthViewProj = -1;
    GLint skyInvViewProj = -1, skyCamPos = -1, skyTop = -1, skyHorizon = -1, skyGround = -1, skySunColor = -1,
          skySunDir = -1, skySunCos = -1, skyStars = -1, skyGamma = -1;
    GLint partViewProj = -1, partRight = -1, partUp = -1, partCamPos = -1, partFog = -1, partGamma = -1;
    GLint lineViewProj = -1, lineCamPos = -1, lineFogColor = -1, lineFog = -1, lineGamma = -1;
    GLint downSrc = -1, downTexel = -1, downThreshold = -1;
    GLint upSrc = -1, upTexel = -1;
    GLint compScene = -1, compBloom = -1, compSize = -1, compRect = -1, compStrength = -1, compExposure = -1,
          compToneMap = -1, compVignette = -1;
    GLint fadeColor = -1;

    GLuint meshVbo = 0, meshIbo = 0, meshVao = 0, instanceVbo = 0;
    std::array<MeshRange, static_cast<std::size_t>(PrimitiveKind::Count)> ranges{};
    GLuint emptyVao = 0;
    GLuint particleVao = 0, particleVbo = 0;
    GLuint lineVao = 0, lineVbo = 0;

    GLuint shadowFbo = 0, shadowTex = 0;
    int shadowRes = 0;

    // The map's size follows the quality; its texture and framebuffer stay.
    void sizeShadowMap(int res) {
        res = std::clamp(res, 256, kMaxShadowResolution);
        if (res == shadowRes) return;
        shadowRes = res;
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, res, res, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    }

    bool floatTargets = false;
    float maxAnisotropy = 0.f;
    // Streets are seen at grazing angles; without anisotropic filtering they blur
    // into grey. Each extra sample is paid for in every textured pixel, though.
    float anisotropy = 8.f;

    void setAnisotropy(float a) {
        a = std::clamp(a, 1.f, 16.f);
        if (a == anisotropy) return;
        anisotropy = a;
        if (maxAnisotropy <= 1.f) return;
        for (auto& [name, tex] : textures) {
            if (!tex) continue;
            glBindTexture(GL_TEXTURE_2D, tex);
            glTexParameterf(GL_TEXTURE_2D, kMaxAnisotropyExt, std::min(anisotropy, maxAnisotropy));
        }
    }
    GLuint hdrFbo = 0, hdrColor = 0, hdrDepth = 0;
    int hdrW = 0, hdrH = 0;
    std::array<Target, kMaxBloomLevels> bloom{};
    int bloomLevels = 0;

    std::map<std::string, GLuint, std::less<>> textures;
    std::set<std::string, std::less<>> warned;
    bool reportedGlError = false;

    // Scratch, reused every frame.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> order;
    std::vector<MeshInstance> batched;
    std::vector<std::pair<float, std::uint32_t>> transparentOrder;
    struct LineVertex {
        Vec3 p;
        Vec4 c;
    };
    std::vector<LineVertex> lineVerts;
    std::vector<ParticleBillboard> nearFaded;  // the frame's billboards as one camera draws them
    std::array<Vec4, kMaxPointLights> pointPos{};
    std::array<Vec3, kMaxPointLights> pointColor{};
    std::array<float, kMaxPointLights> pointInvRange2{};

    RenderStats* stats = nullptr;

    void countDraw(long triangles = 1) {
        ++stats->drawCalls;
        stats->triangles += triangles;
    }

    ~State() {
        const GLuint progs[] = {meshProg, depthProg, skyProg, particleProg, lineProg, downProg, upProg, compositeProg, fadeProg};
        for (GLuint p : progs)
            if (p) glDeleteProgram(p);
        const GLuint buffers[] = {meshVbo, meshIbo, instanceVbo, particleVbo, lineVbo};
        for (GLuint b : buffers)
            if (b) glDeleteBuffers(1, &b);
        const GLuint vaos[] = {meshVao, emptyVao, particleVao, lineVao};
        for (GLuint v : vaos)
            if (v) glDeleteVertexArrays(1, &v);
        for (auto& [name, tex] : textures)
            if (tex) glDeleteTextures(1, &tex);
        if (shadowTex) glDeleteTextures(1, &shadowTex);
        if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
        destroyTargets();
    }

    void destroyTargets() {
        if (hdrFbo) glDeleteFramebuffers(1, &hdrFbo);
        if (hdrColor) glDeleteTextures(1, &hdrColor);
        if (hdrDepth) glDeleteRenderbuffers(1, &hdrDepth);
        hdrFbo = hdrColor = hdrDepth = 0;
        for (Target& t : bloom) {
            if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
            if (t.color) glDeleteTextures(1, &t.color);
            t = {};
        }
        hdrW = hdrH = 0;
        bloomLevels = 0;
    }

    GLuint makeColorTexture(int w, int h) const {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        if (floatTargets) glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, w, h, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
        else glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return t;
    }

    bool ensureTargets(int w, int h) {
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
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        int bw = w, bh = h;
        for (int i = 0; i < kMaxBloomLevels; ++i) {
            bw = std::max(1, bw / 2);
            bh = std::max(1, bh / 2);
            if (i > 0 && (bw < 8 || bh < 8)) break;
            Target& t = bloom[static_cast<std::size_t>(i)];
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

    // The instances of the draws in `order`, in that order, into the mesh VAO's
    // instance buffer (a pass then draws them range by range).
    void uploadOrderedInstances(const RenderFrame& f) {
        batched.clear();
        for (const auto& [key, i] : order) batched.push_back(f.instances[f.draws[i].instance]);
        glBindVertexArray(meshVao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batched.size() * sizeof(MeshInstance)), batched.data(),
                     GL_STREAM_DRAW);
    }

    void setInstanceAttributes(std::uintptr_t byteOffset) const {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        for (GLuint i = 0; i < 8; ++i)
            glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                                  reinterpret_cast<const void*>(byteOffset + i * sizeof(Vec4)));
    }

    GLuint textureFor(const Material& m, const std::string& assetDir, Log& log) {
        if (m.texture.empty()) return 0;
        auto it = textures.find(m.texture);
        if (it != textures.end()) return it->second;
        GLuint tex = 0;
        int w = 0, h = 0;
        std::vector<std::uint8_t> pixels;
        if (MaterialLibrary::isPatternName(m.texture)) {
            PatternImage img = makePattern(m.texture);
            w = img.width;
            h = img.height;
            pixels = std::move(img.rgba);
        } else if (MaterialLibrary::isSafeTexturePath(m.texture)) {
            const std::string path = assetDir + "/" + m.texture;
            int n = 0;
            if (stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4)) {
                // Files store rows from the top; the graphics API wants the bottom first.
                pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
                const std::size_t row = static_cast<std::size_t>(w) * 4;
                for (int y = 0; y < h; ++y)
                    std::memcpy(&pixels[static_cast<std::size_t>(y) * row],
                                data + static_cast<std::size_t>(h - 1 - y) * row, row);
                stbi_image_free(data);
            } else if (warned.insert(m.texture).second) {
                log.warning("render: texture \"" + m.texture + "\" of material \"" + m.name + "\" cannot be read (" + path +
                            ")");
            }
        }
        if (!pixels.empty() && w > 0 && h > 0) {
            glGenTextures(1, &tex);
            glBindTexture(GL_TEXTURE_2D, tex);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            uploadWithMipmaps(w, h, std::move(pixels));
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
            if (maxAnisotropy > 1.f) glTexParameterf(GL_TEXTURE_2D, kMaxAnisotropyExt, std::min(anisotropy, maxAnisotropy));
        }
        textures.emplace(m.texture, tex);
        return tex;
    }
};

GlRenderer::GlRenderer() : s_(std::make_unique<State>()) {}
GlRenderer::~GlRenderer() = default;

bool GlRenderer::init(std::string& error) {
    State& s = *s_;
    using namespace shaders;
    struct P {
        GLuint* out;
        const char* vs;
        const char* fs;
        const char* name;
    } progs[] = {
        {&s.meshProg, kMeshVs, kMeshFs, "mesh"},          {&s.depthProg, kDepthVs, kDepthFs, "shadow"},
        {&s.skyProg, kSkyVs, kSkyFs, "sky"},              {&s.particleProg, kParticleVs, kParticleFs, "particles"},
        {&s.lineProg, kLineVs, kLineFs, "lines"},         {&s.downProg, kFullVs, kBloomDownFs, "bloom down"},
        {&s.upProg, kFullVs, kBloomUpFs, "bloom up"},     {&s.compositeProg, kFullVs, kCompositeFs, "composite"},
        {&s.fadeProg, kFullVs, kFadeFs, "fade"},
    };
    for (P& p : progs) {
        std::string err;
        *p.out = link(p.vs, p.fs, err);
        if (!*p.out) {
            error = std::string("render: the ") + p.name + " program does not build: " + err;
            return false;
        }
    }
    const auto u = [](GLuint prog, const char* name) { return glGetUniformLocation(prog, name); };
    GLuint m = s.meshProg;
    s.mesh = {u(m, "u_viewProj"),     u(m, "u_camPos"),       u(m, "u_color"),      u(m, "u_emission"),
              u(m, "u_glowMask"),     u(m, "u_smoothness"),   u(m, "u_unlit"),      u(m, "u_tex"),
              u(m, "u_hasTex"),       u(m, "u_tiling"),       u(m, "u_worldScale"), u(m, "u_sunDir"),
              u(m, "u_sunColor"),     u(m, "u_ambTop"),       u(m, "u_ambBottom"),  u(m, "u_pointCount"),
              u(m, "u_pointPos"),     u(m, "u_pointColor"),   u(m, "u_shadowOn"),   u(m, "u_shadowMat"),
              u(m, "u_shadowMap"),    u(m, "u_shadowStrength"), u(m, "u_shadowTexel"), u(m, "u_fogColor"),
              u(m, "u_fogDensity"),   u(m, "u_gammaOut"),     u(m, "u_shininess"),  u(m, "u_pointInvRange2")};
    s.depthViewProj = u(s.depthProg, "u_viewProj");
    s.skyInvViewProj = u(s.skyProg, "u_invViewProj");
    s.skyCamPos = u(s.skyProg, "u_camPos");
    s.skyTop = u(s.skyProg, "u_top");
    s.skyHorizon = u(s.skyProg, "u_horizon");
    s.skyGround = u(s.skyProg, "u_ground");
    s.skySunColor = u(s.skyProg, "u_sunColor");
    s.skySunDir = u(s.skyProg, "u_sunDir");
    s.skySunCos = u(s.skyProg, "u_sunCos");
    s.skyStars = u(s.skyProg, "u_stars");
    s.skyGamma = u(s.skyProg, "u_gammaOut");
    s.partViewProj = u(s.particleProg, "u_viewProj");
    s.partRight = u(s.particleProg, "u_right");
    s.partUp = u(s.particleProg, "u_up");
    s.partCamPos = u(s.particleProg, "u_camPos");
    s.partFog = u(s.particleProg, "u_fogDensity");
    s.partGamma = u(s.particleProg, "u_gammaOut");
    s.lineViewProj = u(s.lineProg, "u_viewProj");
    s.lineCamPos = u(s.lineProg, "u_camPos");
    s.lineFogColor = u(s.lineProg, "u_fogColor");
    s.lineFog = u(s.lineProg, "u_fogDensity");
    s.lineGamma = u(s.lineProg, "u_gammaOut");
    s.downSrc = u(s.downProg, "u_src");
    s.downTexel = u(s.downProg, "u_texel");
    s.downThreshold = u(s.downProg, "u_threshold");
    s.upSrc = u(s.upProg, "u_src");
    s.upTexel = u(s.upProg, "u_texel");
    s.compScene = u(s.compositeProg, "u_scene");
    s.compBloom = u(s.compositeProg, "u_bloom");
    s.compSize = u(s.compositeProg, "u_size");
    s.compRect = u(s.compositeProg, "u_rect");
    s.compStrength = u(s.compositeProg, "u_bloomStrength");
    s.compExposure = u(s.compositeProg, "u_exposure");
    s.compToneMap = u(s.compositeProg, "u_toneMap");
    s.compVignette = u(s.compositeProg, "u_vignette");
    s.fadeColor = u(s.fadeProg, "u_color");

    // Every primitive in one vertex and one index buffer; indices are absolute, since
    // OpenGL ES 3.0 has no base vertex.
    std::vector<MeshVertex> verts;
    std::vector<std::uint32_t> indices;
    for (int k = 0; k < static_cast<int>(PrimitiveKind::Count); ++k) {
        MeshData d = buildPrimitive(static_cast<PrimitiveKind>(k));
        const auto base = static_cast<std::uint32_t>(verts.size());
        s.ranges[static_cast<std::size_t>(k)] = {static_cast<GLsizei>(d.indices.size()), indices.size() * sizeof(std::uint32_t)};
        verts.insert(verts.end(), d.vertices.begin(), d.vertices.end());
        for (std::uint32_t i : d.indices) indices.push_back(i + base);
    }
    glGenVertexArrays(1, &s.meshVao);
    glBindVertexArray(s.meshVao);
    glGenBuffers(1, &s.meshVbo);
    glBindBuffer(GL_ARRAY_BUFFER, s.meshVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(MeshVertex)), verts.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &s.meshIbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.meshIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<const void*>(offsetof(MeshVertex, uv)));
    glGenBuffers(1, &s.instanceVbo);
    glBindBuffer(GL_ARRAY_BUFFER, s.instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(MeshInstance), nullptr, GL_STREAM_DRAW);
    for (GLuint i = 0; i < 8; ++i) {
        glEnableVertexAttribArray(3 + i);
        glVertexAttribDivisor(3 + i, 1);
    }
    s.setInstanceAttributes(0);

    glGenVertexArrays(1, &s.emptyVao);

    glGenVertexArrays(1, &s.particleVao);
    glBindVertexArray(s.particleVao);
    glGenBuffers(1, &s.particleVbo);
    glBindBuffer(GL_ARRAY_BUFFER, s.particleVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(ParticleBillboard), nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleBillboard), reinterpret_cast<const void*>(offsetof(ParticleBillboard, position)));
    glVertexAttribDivisor(0, 1);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleBillboard), reinterpret_cast<const void*>(offsetof(ParticleBillboard, color)));
    glVertexAttribDivisor(1, 1);

    glGenVertexArrays(1, &s.lineVao);
    glBindVertexArray(s.lineVao);
    glGenBuffers(1, &s.lineVbo);
    glBindBuffer(GL_ARRAY_BUFFER, s.lineVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(State::LineVertex), nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(State::LineVertex), reinterpret_cast<const void*>(offsetof(State::LineVertex, p)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(State::LineVertex), reinterpret_cast<const void*>(offsetof(State::LineVertex, c)));
    glBindVertexArray(0);

    // The sun's shadow map: depth compared in the lookup, filtered 2 x 2.
    glGenTextures(1, &s.shadowTex);
    glBindTexture(GL_TEXTURE_2D, s.shadowTex);
    s.sizeShadowMap(2048);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &s.shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, s.shadowTex, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool shadowOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!shadowOk) {
        error = "render: the shadow map cannot be drawn into";
        return false;
    }

    GLint n = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &n);
    for (GLint i = 0; i < n; ++i) {
        const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (!e) continue;
        if (std::strcmp(e, "GL_EXT_color_buffer_float") == 0) s.floatTargets = true;
        if (std::strcmp(e, "GL_EXT_texture_filter_anisotropic") == 0) glGetFloatv(kMaxMaxAnisotropyExt, &s.maxAnisotropy);
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    return true;
}

void GlRenderer::preloadTextures(const MaterialLibrary& library, const std::string& assetDir, Log& log) {
    for (const std::string& name : library.names())
        if (const Material* m = library.find(name)) s_->textureFor(*m, assetDir, log);
}

// --- the frame ----------------------------------------------------------------------

namespace {

struct CameraPass {
    GlRenderer::State& s;
    const RenderFrame& f;
    const CameraData& cam;
    const std::string& assetDir;
    Log& log;
    Mat4 viewProj{1.f};
    ViewCuller culler{};
    bool shadowOn = false;
    Mat4 shadowMatrix{1.f};
    float shadowTexel = 0.f;
    float gamma = 1.f;
    int pointCount = 0;

    void shadowPass();
    void meshes(bool transparent);
    void setMaterial(const Material& m);
    void sky();
    void particles();
    void lines();
};

// Fits the shadow map round the stretch of the view that gets shadows, snapped to
// whole texels so shadow edges do not crawl while the camera moves.
void CameraPass::shadowPass() {
    const float dist = std::clamp(f.sun.shadowDistance, 1.f, cam.farClip);
    const float tanHalf = std::tan(glm::radians(cam.fovY) * 0.5f);
    const Vec3 right = glm::normalize(glm::cross(cam.up, cam.forward));
    const Vec3 centre = cam.position + cam.forward * (dist * 0.5f);
    const Vec3 farCorner = cam.position + cam.forward * dist + cam.up * (dist * tanHalf) + right * (dist * tanHalf * cam.aspect);
    const float radius = std::max(glm::length(farCorner - centre), glm::length(cam.position - centre));
    const Vec3 dir = glm::normalize(f.sun.direction);
    const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3{0.f, 0.f, 1.f} : Vec3{0.f, 1.f, 0.f};
    s.sizeShadowMap(f.shadowResolution);
    const float texel = 2.f * radius / static_cast<float>(s.shadowRes);
    const Mat4 rot = glm::lookAtLH(Vec3{0.f}, dir, up);
    Vec4 c = rot * Vec4(centre, 1.f);
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    const Vec3 snapped = Vec3(glm::inverse(rot) * c);
    const float back = radius + kShadowCasterReach;
    const Mat4 view = glm::lookAtLH(snapped - dir * back, snapped, up);
    const Mat4 proj = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.f, back + radius);
    const Mat4 lightViewProj = proj * view;
    const Mat4 bias = glm::translate(Mat4(1.f), Vec3(0.5f)) * glm::scale(Mat4(1.f), Vec3(0.5f));
    shadowMatrix = bias * lightViewProj;
    shadowTexel = texel;

    const std::array<ViewPlane, 6> lightPlanes = frustumPlanes(lightViewProj);
    s.order.clear();
    for (std::uint32_t i = 0; i < f.draws.size(); ++i) {
        const MeshDraw& d = f.draws[i];
        if (!d.castShadows || d.transparent) continue;
        const InstanceBounds& b = f.bounds[d.instance];
        // Narrower than a texel of the map: no shadow that could be seen.
        if (2.f * b.radius < texel || !sphereVisible(lightPlanes, b.centre, b.radius)) continue;
        s.order.emplace_back(static_cast<std::uint64_t>(d.mesh), i);
    }
    std::sort(s.order.begin(), s.order.end());

    glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
    glViewport(0, 0, s.shadowRes, s.shadowRes);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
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

void CameraPass::setMaterial(const Material& m) {
    const auto& L = s.mesh;
    const Vec3 c = srgbToLinear(Vec3(m.color));
    glUniform4f(L.color, c.x, c.y, c.z, m.color.a);
    const Vec3 e = srgbToLinear(m.emission) * m.emissionIntensity;
    glUniform3f(L.emission, e.x, e.y, e.z);
    glUniform1f(L.glowMask, m.glowMask ? 1.f : 0.f);
    const float smoothness = std::clamp(m.smoothness, 0.f, 1.f);
    glUniform1f(L.smoothness, smoothness);
    glUniform1f(L.shininess, std::exp2(10.f * smoothness + 1.f));
    glUniform1f(L.unlit, m.unlit ? 1.f : 0.f);
    glUniform2f(L.tiling, m.tiling.x, m.tiling.y);
    glUniform1f(L.worldScale, m.worldScale);
    const GLuint tex = s.textureFor(m, assetDir, log);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    glUniform1f(L.hasTex, tex ? 1.f : 0.f);
}

void CameraPass::meshes(bool transparent) {
    s.order.clear();
    s.transparentOrder.clear();
    for (std::uint32_t i = 0; i < f.draws.size(); ++i) {
        const MeshDraw& d = f.draws[i];
        if (d.transparent != transparent) continue;
        const InstanceBounds& b = f.bounds[d.instance];
        if (!culler.visible(b.centre, b.radius)) continue;
        if (transparent) {
            s.transparentOrder.emplace_back(-glm::dot(b.centre - cam.position, cam.forward), i);
        } else {
            // Material first, then mesh: one batch per pair, in the same order every
            // frame. Inside a batch nearest first, so the depth test throws away the
            // hidden fragments of the rest before they are shaded.
            const float depth = std::max(0.f, glm::dot(b.centre - cam.position, cam.forward) + b.radius);
            std::uint32_t depthBits = 0;
            std::memcpy(&depthBits, &depth, sizeof depthBits);  // non-negative floats sort as their bits
            const std::uint64_t batch = (static_cast<std::uint64_t>(d.material->id) << 8) | static_cast<std::uint64_t>(d.mesh);
            s.order.emplace_back((batch << 32) | depthBits, i);
        }
    }
    if (transparent) {
        // Farthest first; ties keep the scene order, as the index breaks them (a
        // stable sort would take a buffer from the heap every frame).
        std::sort(s.transparentOrder.begin(), s.transparentOrder.end());
        s.order.clear();
        for (const auto& [depth, i] : s.transparentOrder) s.order.emplace_back(0, i);
    } else {
        std::sort(s.order.begin(), s.order.end());
    }
    s.stats->meshesDrawn += static_cast<int>(s.order.size());
    if (s.order.empty()) return;

    const auto& L = s.mesh;
    glUseProgram(s.meshProg);
    glUniformMatrix4fv(L.viewProj, 1, GL_FALSE, &viewProj[0][0]);
    glUniform3f(L.camPos, cam.position.x, cam.position.y, cam.position.z);
    glUniform3f(L.sunDir, f.sun.direction.x, f.sun.direction.y, f.sun.direction.z);
    glUniform3f(L.sunColor, f.sun.color.x, f.sun.color.y, f.sun.color.z);
    glUniform3f(L.ambTop, f.ambientTop.x, f.ambientTop.y, f.ambientTop.z);
    glUniform3f(L.ambBottom, f.ambientBottom.x, f.ambientBottom.y, f.ambientBottom.z);
    glUniform1i(L.pointCount, pointCount);
    if (pointCount > 0) {
        glUniform4fv(L.pointPos, pointCount, &s.pointPos[0].x);
        glUniform1fv(L.pointInvRange2, pointCount, s.pointInvRange2.data());
        glUniform3fv(L.pointColor, pointCount, &s.pointColor[0].x);
    }
    glUniform1f(L.shadowOn, shadowOn ? 1.f : 0.f);
    glUniformMatrix4fv(L.shadowMat, 1, GL_FALSE, &shadowMatrix[0][0]);
    glUniform1f(L.shadowStrength, std::clamp(f.sun.shadowStrength, 0.f, 1.f));
    glUniform1f(L.shadowTexel, shadowTexel);
    glUniform3f(L.fogColor, f.fogColor.x, f.fogColor.y, f.fogColor.z);
    glUniform1f(L.fogDensity, f.fogDensity);
    glUniform1f(L.gammaOut, gamma);
    glUniform1i(L.tex, 0);
    glUniform1i(L.shadowMap, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, s.shadowTex);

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
    const Material* current = nullptr;
    std::size_t start = 0;
    while (start < s.order.size()) {
        const MeshDraw& first = f.draws[s.order[start].second];
        std::size_t end = start + 1;
        if (!transparent)
            while (end < s.order.size() && (s.order[end].first >> 32) == (s.order[start].first >> 32)) ++end;
        if (first.material != current) {
            setMaterial(*first.material);
            current = first.material;
        }
        const MeshRange& r = s.ranges[static_cast<std::size_t>(first.mesh)];
        s.setInstanceAttributes(start * sizeof(MeshInstance));
        glDrawElementsInstanced(GL_TRIANGLES, r.count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(r.firstByte),
                                static_cast<GLsizei>(end - start));
        s.countDraw(static_cast<long>(r.count / 3) * static_cast<long>(end - start));
        start = end;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void CameraPass::sky() {
    const SkyData& k = f.sky;
    const Mat4 inv = glm::inverse(viewProj);
    glUseProgram(s.skyProg);
    glUniformMatrix4fv(s.skyInvViewProj, 1, GL_FALSE, &inv[0][0]);
    glUniform3f(s.skyCamPos, cam.position.x, cam.position.y, cam.position.z);
    glUniform3f(s.skyTop, k.top.x, k.top.y, k.top.z);
    glUniform3f(s.skyHorizon, k.horizon.x, k.horizon.y, k.horizon.z);
    glUniform3f(s.skyGround, k.ground.x, k.ground.y, k.ground.z);
    const Vec3 sunColor = f.sun.present ? k.sun : Vec3{0.f};
    glUniform3f(s.skySunColor, sunColor.x, sunColor.y, sunColor.z);
    glUniform3f(s.skySunDir, f.sun.direction.x, f.sun.direction.y, f.sun.direction.z);
    glUniform1f(s.skySunCos, std::cos(glm::radians(std::clamp(k.sunSize, 0.05f, 30.f))));
    glUniform1f(s.skyStars, k.stars);
    glUniform1f(s.skyGamma, gamma);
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
    for (const ParticleBillboard& b : f.particles) {
        const float k = billboardNearFade(b, cam.position);
        if (k > 0.f) s.nearFaded.push_back({b.position, b.size, b.color * k});
    }
    if (s.nearFaded.empty()) return;
    const Vec3 right = glm::normalize(glm::cross(cam.up, cam.forward));
    const Vec3 up = glm::cross(cam.forward, right);
    glUseProgram(s.particleProg);
    glUniformMatrix4fv(s.partViewProj, 1, GL_FALSE, &viewProj[0][0]);
    glUniform3f(s.partRight, right.x, right.y, right.z);
    glUniform3f(s.partUp, up.x, up.y, up.z);
    glUniform3f(s.partCamPos, cam.position.x, cam.position.y, cam.position.z);
    glUniform1f(s.partFog, f.fogDensity);
    glUniform1f(s.partGamma, gamma);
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
    glUseProgram(s.lineProg);
    glUniformMatrix4fv(s.lineViewProj, 1, GL_FALSE, &viewProj[0][0]);
    glUniform3f(s.lineCamPos, cam.position.x, cam.position.y, cam.position.z);
    glUniform3f(s.lineFogColor, f.fogColor.x, f.fogColor.y, f.fogColor.z);
    glUniform1f(s.lineFog, f.fogDensity);
    glUniform1f(s.lineGamma, gamma);
    glBindVertexArray(s.lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.lineVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.lineVerts.size() * sizeof(GlRenderer::State::LineVertex)), s.lineVerts.data(),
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

// --- post-processing ------------------------------------------------------------------

// Fewer levels (the light mode) keep the glow round bright things but lose its
// widest, faintest reach.
void postProcess(GlRenderer::State& s, const RenderFrame& f, const CameraData& cam, RenderStats& stats) {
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
            const Target& t = s.bloom[static_cast<std::size_t>(i)];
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
            const Target& from = s.bloom[static_cast<std::size_t>(i)];
            const Target& to = s.bloom[static_cast<std::size_t>(i - 1)];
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
    glUseProgram(s.compositeProg);
    glUniform1i(s.compScene, 0);
    glUniform1i(s.compBloom, 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, s.hdrColor);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, bloom ? s.bloom[0].color : s.hdrColor);
    // The scene target may be smaller than the screen: it is sampled across the
    // whole screen, so the picture is stretched to fill it.
    glUniform2f(s.compSize, f.screen.x, f.screen.y);
    glUniform4f(s.compRect, cam.rect.x, cam.rect.y, cam.rect.z, cam.rect.w);
    // Bloom is scaled down: at strength 1 a lamp's halo should read as a glow, not fog.
    glUniform1f(s.compStrength, bloom ? p.bloom * 0.25f : 0.f);
    glUniform1f(s.compExposure, std::max(0.f, p.exposure));
    glUniform1f(s.compToneMap, p.toneMapping ? 1.f : 0.f);
    glUniform1f(s.compVignette, std::clamp(p.vignette, 0.f, 1.f));
    glDrawArrays(GL_TRIANGLES, 0, 3);
    s.countDraw();
    glActiveTexture(GL_TEXTURE0);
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

    s.setAnisotropy(f.anisotropy);
    stats.anisotropy = s.maxAnisotropy > 1.f ? std::min(s.anisotropy, s.maxAnisotropy) : 1.f;
    // Cameras that clear the screen draw at the render scale into the scene target;
    // overlay cameras (clearing depth or nothing) draw on top at full size, since
    // they must land on the picture already in the window.
    const float scale = std::isfinite(f.renderScale) ? std::clamp(f.renderScale, 0.25f, 1.f) : 1.f;
    const int tw = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * scale)));
    const int th = std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * scale)));
    const float sx = static_cast<float>(tw) / static_cast<float>(w), sy = static_cast<float>(th) / static_cast<float>(h);
    stats.sceneWidth = w;
    stats.sceneHeight = h;

    // The nearest point lights to the camera light every mesh of it.
    for (const CameraData& cam : f.cameras) {
        if (cam.rect.z < 1.f || cam.rect.w < 1.f) continue;
        ++stats.cameras;
        CameraPass pass{s, f, cam, assetDir, log};
        pass.viewProj = cam.projection * cam.view;
        pass.culler = ViewCuller(pass.viewProj, cam.position, cam.fovY, cam.rect.w * (cam.clear == ClearMode::Color ? sy : 1.f));
        const bool wantsPost = cam.post && f.post.present && cam.clear == ClearMode::Color;
        // Without post-processing too: on Mesa's software renderer under X a pass
        // drawn straight into the window costs several times one drawn into a
        // target and copied over.
        const bool offscreen = cam.clear == ClearMode::Color && s.ensureTargets(tw, th);
        const bool post = wantsPost && offscreen;
        pass.gamma = post ? 0.f : 1.f;
        if (offscreen) {
            stats.sceneWidth = tw;
            stats.sceneHeight = th;
        }

        std::array<std::pair<float, std::uint32_t>, kMaxPointLights> nearest{};
        int count = 0;
        for (std::uint32_t i = 0; i < f.pointLights.size(); ++i) {
            const PointLightData& l = f.pointLights[i];
            if (!sphereVisible(pass.culler.planes, l.position, l.range)) continue;
            const float d = glm::length(l.position - cam.position) - l.range;
            if (count < kMaxPointLights) {
                nearest[static_cast<std::size_t>(count++)] = {d, i};
            } else {
                auto worst = std::max_element(nearest.begin(), nearest.end());
                if (d < worst->first) *worst = {d, i};
            }
        }
        // Eight entries at most: an insertion sort (std::sort trips a bounds warning
        // in this compiler's headers for short arrays).
        for (int i = 1; i < count; ++i)
            for (int j = i; j > 0 && nearest[static_cast<std::size_t>(j)] < nearest[static_cast<std::size_t>(j - 1)]; --j)
                std::swap(nearest[static_cast<std::size_t>(j)], nearest[static_cast<std::size_t>(j - 1)]);
        for (int i = 0; i < count; ++i) {
            const PointLightData& l = f.pointLights[nearest[static_cast<std::size_t>(i)].second];
            s.pointPos[static_cast<std::size_t>(i)] = Vec4(l.position, l.range);
            s.pointInvRange2[static_cast<std::size_t>(i)] = 1.f / (l.range * l.range);
            s.pointColor[static_cast<std::size_t>(i)] = l.color;
        }
        pass.pointCount = count;

        pass.shadowOn = f.sun.present && f.sun.shadows;
        if (pass.shadowOn) pass.shadowPass();

        glBindFramebuffer(GL_FRAMEBUFFER, offscreen ? s.hdrFbo : 0);
        const float kx = offscreen ? sx : 1.f, ky = offscreen ? sy : 1.f;
        const auto rx = static_cast<GLint>(std::lround(cam.rect.x * kx)), ry = static_cast<GLint>(std::lround(cam.rect.y * ky));
        const auto rw = std::max<GLsizei>(1, static_cast<GLsizei>(std::lround(cam.rect.z * kx)));
        const auto rh = std::max<GLsizei>(1, static_cast<GLsizei>(std::lround(cam.rect.w * ky)));
        glViewport(rx, ry, rw, rh);
        glEnable(GL_SCISSOR_TEST);
        glScissor(rx, ry, rw, rh);
        glDepthMask(GL_TRUE);
        if (cam.clear == ClearMode::Color) {
            Vec3 c = cam.clearColor;
            if (!post) c = Vec3(std::pow(c.x, 1.f / 2.2f), std::pow(c.y, 1.f / 2.2f), std::pow(c.z, 1.f / 2.2f));
            glClearColor(c.x, c.y, c.z, 1.f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (cam.clear == ClearMode::Depth) {
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        pass.meshes(false);
        if (cam.clear == ClearMode::Color && f.sky.present) pass.sky();
        pass.meshes(true);
        pass.particles();
        pass.lines();
        glDisable(GL_SCISSOR_TEST);
        if (post) {
            postProcess(s, f, cam, stats);
            stats.postProcessed = true;
        } else if (offscreen) {
            // Already in screen colours: only stretched into the window.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, s.hdrFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(rx, ry, rx + rw, ry + rh, static_cast<GLint>(cam.rect.x), static_cast<GLint>(cam.rect.y),
                              static_cast<GLint>(cam.rect.x + cam.rect.z), static_cast<GLint>(cam.rect.y + cam.rect.w),
                              GL_COLOR_BUFFER_BIT, GL_LINEAR);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            ++stats.drawCalls;
        }
    }
    stats.particles = static_cast<int>(f.particles.size());

    if (f.fadeOpacity > 0.f) {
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

}  // namespace bp
