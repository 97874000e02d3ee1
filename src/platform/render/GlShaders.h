// The GLSL ES 3.00 programs of the renderer (render-internal).
//   kMeshVs / kMeshFs        lit, textured, instanced meshes with sun, shadow map,
//                            point lights, fog
//   kDepthVs / kDepthFs      the shadow map pass
//   kSkyVs / kSkyFs          the backdrop: gradient, sun disc, stars
//   kParticleVs / kParticleFs camera-facing round points
//   kLineVs / kLineFs        camera-facing bands
//   kFullVs + k*Fs           full-screen passes: bloom down/up, composite, fade
// Colours are linear inside; u_gammaOut = 1 when a pass writes straight to the screen.
#pragma once

namespace bp::shaders {

// Scene programs (mesh, sky, particle, line) shade in linear light and encode for the screen
// themselves when u_gammaOut is set. Left linear, their result goes through the bloom passes to
// the composite, which is then the one place that tone-maps and encodes, so setting the flag there
// too would apply gamma twice. A negative u_threshold turns the bloom-down program into a plain
// box filter. Stage pairs link by matching in/out names and types, so a varying must change on
// both sides. Each literal starts directly with #version because GLSL ES 3.00 accepts nothing
// before it, not even a newline.
inline constexpr const char* kMeshVs = R"(#version 300 es
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 i_m0;
layout(location = 4) in vec4 i_m1;
layout(location = 5) in vec4 i_m2;
layout(location = 6) in vec4 i_m3;
layout(location = 7) in vec4 i_n0;
layout(location = 8) in vec4 i_n1;
layout(location = 9) in vec4 i_n2;
layout(location = 10) in vec4 i_tint;
uniform mat4 u_viewProj;
out vec3 v_worldPos;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_tint;
out float v_receive;
void main() {
    mat4 m = mat4(i_m0, i_m1, i_m2, i_m3);
    vec4 wp = m * vec4(a_pos, 1.0);
    v_worldPos = wp.xyz;
    v_normal = vec3(dot(i_n0.xyz, a_normal), dot(i_n1.xyz, a_normal), dot(i_n2.xyz, a_normal));
    v_uv = a_uv;
    v_tint = i_tint;
    v_receive = i_n0.w;
    gl_Position = u_viewProj * wp;
}
)";

// Back faces flip the normal, so two-sided surfaces light from the side being seen. A u_worldScale
// above zero replaces the mesh UVs: at scale 4, a wall point 8 units up gets v = 2 before tiling.
// Texture alpha is only a glow mask; opacity comes from u_color and the tint. u_sunDir is the
// direction light travels, of unit length, hence the minus sign. The shadow lookup does no divide
// by w, so u_shadowMat must be affine and land in 0..1; points outside the map count as lit.
inline constexpr const char* kMeshFs = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 v_worldPos;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_tint;
in float v_receive;
uniform vec3 u_camPos;
uniform vec4 u_color;
uniform vec3 u_emission;
uniform float u_glowMask;
uniform float u_smoothness;
uniform float u_shininess;
uniform float u_unlit;
uniform sampler2D u_tex;
uniform float u_hasTex;
uniform vec2 u_tiling;
uniform float u_worldScale;
uniform vec3 u_sunDir;
uniform vec3 u_sunColor;
uniform vec3 u_ambTop;
uniform vec3 u_ambBottom;
uniform int u_pointCount;
uniform vec4 u_pointPos[8];
uniform float u_pointInvRange2[8];
uniform vec3 u_pointColor[8];
uniform float u_shadowOn;
uniform mat4 u_shadowMat;
uniform sampler2DShadow u_shadowMap;
uniform float u_shadowStrength;
uniform float u_shadowTexel;
uniform vec3 u_fogColor;
uniform float u_fogDensity;
uniform float u_gammaOut;
out vec4 o_color;

vec3 toOutput(vec3 c) {
    return u_gammaOut > 0.5 ? pow(clamp(c, 0.0, 1.0), vec3(1.0 / 2.2)) : c;
}

void main() {
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec2 uv = v_uv;
    if (u_worldScale > 0.0) {
        // Box projection: the face's dominant axis picks the plane, so windows keep
        // their size on buildings of any proportions.
        vec3 an = abs(n);
        vec3 p = v_worldPos / u_worldScale;
        if (an.y > an.x && an.y > an.z) uv = p.xz;
        else if (an.x > an.z) uv = vec2(p.z * sign(n.x), p.y);
        else uv = vec2(-p.x * sign(n.z), p.y);
    }
    uv *= u_tiling;
    vec4 tex = u_hasTex > 0.5 ? texture(u_tex, uv) : vec4(1.0);
    vec3 albedo = u_color.rgb * v_tint.rgb * tex.rgb;
    float alpha = u_color.a * v_tint.a;
    vec3 emission = u_emission * (u_glowMask > 0.5 ? tex.a : 1.0);
    vec3 color;
    if (u_unlit > 0.5) {
        color = albedo + emission;
    } else {
        vec3 V = normalize(u_camPos - v_worldPos);
        vec3 L = -u_sunDir;
        float ndl = max(dot(n, L), 0.0);
        float shadow = 1.0;
        if (u_shadowOn > 0.5 && v_receive > 0.5 && ndl > 0.0) {
            // Pushed off the surface along its normal by a couple of texels, which
            // keeps lit faces free of self-shadow stripes.
            vec3 sp = v_worldPos + n * (u_shadowTexel * 1.5);
            vec4 s = u_shadowMat * vec4(sp, 1.0);
            if (s.x > 0.0 && s.x < 1.0 && s.y > 0.0 && s.y < 1.0 && s.z < 1.0) {
                float lit = texture(u_shadowMap, s.xyz);
                shadow = mix(1.0, lit, u_shadowStrength);
            }
        }
        float shininess = u_shininess;
        float specularScale = u_smoothness * u_smoothness;
        vec3 H = normalize(L + V);
        float specular = pow(max(dot(n, H), 0.0), shininess) * specularScale;
        vec3 ambient = mix(u_ambBottom, u_ambTop, n.y * 0.5 + 0.5);
        color = albedo * ambient + (albedo * ndl + specular * ndl) * u_sunColor * shadow;
        // Squared distances throughout: one inverse square root per light instead of
        // a length, a square root and two divisions (the renderer pays for every
        // light in every pixel, in range or not).
        for (int i = 0; i < u_pointCount; ++i) {
            vec3 d = u_pointPos[i].xyz - v_worldPos;
            float dist2 = dot(d, d);
            float k2 = dist2 * u_pointInvRange2[i];
            if (k2 < 1.0) {
                vec3 l = d * inversesqrt(max(dist2, 1e-8));
                float att = (1.0 - k2);
                att = att * att / (1.0 + 4.0 * k2);
                float pdl = max(dot(n, l), 0.0);
                vec3 ph = normalize(l + V);
                float ps = pow(max(dot(n, ph), 0.0), shininess) * specularScale;
                color += (albedo * pdl + ps * pdl) * u_pointColor[i] * att;
            }
        }
        color += emission;
    }
    float dist = length(u_camPos - v_worldPos);
    float fd = dist * u_fogDensity;
    color = mix(u_fogColor, color, exp(-fd * fd));
    o_color = vec4(toOutput(color), alpha);
}
)";

// Instance columns sit at the same locations as in kMeshVs, so the same vertex layout can feed
// both programs. The world position must be computed the same way as there, or shadows would drift
// away from their casters.
inline constexpr const char* kDepthVs = R"(#version 300 es
layout(location = 0) in vec3 a_pos;
layout(location = 3) in vec4 i_m0;
layout(location = 4) in vec4 i_m1;
layout(location = 5) in vec4 i_m2;
layout(location = 6) in vec4 i_m3;
uniform mat4 u_viewProj;
void main() {
    gl_Position = u_viewProj * (mat4(i_m0, i_m1, i_m2, i_m3) * vec4(a_pos, 1.0));
}
)";

// The empty main is enough because the depth value is written by the fixed pipeline, but an ES
// program does not link without a fragment stage.
inline constexpr const char* kDepthFs = R"(#version 300 es
precision mediump float;
void main() {}
)";

// Draws one triangle with no vertex buffer: ids 0, 1 and 2 give (-1,-1), (3,-1) and (-1,3), which
// covers the whole viewport after clipping. With z equal to w the depth is 1.0, the far plane, so
// a depth test against a buffer cleared to 1.0 must be less-or-equal for the sky to show.
inline constexpr const char* kSkyVs = R"(#version 300 es
out vec2 v_ndc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    v_ndc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The view ray is the far-plane point unprojected to the world minus the camera position.
// Exponents below 1 crowd the gradient at the horizon: at h = 0.1 the colour is already 35% of the
// way to u_top. Testing the sign of h keeps the base of pow non-negative. The disc's soft rim
// spans the first quarter from u_sunCos to 1, so u_sunCos must be below 1 for smoothstep to be
// defined. Stars hash a grid of world directions, so they stay put as the camera turns, and they
// fade out towards the horizon.
inline constexpr const char* kSkyFs = R"(#version 300 es
precision highp float;
in vec2 v_ndc;
uniform mat4 u_invViewProj;
uniform vec3 u_camPos;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_ground;
uniform vec3 u_sunColor;
uniform vec3 u_sunDir;
uniform float u_sunCos;
uniform float u_stars;
uniform float u_gammaOut;
out vec4 o_color;

float hash(vec3 p) {
    p = fract(p * vec3(443.897, 441.423, 437.195));
    p += dot(p, p.yzx + 19.19);
    return fract((p.x + p.y) * p.z);
}

void main() {
    vec4 w = u_invViewProj * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(w.xyz / w.w - u_camPos);
    float h = dir.y;
    vec3 c = h >= 0.0 ? mix(u_horizon, u_top, pow(h, 0.45)) : mix(u_horizon, u_ground, pow(-h, 0.35));
    vec3 toSun = -u_sunDir;
    float s = dot(dir, toSun);
    float disc = smoothstep(u_sunCos, mix(u_sunCos, 1.0, 0.25), s);
    c += u_sunColor * (disc * 6.0 + pow(max(s, 0.0), 12.0) * 0.35 + pow(max(s, 0.0), 3.0) * 0.12);
    if (u_stars > 0.0 && h > 0.0) {
        vec3 cell = floor(dir * 220.0);
        float r = hash(cell);
        float star = step(0.9965, r) * (0.5 + 0.5 * hash(cell + 7.0));
        c += vec3(star * u_stars * smoothstep(0.08, 0.5, h));
    }
    o_color = vec4(u_gammaOut > 0.5 ? pow(clamp(c, 0.0, 1.0), vec3(1.0 / 2.2)) : c, 1.0);
}
)";

// Four vertices per instance, as a triangle strip: ids 0 to 3 give (-1,-1), (1,-1), (-1,1), (1,1).
// Both attributes must advance per instance, not per vertex. The w of i_posSize is the full width,
// hence the half: size 2 puts each edge 1 unit from the centre, provided u_right and u_up are unit
// vectors.
inline constexpr const char* kParticleVs = R"(#version 300 es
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

// d is the squared distance from the centre, so no square root is needed and d > 1 cuts the quad
// to a disc. Opacity falls as (1 - d)^2: half way out d is 0.25 and a is 0.56. Fog dims the colour
// towards black instead of mixing in a fog colour, which would make additive particles glow with
// it. The colour is not multiplied by v_color.a here, so blending has to use a source factor of
// one.
inline constexpr const char* kParticleFs = R"(#version 300 es
precision highp float;
in vec2 v_uv;
in vec4 v_color;
in float v_dist;
uniform float u_fogDensity;
uniform float u_gammaOut;
out vec4 o_color;
void main() {
    float d = dot(v_uv, v_uv);
    if (d > 1.0) discard;
    float a = (1.0 - d);
    a *= a;
    float fd = v_dist * u_fogDensity;
    float keep = exp(-fd * fd);
    vec3 c = v_color.rgb * a * keep;
    if (u_gammaOut > 0.5) c = pow(clamp(c, 0.0, 1.0), vec3(1.0 / 2.2));
    // Premultiplied: alpha 0 adds light, alpha 1 covers.
    o_color = vec4(c, v_color.a * a);
}
)";

// Positions are already in world space and nothing is widened here: the bands' corners must be
// built facing the camera before upload.
inline constexpr const char* kLineVs = R"(#version 300 es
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

// Unlike the particles, the colour goes out without being multiplied by alpha, so this needs
// ordinary source-alpha blending. Fog changes only the colour; a distant line keeps its opacity
// and takes on u_fogColor.
inline constexpr const char* kLineFs = R"(#version 300 es
precision highp float;
in vec4 v_color;
in float v_dist;
uniform vec3 u_fogColor;
uniform float u_fogDensity;
uniform float u_gammaOut;
out vec4 o_color;
void main() {
    float fd = v_dist * u_fogDensity;
    vec3 c = mix(u_fogColor, v_color.rgb, exp(-fd * fd));
    if (u_gammaOut > 0.5) c = pow(clamp(c, 0.0, 1.0), vec3(1.0 / 2.2));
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

// First bloom step: a 4-tap box down to half size, keeping only what is brighter
// than the threshold (with a soft knee, so bloom does not switch on abruptly).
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

inline constexpr const char* kCompositeFs = R"(#version 300 es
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
    vec3 c = texture(u_scene, uv).rgb + texture(u_bloom, uv).rgb * u_bloomStrength;
    c *= u_exposure;
    c = u_toneMap > 0.5 ? filmic(c) : clamp(c, 0.0, 1.0);
    vec2 local = (gl_FragCoord.xy - u_rect.xy) / u_rect.zw - 0.5;
    local.x *= u_rect.z / u_rect.w;
    float edge = smoothstep(0.35, 1.05, length(local) * 1.25);
    c *= 1.0 - u_vignette * edge;
    c = pow(c, vec3(1.0 / 2.2));
    // A little noise hides banding in the dark gradients of a dusk sky.
    float n = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453);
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
