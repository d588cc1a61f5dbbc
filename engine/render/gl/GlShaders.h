// GLSL sources of the built-in shaders (see engine/render/Shader.h for what each one does).
// Uniforms named like material properties ("_Color", "_CamoRedTint", ...) are bound from the
// material by name. The lit programs are built in variants: the backend puts "#define"
// lines (kLitFeatures) after the version line for the maps a material has and for shadows,
// so that a surface without a map never samples one.
#pragma once

namespace engine::gl {

// Feature switches of the lit programs, one bit each.
enum LitFeature : unsigned {
    kCamo = 1u << 0,         // Camouflage: the base colour from the pattern and its tints
    kBaseMap = 1u << 1,      // _MainTex
    kMetalRoughMap = 1u << 2, // _MetallicRoughnessMap
    kOcclusionMap = 1u << 3, // _OcclusionMap, a different image
    kPackedOcclusion = 1u << 4, // _OcclusionMap is _MetallicRoughnessMap's image: its red channel
    kNormalMap = 1u << 5,    // _NormalMap
    kShadow = 1u << 6,       // the frame has a shadow map and the surface receives it
    // The normal and metallic-roughness maps packed into one (uSurfaceMap, made by the backend):
    // normal x and y in red and green, roughness in blue, and in alpha metallic or occlusion,
    // whichever varies; the other is one value throughout (uSurfaceConstants).
    kSurfaceMap = 1u << 7,
    kSurfaceMetallic = 1u << 8,  // alpha holds metallic
    kSurfaceOcclusion = 1u << 9, // alpha holds occlusion
};
inline constexpr const char* kLitFeatureDefines[] = {"CAMO",       "BASE_MAP",    "MR_MAP",           "OCCLUSION_MAP",
                                                     "PACKED_OCCLUSION", "NORMAL_MAP", "SHADOW", "SURFACE_MAP",
                                                     "SURFACE_METALLIC", "SURFACE_OCCLUSION"};

inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aTangent;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec4 uUvRect;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
#ifdef LIT
uniform vec4 _Tiling;
uniform mat4 uShadowMatrix;
uniform float uShadowNormalOffset;
out vec4 vTangent;
out vec2 vPatternUv;
out vec3 vShadowPos;
#endif
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorldPos = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vec2 uv = uUvRect.xy + aUv * uUvRect.zw;
    vColor = aColor;
#ifdef LIT
    vUv = uv * _Tiling.xy + _Tiling.zw;
    vPatternUv = uv;
    vTangent = vec4(mat3(uModel) * aTangent.xyz, aTangent.w);
#ifdef SHADOW
    // Looked up a little off the surface, along its normal, so that it does not shadow itself.
    vec3 lifted = world.xyz + normalize(vNormal) * uShadowNormalOffset;
    vShadowPos = (uShadowMatrix * vec4(lifted, 1.0)).xyz * 0.5 + 0.5;
#endif
#else
    vUv = uv;
#endif
    gl_Position = uViewProj * world;
}
)";

// Lit surfaces (Standard and Camouflage): glTF's metallic-roughness model. Direct light from
// one directional light (GGX distribution, height-correlated Smith visibility in its fast
// approximation, Schlick Fresnel) times its shadow; light from the sky all round (a hemisphere for diffuse, the sky
// gradient blurred by roughness for reflections, weighted by an analytic fit of the
// environment BRDF). The sum is exposed, rolled off above 0.8 and encoded as sRGB.
inline constexpr const char* kLitFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vTangent;
in vec2 vPatternUv;
in vec3 vShadowPos;
out vec4 fragColor;
uniform vec3 uEye;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSkyTop;      // linear, scaled by the ambient intensity
uniform vec3 uSkyHorizon;
uniform vec3 uSkyBottom;
uniform vec3 uAmbientUp;   // irradiance facing up and facing down
uniform vec3 uAmbientDown;
uniform float uExposure;
uniform vec4 uTint;
uniform vec4 _Color;
uniform float _Metallic;
uniform float _Roughness;
uniform vec4 _SpecColor;   // alpha 0: not in use
uniform float _Glossiness; // below 0: not in use
uniform float _NormalScale;
uniform float _OcclusionStrength;
uniform vec4 _EmissionColor;
#ifdef BASE_MAP
uniform sampler2D _MainTex;
#endif
#ifdef MR_MAP
uniform sampler2D _MetallicRoughnessMap;
#endif
#ifdef OCCLUSION_MAP
uniform sampler2D _OcclusionMap;
#endif
#ifdef NORMAL_MAP
uniform sampler2D _NormalMap;
#endif
#ifdef SURFACE_MAP
uniform sampler2D uSurfaceMap;
uniform vec2 uSurfaceConstants; // metallic and occlusion where the map does not hold them
#endif
#ifdef CAMO
uniform sampler2D _CamoPatternMap;
uniform float _CamoTiling;
uniform vec4 _CamoBlackTint;
uniform vec4 _CamoRedTint;
uniform vec4 _CamoGreenTint;
uniform vec4 _CamoBlueTint;
#endif
#ifdef SHADOW
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
#endif

const float PI = 3.14159265;

// The sky's gradient as reflections see it: the drawn sky's curve, with a square root for its
// powers (close enough once a surface's roughness blurs it, and far cheaper).
vec3 Sky(float y) {
    float k = sqrt(abs(y));
    return mix(uSkyHorizon, y >= 0.0 ? uSkyTop : uSkyBottom, k);
}

float Shadow() {
#ifdef SHADOW
    // Two bilinear comparisons (each a smooth 2 x 2 texel filter) set diagonally apart: a soft
    // edge about two texels wide. More taps smooth it little more and cost a full-screen read each.
    vec3 p = vShadowPos;
    if (p.z >= 1.0) return 1.0;
    vec2 d = vec2(0.75, 0.375) * uShadowTexel;
    return 0.5 * (texture(uShadowMap, vec3(p.xy - d, p.z)) + texture(uShadowMap, vec3(p.xy + d, p.z)));
#else
    return 1.0;
#endif
}

vec3 ToScreen(vec3 c) {
    // Linear below 0.8, then a smooth shoulder towards 1 so that highlights do not clip hard.
    vec3 over = max(c - 0.8, 0.0) * 5.0;
    c = min(c, 0.8) + 0.2 * over / (1.0 + over);
    // sRGB encoding: the linear toe, then a fit of the curve from three square roots (within a
    // quarter of an 8-bit step of the exact one), cheaper than pow on software renderers.
    vec3 s1 = sqrt(c), s2 = sqrt(s1), s3 = sqrt(s2);
    vec3 curve = 0.662002687 * s1 + 0.684122060 * s2 - 0.323583601 * s3 - 0.0225411470 * c;
    return mix(curve, c * 12.92, step(c, vec3(0.0031308)));
}

void main() {
    vec4 base = _Color * uTint;
#ifdef BASE_MAP
    base *= texture(_MainTex, vUv);
#endif
#ifdef CAMO
    vec3 m = texture(_CamoPatternMap, vPatternUv * _CamoTiling).rgb;
    float black = max(0.0, 1.0 - m.r - m.g - m.b);
    float sum = max(black + m.r + m.g + m.b, 1e-4);
    base *= (_CamoBlackTint * black + _CamoRedTint * m.r + _CamoGreenTint * m.g + _CamoBlueTint * m.b) / sum;
#endif
    float metallic = _Metallic;
    float roughness = _Glossiness >= 0.0 ? 1.0 - _Glossiness : _Roughness;
    float occlusion = 1.0;
#ifdef MR_MAP
    vec3 mr = texture(_MetallicRoughnessMap, vUv).rgb;
    roughness *= mr.g;
    metallic *= mr.b;
#ifdef PACKED_OCCLUSION
    occlusion = mr.r;
#endif
#endif
#ifdef OCCLUSION_MAP
    occlusion = texture(_OcclusionMap, vUv).r;
#endif
#ifdef SURFACE_MAP
    vec4 surface = texture(uSurfaceMap, vUv);
    roughness *= surface.b;
#ifdef SURFACE_METALLIC
    metallic *= surface.a;
#else
    metallic *= uSurfaceConstants.x;
#endif
#ifdef SURFACE_OCCLUSION
    occlusion = surface.a;
#else
    occlusion = uSurfaceConstants.y;
#endif
#endif
    occlusion = 1.0 + _OcclusionStrength * (occlusion - 1.0);
    roughness = clamp(roughness, 0.045, 1.0);
    metallic = clamp(metallic, 0.0, 1.0);

    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
#if defined(NORMAL_MAP) || defined(SURFACE_MAP)
    vec3 t = normalize(vTangent.xyz - n * dot(n, vTangent.xyz));
    vec3 b = cross(n, t) * vTangent.w;
#ifdef SURFACE_MAP
    vec3 tn = vec3(surface.rg * 2.0 - 1.0, 0.0);
    tn.z = sqrt(max(1.0 - dot(tn.xy, tn.xy), 0.0));
#else
    vec3 tn = texture(_NormalMap, vUv).xyz * 2.0 - 1.0;
#endif
    tn.xy *= _NormalScale;
    n = normalize(t * tn.x + b * tn.y + n * tn.z);
#endif
    vec3 v = normalize(uEye - vWorldPos);
    vec3 l = -uLightDir;
    float nv = clamp(dot(n, v), 1e-4, 1.0);
    float nl = clamp(dot(n, l), 0.0, 1.0);
    vec3 h = normalize(l + v);
    float nh = clamp(dot(n, h), 0.0, 1.0);
    float vh = clamp(dot(v, h), 0.0, 1.0);

    // Metallic-roughness: metals reflect their base colour and have no diffuse. Specular colour
    // (when given): it is the reflectance, and the diffuse keeps what it leaves.
    float specular = step(0.0001, _SpecColor.a);
    vec3 f0 = mix(mix(vec3(0.04), base.rgb, metallic), _SpecColor.rgb, specular);
    float leftOver = 1.0 - max(f0.r, max(f0.g, f0.b));
    vec3 diffuseColor = base.rgb * mix(1.0 - metallic, leftOver, specular);
    float a = roughness * roughness;
    float a2 = a * a;
    float dd = nh * nh * (a2 - 1.0) + 1.0;
    float distribution = a2 / (PI * dd * dd);
    // Smith's height-correlated visibility in its fast linear form (no square roots).
    float visibility = 0.5 / max(mix(2.0 * nl * nv, nl + nv, a), 1e-5);
    float fw = 1.0 - vh, fw2 = fw * fw;
    vec3 fresnel = f0 + (1.0 - f0) * (fw2 * fw2 * fw);
    // A light of colour 1 makes a white matte surface facing it read 1: radiance times pi.
    vec3 direct = (diffuseColor * (1.0 - fresnel) + PI * distribution * visibility * fresnel) * uLightColor * nl * Shadow();

    vec3 irradiance = mix(uAmbientDown, uAmbientUp, n.y * 0.5 + 0.5);
    vec3 r = reflect(-v, n);
    vec3 environment = mix(Sky(r.y), irradiance, roughness);
    // The split-sum environment BRDF, fitted analytically (no lookup table).
    const vec4 c0 = vec4(-1.0, -0.0275, -0.572, 0.022);
    const vec4 c1 = vec4(1.0, 0.0425, 1.04, -0.04);
    vec4 rr = roughness * c0 + c1;
    float a004 = min(rr.x * rr.x, exp2(-9.28 * nv)) * rr.x + rr.y;
    vec2 ab = vec2(-1.04, 1.04) * a004 + rr.zw;
    vec3 specularAmbient = environment * (f0 * ab.x + ab.y);
    vec3 ambient = (diffuseColor * irradiance + specularAmbient) * occlusion;

    vec3 colour = (direct + ambient) * uExposure + _EmissionColor.rgb;
    fragColor = vec4(ToScreen(colour), base.a);
}
)";

// Unlit, Sprite and Particles: colour x texture x vertex colour, as they appear on screen.
inline constexpr const char* kUnlitFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 uTint;
void main() {
    fragColor = _Color * texture(_MainTex, vUv) * vColor * uTint;
}
)";

// Shadow casters: depth only.
inline constexpr const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() {
    gl_Position = uViewProj * (uModel * vec4(aPosition, 1.0));
}
)";

inline constexpr const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// UI quads: vertex colour x texture (coverage pages are sampled through a swizzle that
// reads as white with the coverage as alpha). `uCanvasToClip` takes canvas space to clip space.
// Screen-space canvases show their sprites near their pixel size, so they read the full-size
// image (`uFullSize`): mipmaps would blur the slices a nine-slice image squeezes.
inline constexpr const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uCanvasToClip;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uCanvasToClip * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTexture;
uniform bool uFullSize;
void main() {
    fragColor = vColor * (uFullSize ? textureLod(uTexture, vUv, 0.0) : texture(uTexture, vUv));
}
)";

// The sky gradient, drawn as one triangle over the whole view at the far plane, after the
// opaque surfaces: only pixels they left uncovered run it. The near and far points of each
// corner's ray interpolate linearly in clip space; the fragment divides them.
inline constexpr const char* kSkyVertex = R"(#version 330 core
uniform mat4 uInvViewProj;
out vec4 vNear;
out vec4 vFar;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vNear = uInvViewProj * vec4(p, -1.0, 1.0);
    vFar = uInvViewProj * vec4(p, 1.0, 1.0);
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(#version 330 core
in vec4 vNear;
in vec4 vFar;
out vec4 fragColor;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
void main() {
    vec3 dir = normalize(vFar.xyz / vFar.w - vNear.xyz / vNear.w);
    float t = dir.y;
    vec3 c = t >= 0.0 ? mix(uHorizon, uTop, pow(t, 0.6)) : mix(uHorizon, uBottom, pow(-t, 0.4));
    fragColor = vec4(c, 1.0);
}
)";

// Anti-aliasing after the scene: a pixel on a contrasting edge is blended with its neighbour
// across the edge, by how far it stands out from its four neighbours. At full scale whole texels
// only (texelFetch): filtered reads cost far more on software renderers. A scene drawn smaller
// is read with filtering, which scales it up to the target in the same pass.
inline constexpr const char* kFullScreenVertex = R"(#version 330 core
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

inline constexpr const char* kEdgeFilterFragment = R"(#version 330 core
out vec4 fragColor;
uniform sampler2D uScene;
// Scene texels per target pixel: (1, 1) when the scene was drawn at the target's size, less when
// it was drawn smaller; then every sample reads between texels (linear) and the pass scales up.
uniform vec2 uStep;
uniform float uEdges; // 1: soften edges; 0: only scale up
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
vec3 At(vec2 q) { return texture(uScene, q / vec2(textureSize(uScene, 0))).rgb; }
void main() {
    vec3 c, n, s, e, w;
    if (uStep == vec2(1.0)) {
        ivec2 p = ivec2(gl_FragCoord.xy);
        ivec2 last = textureSize(uScene, 0) - 1;
        c = texelFetch(uScene, p, 0).rgb;
        n = texelFetch(uScene, min(p + ivec2(0, 1), last), 0).rgb;
        s = texelFetch(uScene, max(p - ivec2(0, 1), ivec2(0)), 0).rgb;
        e = texelFetch(uScene, min(p + ivec2(1, 0), last), 0).rgb;
        w = texelFetch(uScene, max(p - ivec2(1, 0), ivec2(0)), 0).rgb;
    } else {
        vec2 q = gl_FragCoord.xy * uStep; // in scene texels
        c = At(q);
        if (uEdges < 0.5) {
            fragColor = vec4(c, 1.0);
            return;
        }
        n = At(q + vec2(0.0, 1.0));
        s = At(q - vec2(0.0, 1.0));
        e = At(q + vec2(1.0, 0.0));
        w = At(q - vec2(1.0, 0.0));
    }
    float lc = Luma(c), ln = Luma(n), ls = Luma(s), le = Luma(e), lw = Luma(w);
    float lo = min(lc, min(min(ln, ls), min(le, lw)));
    float hi = max(lc, max(max(ln, ls), max(le, lw)));
    float range = hi - lo;
    // Across which axis the edge runs: the second difference is larger across it.
    bool horizontal = abs(ln + ls - 2.0 * lc) >= abs(le + lw - 2.0 * lc);
    vec3 a = horizontal ? n : e, b = horizontal ? s : w;
    float la = horizontal ? ln : le, lb = horizontal ? ls : lw;
    vec3 other = abs(la - lc) >= abs(lb - lc) ? a : b;
    float stand = clamp(abs((ln + ls + le + lw) * 0.25 - lc) / max(range, 1e-4), 0.0, 1.0);
    float amount = smoothstep(0.0, 1.0, stand);
    amount = amount * amount * 0.5 * step(max(0.05, hi * 0.1), range);
    fragColor = vec4(mix(c, other, amount), 1.0);
}
)";

} // namespace engine::gl
