// The GLSL ES 3.00 programs of the renderer (render-internal).
//   kMeshVs / kMeshFs        instanced meshes, built per combination of features
//                            (the #defines below) that a material and a frame need
//   kDepthVs / kDepthFs      the shadow map pass
//   kSkyVs / kSkyFs          the backdrop: gradient, sun disc, stars (STARS)
//   kParticleVs / kParticleFs camera-facing round points
//   kLineVs / kLineFs        camera-facing bands
//   kFullVs + k*Fs           full-screen passes: bloom down/up, composite, fade
// Colours are linear inside; SRGB_OUT is defined for a pass that writes straight to
// the screen (no post-processing after it).
//
// The expensive parts of the mesh shader are compile-time switches rather than
// uniforms: a software rasterizer (and many phone GPUs) run both sides of a branch
// on a uniform for every pixel, so a shader that only may sample a shadow map pays
// for the sample everywhere. What costs a few operations (world-space texture
// layout, glow mask, emission, highlight) stays a uniform, which keeps the number
// of programs small: each textured program is compiled again by a software
// rasterizer for every texture sampling state it meets.
// Mesh features:
//   TEXTURE      the material has a texture; ANISOTROPIC samples it twice along
//                the long axis of a pixel's footprint (a street seen edge-on)
//   UNLIT        colour as is, no light, shadow or highlight
//   VERTEX_LIGHT the sun's and the sky's light worked out per vertex, no highlight
//                (the light mode's lighting); HIGHLIGHT gives a glossy material its
//                highlight back, per pixel, and EMISSION a glowing one its glow
//   SHADOWS      the sun's shadow map is sampled
//   POINT_LIGHTS the point lights near the pixel, from the light grid (a square of
//                cells round the camera, each listing the lights that reach it)
//   FOG          distance fog
#pragma once

namespace bp::shaders {

// Screen colours from linear light: x^(1/2.2) to within 0.54 of a level in 8 bits,
// with two square roots instead of a logarithm and an exponential per channel.
inline constexpr const char* kToScreen = R"(
vec3 toScreen(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    vec3 r = sqrt(c);
    return 0.998 * r + 0.073 * sqrt(r) - 0.071 * c;
}
)";

// Which vertex outputs a feature set needs.
inline constexpr const char* kMeshCommon = R"(
#if !defined(UNLIT)
#define LIT
#endif
#if defined(LIT) && defined(VERTEX_LIGHT)
#define LIGHT_PER_VERTEX
#elif defined(LIT)
#define LIGHT_PER_PIXEL
#endif
#if defined(LIGHT_PER_PIXEL) || (defined(LIT) && defined(HIGHLIGHT))
#define SPECULAR
#endif
#if defined(LIT) && defined(SHADOWS)
#define RECEIVES_SHADOWS
#endif
#if defined(LIT) && defined(POINT_LIGHTS)
#define GRID_LIGHTS
#endif
// Under vertex light a pixel needs its normal only for what is still worked out per
// pixel; point lights take the face's own from the surface's slope, as few pixels
// have one near.
#if defined(LIGHT_PER_PIXEL) || defined(SPECULAR) || defined(RECEIVES_SHADOWS)
#define NEEDS_NORMAL
#endif
// Fog alone takes its distance from the pixel's depth instead (the light mode).
#if defined(LIGHT_PER_PIXEL) || defined(SPECULAR) || defined(RECEIVES_SHADOWS) || defined(GRID_LIGHTS)
#define NEEDS_WORLD_POS
#elif defined(FOG)
#define FOG_BY_FRAGCOORD
#endif
)";

inline constexpr const char* kMeshVs = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
// The instance: the model matrix's three rows, the normal matrix's three rows (w of
// the first: receives shadows), a linear tint.
layout(location = 3) in vec4 i_row0;
layout(location = 4) in vec4 i_row1;
layout(location = 5) in vec4 i_row2;
layout(location = 6) in vec4 i_n0;
layout(location = 7) in vec4 i_n1;
layout(location = 8) in vec4 i_n2;
layout(location = 9) in vec4 i_tint;
uniform mat4 u_viewProj;
uniform vec4 u_color;
uniform vec2 u_tiling;
uniform float u_worldScale;  // texture repeats per metre laid out in world space; 0: the mesh's own
uniform vec3 u_sunDir;
uniform vec3 u_sunColor;
uniform vec3 u_ambTop;
uniform vec3 u_ambBottom;
uniform vec3 u_camPos;
uniform float u_smoothness;
uniform float u_shininess;
flat out vec4 v_color;
#ifdef NEEDS_WORLD_POS
out vec3 v_worldPos;
#endif
#ifdef NEEDS_NORMAL
out vec3 v_normal;
#endif
#ifdef TEXTURE
out vec2 v_uv;
#endif
#ifdef LIGHT_PER_VERTEX
// Without shadows the sky's and the sun's light are one; with them the sun's is
// kept apart for the shadow to take.
out vec3 v_ambient;
#ifdef RECEIVES_SHADOWS
out vec3 v_sun;
#endif
#ifndef SPECULAR
out vec3 v_sunHighlight;
#endif
#endif
#ifdef RECEIVES_SHADOWS
flat out float v_receive;
#endif
void main() {
    vec4 p = vec4(a_pos, 1.0);
    vec3 wp = vec3(dot(i_row0, p), dot(i_row1, p), dot(i_row2, p));
    vec3 wn = vec3(dot(i_n0.xyz, a_normal), dot(i_n1.xyz, a_normal), dot(i_n2.xyz, a_normal));
    v_color = u_color * i_tint;
#ifdef NEEDS_WORLD_POS
    v_worldPos = wp;
#endif
#ifdef NEEDS_NORMAL
    v_normal = wn;
#endif
#ifdef TEXTURE
    vec2 uv = a_uv;
    if (u_worldScale > 0.0) {
        // Box projection: the face's dominant axis picks the plane, so windows keep
        // their size on buildings of any proportions. Worked out per vertex, which
        // is exact on flat faces (the world-laid materials are all on boxes); a
        // round mesh would show seams where its faces change plane.
        vec3 an = abs(wn);
        vec3 w = wp * u_worldScale;
        if (an.y > an.x && an.y > an.z) uv = w.xz;
        else if (an.x > an.z) uv = vec2(w.z * sign(wn.x), w.y);
        else uv = vec2(-w.x * sign(wn.z), w.y);
    }
    v_uv = uv * u_tiling;
#endif
#ifdef LIGHT_PER_VERTEX
    // The sun's light and the sky's on flat faces are the same at every point, so
    // worked out at the corners they are exact; on round meshes they are shaded
    // between the corners.
    // A broad highlight (not a glossy one, which keeps it per pixel) changes slowly
    // across a face and is shaded between the corners too.
    vec3 n = normalize(wn);
    vec3 sun = max(dot(n, -u_sunDir), 0.0) * u_sunColor;
    v_ambient = mix(u_ambBottom, u_ambTop, n.y * 0.5 + 0.5);
#ifdef RECEIVES_SHADOWS
    v_sun = sun;
#else
    v_ambient += sun;
#endif
#ifndef SPECULAR
    vec3 h = normalize(normalize(u_camPos - wp) - u_sunDir);
    v_sunHighlight = sun * exp2(u_shininess * (max(dot(n, h), 0.0) - 1.0)) * u_smoothness * u_smoothness;
#endif
#endif
#ifdef RECEIVES_SHADOWS
    v_receive = i_n0.w;
#endif
    gl_Position = u_viewProj * vec4(wp, 1.0);
}
)";

inline constexpr const char* kMeshFs = R"(
precision highp float;
precision highp sampler2DShadow;
flat in vec4 v_color;
#ifdef NEEDS_WORLD_POS
in vec3 v_worldPos;
#endif
#ifdef NEEDS_NORMAL
in vec3 v_normal;
#endif
#ifdef TEXTURE
in vec2 v_uv;
#endif
#ifdef LIGHT_PER_VERTEX
in vec3 v_ambient;
#ifdef RECEIVES_SHADOWS
in vec3 v_sun;
#endif
#ifndef SPECULAR
in vec3 v_sunHighlight;
#endif
#endif
#ifdef RECEIVES_SHADOWS
flat in float v_receive;
#endif
uniform vec3 u_camPos;
uniform vec3 u_emission;
uniform float u_glowMask;
uniform float u_smoothness;
uniform float u_shininess;   // the highlight's exponent times log2(e)
uniform sampler2D u_tex;
uniform vec3 u_sunDir;
uniform vec3 u_sunColor;
uniform vec3 u_ambTop;
uniform vec3 u_ambBottom;
uniform vec4 u_pointPos[8];
uniform float u_pointInvRange2[8];
uniform vec3 u_pointColor[8];
uniform highp usampler2D u_lightGrid;
uniform vec3 u_lightGridPlace;  // the grid's corner (x, z) and cells per metre
uniform mat4 u_shadowMat;
uniform sampler2DShadow u_shadowMap;
uniform float u_shadowStrength;
uniform float u_shadowTexel;
uniform vec4 u_shadowUvRect;  // the share of the map drawn this frame: min x, y, max x, y
uniform vec3 u_fogColor;
uniform float u_fogDensity;  // squared
uniform vec4 u_fogRay;       // a pixel's ray slope off the view axis from its place (fogRay())
out vec4 o_color;

// A highlight's falloff t^n for t up to 1: exp(n ln t) with ln t taken as t - 1,
// one exponential instead of pow's two operations; the same where a highlight
// shows (t near 1) and a little wider below, where it has faded to nothing.
float highlight(float t) {
    return exp2(u_shininess * (t - 1.0));
}

#if defined(TEXTURE) && defined(ANISOTROPIC)
// Anisotropic filtering in the shader: the pixel's footprint on the texture split
// along its long axis into two halves, each sampled at the detail of the short
// axis (or of half the long one, whichever is coarser). Two samples keep far road
// markings and facades sharp; the graphics driver's own anisotropic filter costs a
// software rasterizer ten times as much, and a phone's GPU no less than this.
vec4 sampleAlongFootprint(vec2 uv) {
    vec2 dx = dFdx(uv), dy = dFdy(uv);
    vec2 size = vec2(textureSize(u_tex, 0));
    vec2 dxt = dx * size, dyt = dy * size;
    float lx = dot(dxt, dxt), ly = dot(dyt, dyt);
    vec2 major = lx > ly ? dx : dy;
    float lod = 0.5 * log2(max(min(lx, ly), max(lx, ly) * 0.25));
    return 0.5 * (textureLod(u_tex, uv - 0.25 * major, lod) + textureLod(u_tex, uv + 0.25 * major, lod));
}
#endif

void main() {
    vec4 tex = vec4(1.0);
#if defined(TEXTURE) && defined(ANISOTROPIC)
    tex = sampleAlongFootprint(v_uv);
#elif defined(TEXTURE)
    tex = texture(u_tex, v_uv);
#endif
    vec3 albedo = v_color.rgb * tex.rgb;
    vec3 color;
#ifdef LIT
    vec3 L = -u_sunDir;
#ifdef NEEDS_NORMAL
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
#endif
#ifdef LIGHT_PER_VERTEX
    vec3 ambient = v_ambient;
#ifdef RECEIVES_SHADOWS
    vec3 sun = v_sun;
#else
    vec3 sun = vec3(0.0);  // in the ambient already
#endif
#else
    vec3 ambient = mix(u_ambBottom, u_ambTop, n.y * 0.5 + 0.5);
    vec3 sun = max(dot(n, L), 0.0) * u_sunColor;
#endif
    float shadow = 1.0;
#ifdef RECEIVES_SHADOWS
    // Pushed off the surface along its normal by a couple of texels, which keeps lit
    // faces free of self-shadow stripes. Faces turned from the sun and points outside
    // the map keep the light they have.
    vec4 s = u_shadowMat * vec4(v_worldPos + n * (u_shadowTexel * 1.5), 1.0);
    bool inMap = all(greaterThan(s.xy, u_shadowUvRect.xy)) && all(lessThan(s.xy, u_shadowUvRect.zw)) && s.z < 1.0;
    float lit = texture(u_shadowMap, s.xyz);
    if (v_receive > 0.5 && dot(n, L) > 0.0 && inMap) shadow = mix(1.0, lit, u_shadowStrength);
#endif
#ifdef SPECULAR
    float specularScale = u_smoothness * u_smoothness;
    vec3 V = normalize(u_camPos - v_worldPos);
    float specular = highlight(max(dot(n, normalize(L + V)), 0.0)) * specularScale;
    color = albedo * ambient + (albedo + specular) * sun * shadow;
#else
    color = albedo * ambient + (albedo * sun + v_sunHighlight) * shadow;
#endif
#ifdef GRID_LIGHTS
    // Only the lights that reach this pixel's cell of the grid: most of the city has
    // none near it. The cell's count is in its low 4 bits, then 3 bits for each light's
    // slot; the grid's border cells are empty and stand for everywhere outside it.
    // Squared distances throughout: one inverse square root per light.
    ivec2 cell = ivec2(floor((v_worldPos.xz - u_lightGridPlace.xy) * u_lightGridPlace.z));
    uint lights = texelFetch(u_lightGrid, clamp(cell, ivec2(0), textureSize(u_lightGrid, 0) - 1), 0).r;
    uint count = lights & 15u;
    for (uint k = 0u; k < count; ++k) {
#ifndef NEEDS_NORMAL
        vec3 n = normalize(cross(dFdx(v_worldPos), dFdy(v_worldPos)));
#endif
        uint i = (lights >> (4u + 3u * k)) & 7u;
        vec3 d = u_pointPos[i].xyz - v_worldPos;
        float dist2 = dot(d, d);
        float k2 = dist2 * u_pointInvRange2[i];
        vec3 l = d * inversesqrt(max(dist2, 1e-8));
        float att = max(1.0 - k2, 0.0);
        att = att * att / (1.0 + 4.0 * k2);
        float pdl = max(dot(n, l), 0.0);
#ifdef SPECULAR
        float ps = highlight(max(dot(n, normalize(l + V)), 0.0)) * specularScale;
        color += (albedo + ps) * pdl * u_pointColor[i] * att;
#else
        color += albedo * pdl * u_pointColor[i] * att;
#endif
    }
#endif
#else
    color = albedo;
#endif
#if !defined(VERTEX_LIGHT) || defined(EMISSION)
    color += u_emission * mix(1.0, tex.a, u_glowMask);
#endif
#ifdef FOG
    // exp(-x) for x = (distance x density)^2, from the squared distance, as the
    // reciprocal of its series to the third power: within 0.01 up to x = 1.2 (290 m
    // in the city's fog) and a little thinner beyond, where little is left to see.
#ifdef FOG_BY_FRAGCOORD
    // The same distance from the pixel's depth and its ray's slope: three fewer values
    // to carry from the vertices to every pixel.
    vec2 q = gl_FragCoord.xy * u_fogRay.xy + u_fogRay.zw;
    float z = 1.0 / gl_FragCoord.w;
    float x = z * z * (1.0 + dot(q, q)) * u_fogDensity;
#else
    vec3 toEye = u_camPos - v_worldPos;
    float x = dot(toEye, toEye) * u_fogDensity;
#endif
    color = mix(u_fogColor, color, 1.0 / (1.0 + x * (1.0 + x * (0.5 + x * 0.16666667))));
#endif
#ifdef SRGB_OUT
    color = toScreen(color);
#endif
    o_color = vec4(color, v_color.a);
}
)";

inline constexpr const char* kDepthVs = R"(#version 300 es
layout(location = 0) in vec3 a_pos;
layout(location = 3) in vec4 i_row0;
layout(location = 4) in vec4 i_row1;
layout(location = 5) in vec4 i_row2;
uniform mat4 u_viewProj;
void main() {
    vec4 p = vec4(a_pos, 1.0);
    gl_Position = u_viewProj * vec4(dot(i_row0, p), dot(i_row1, p), dot(i_row2, p), 1.0);
}
)";

// The empty main is enough because the depth value is written by the fixed pipeline, but an ES
// program does not link without a fragment stage.
inline constexpr const char* kDepthFs = R"(#version 300 es
precision mediump float;
void main() {}
)";

// The direction through each corner of the screen is worked out once per vertex;
// it is linear across the screen, so only its length is left to each pixel.
inline constexpr const char* kSkyVs = R"(
uniform mat4 u_invViewProj;
uniform vec3 u_camPos;
out vec3 v_dir;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vec4 w = u_invViewProj * vec4(p, 1.0, 1.0);
    v_dir = w.xyz - u_camPos * w.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFs = R"(
precision highp float;
in vec3 v_dir;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_ground;
uniform vec3 u_sunColor;
uniform vec3 u_sunDir;
uniform float u_sunCos;
uniform float u_stars;
out vec4 o_color;

#ifdef STARS
float hash(vec3 p) {
    p = fract(p * vec3(443.897, 441.423, 437.195));
    p += dot(p, p.yzx + 19.19);
    return fract((p.x + p.y) * p.z);
}
#endif

// h^0.45 and h^0.35 for h in 0 .. 1 by square roots, within 0.0023 and 0.006.
float pow045(float h) {
    float r = sqrt(h);
    return 0.998 * r + 0.081 * sqrt(r) - 0.079 * h;
}
float pow035(float h) {
    float r = sqrt(h);
    return 0.785 * r + 0.375 * sqrt(r) - 0.16 * h;
}

void main() {
    vec3 dir = normalize(v_dir);
    float h = dir.y;
    vec3 c = h >= 0.0 ? mix(u_horizon, u_top, pow045(h)) : mix(u_horizon, u_ground, pow035(-h));
    float s = dot(dir, -u_sunDir);
    float disc = smoothstep(u_sunCos, mix(u_sunCos, 1.0, 0.25), s);
    // The sun's glow, s^12 and s^3 by multiplication.
    float s1 = max(s, 0.0);
    float s3 = s1 * s1 * s1;
    float s12 = s3 * s3;
    s12 *= s12;
    c += u_sunColor * (disc * 6.0 + s12 * 0.35 + s3 * 0.12);
#ifdef STARS
    if (h > 0.0) {
        vec3 cell = floor(dir * 220.0);
        float r = hash(cell);
        float star = step(0.9965, r) * (0.5 + 0.5 * hash(cell + 7.0));
        c += vec3(star * u_stars * smoothstep(0.08, 0.5, h));
    }
#endif
#ifdef SRGB_OUT
    c = toScreen(c);
#endif
    o_color = vec4(c, 1.0);
}
)";

inline constexpr const char* kParticleVs = R"(
layout(location = 0) in vec4 i_posSize;
layout(location = 1) in vec4 i_color;
uniform mat4 u_viewProj;
uniform vec3 u_right;
uniform vec3 u_up;
uniform vec3 u_camPos;
out vec2 v_uv;
out vec4 v_color;
out float v_dist;
void main() {
    vec2 c = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 2.0 - 1.0;
    vec3 wp = i_posSize.xyz + (u_right * c.x + u_up * c.y) * (i_posSize.w * 0.5);
    v_uv = c;
    v_color = i_color;
    v_dist = length(wp - u_camPos);
    gl_Position = u_viewProj * vec4(wp, 1.0);
}
)";

inline constexpr const char* kParticleFs = R"(
precision highp float;
in vec2 v_uv;
in vec4 v_color;
in float v_dist;
uniform float u_fogDensity;
out vec4 o_color;
void main() {
    float d = dot(v_uv, v_uv);
    if (d > 1.0) discard;
    float a = (1.0 - d);
    a *= a;
    float fd = v_dist * u_fogDensity;
    float keep = exp(-fd * fd);
    vec3 c = v_color.rgb * a * keep;
#ifdef SRGB_OUT
    c = toScreen(c);
#endif
    // Premultiplied: alpha 0 adds light, alpha 1 covers.
    o_color = vec4(c, v_color.a * a);
}
)";

inline constexpr const char* kLineVs = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec4 a_color;
uniform mat4 u_viewProj;
uniform vec3 u_camPos;
out vec4 v_color;
out float v_dist;
void main() {
    v_color = a_color;
    v_dist = length(a_pos - u_camPos);
    gl_Position = u_viewProj * vec4(a_pos, 1.0);
}
)";

inline constexpr const char* kLineFs = R"(
precision highp float;
in vec4 v_color;
in float v_dist;
uniform vec3 u_fogColor;
uniform float u_fogDensity;
out vec4 o_color;
void main() {
    float fd = v_dist * u_fogDensity;
    vec3 c = mix(u_fogColor, v_color.rgb, exp(-fd * fd));
#ifdef SRGB_OUT
    c = toScreen(c);
#endif
    o_color = vec4(c, v_color.a);
}
)";

// The same buffer-free triangle as the sky, here with UVs that run from 0 to 2 so that the visible
// part spans exactly 0 to 1. Its depth lands mid-range, so a depth test left on could reject
// pixels behind nearer geometry. Programs that work from gl_FragCoord or a plain uniform just
// ignore v_uv.
inline constexpr const char* kFullVs = R"(#version 300 es
out vec2 v_uv;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    v_uv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// A bloom step down: four bilinear taps a source texel off the centre, a box of 2 x 2
// texels down to half size or of 4 x 4 down to a quarter (the first step, from the
// scene); the first keeps only what is brighter than the threshold (with a soft
// knee, so bloom does not switch on abruptly).
inline constexpr const char* kBloomDownFs = R"(#version 300 es
precision highp float;
in vec2 v_uv;
uniform sampler2D u_src;
uniform vec2 u_texel;
uniform float u_threshold;
out vec4 o_color;
void main() {
    vec3 c = texture(u_src, v_uv + u_texel * vec2(-1.0, -1.0)).rgb;
    c += texture(u_src, v_uv + u_texel * vec2(1.0, -1.0)).rgb;
    c += texture(u_src, v_uv + u_texel * vec2(-1.0, 1.0)).rgb;
    c += texture(u_src, v_uv + u_texel * vec2(1.0, 1.0)).rgb;
    c *= 0.25;
    if (u_threshold >= 0.0) {
        float b = max(c.r, max(c.g, c.b));
        float knee = max(u_threshold * 0.5, 1e-4);
        float soft = clamp(b - u_threshold + knee, 0.0, 2.0 * knee);
        soft = soft * soft / (4.0 * knee);
        c *= max(soft, b - u_threshold) / max(b, 1e-4);
    }
    o_color = vec4(min(c, vec3(64.0)), 1.0);
}
)";

// A 3x3 tent filter: the centre weighs 4, the sides 2 and the corners 1. They add up to 16, so
// dividing by 16 leaves flat areas at the same brightness while smoothing the blocks of the
// smaller level.
inline constexpr const char* kBloomUpFs = R"(#version 300 es
precision highp float;
in vec2 v_uv;
uniform sampler2D u_src;
uniform vec2 u_texel;
out vec4 o_color;
void main() {
    vec3 c = texture(u_src, v_uv).rgb * 4.0;
    c += texture(u_src, v_uv + u_texel * vec2(-1.0, 0.0)).rgb * 2.0;
    c += texture(u_src, v_uv + u_texel * vec2(1.0, 0.0)).rgb * 2.0;
    c += texture(u_src, v_uv + u_texel * vec2(0.0, -1.0)).rgb * 2.0;
    c += texture(u_src, v_uv + u_texel * vec2(0.0, 1.0)).rgb * 2.0;
    c += texture(u_src, v_uv + u_texel * vec2(-1.0, -1.0)).rgb;
    c += texture(u_src, v_uv + u_texel * vec2(1.0, -1.0)).rgb;
    c += texture(u_src, v_uv + u_texel * vec2(-1.0, 1.0)).rgb;
    c += texture(u_src, v_uv + u_texel * vec2(1.0, 1.0)).rgb;
    o_color = vec4(c / 16.0, 1.0);
}
)";

inline constexpr const char* kCompositeFs = R"(
precision highp float;
uniform sampler2D u_scene;
uniform sampler2D u_bloom;
uniform vec2 u_size;
uniform vec4 u_rect;
uniform float u_bloomStrength;
uniform float u_exposure;
uniform float u_toneMap;
uniform float u_vignette;
out vec4 o_color;

// A fitted filmic curve (Narkowicz's fit of the ACES reference).
vec3 filmic(vec3 x) {
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

void main() {
    vec2 uv = gl_FragCoord.xy / u_size;
#ifdef SCENE_AT_SCREEN_SIZE
    // Texel for pixel: read, not filtered.
    vec3 scene = texelFetch(u_scene, ivec2(gl_FragCoord.xy), 0).rgb;
#else
    vec3 scene = texture(u_scene, uv).rgb;
#endif
    vec3 c = scene + texture(u_bloom, uv).rgb * u_bloomStrength;
    c *= u_exposure;
    c = u_toneMap > 0.5 ? filmic(c) : clamp(c, 0.0, 1.0);
    vec2 local = (gl_FragCoord.xy - u_rect.xy) / u_rect.zw - 0.5;
    local.x *= u_rect.z / u_rect.w;
    float edge = smoothstep(0.35, 1.05, length(local) * 1.25);
    c *= 1.0 - u_vignette * edge;
    c = toScreen(c);
    // A little noise hides banding in the dark gradients of a dusk sky (interleaved
    // gradient noise: two products and two fractions, no sine).
    float n = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
    c += (n - 0.5) / 255.0;
    o_color = vec4(c, 1.0);
}
)";

// Writes the colour as given, with no gamma step, so it must already be in screen space. Blending
// has to be on for a partial fade, since the alpha does nothing by itself.
inline constexpr const char* kFadeFs = R"(#version 300 es
precision mediump float;
uniform vec4 u_color;
out vec4 o_color;
void main() { o_color = u_color; }
)";

}  // namespace bp::shaders
