// GLSL sources of the built-in shaders (see engine/render/Shader.h for what each one does).
// Uniforms named like material properties ("_Color", "_CamoRedTint", ...) are bound from the
// material by name.
#pragma once

namespace engine::gl {

inline constexpr const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec4 uUvRect;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorldPos = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = uUvRect.xy + aUv * uUvRect.zw;
    vColor = aColor;
    gl_Position = uViewProj * world;
}
)";

// Lit surfaces: Standard, or Camouflage when CAMO is defined.
inline constexpr const char* kLitFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform vec3 uEye;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec4 uTint;
uniform vec4 _SpecColor;
uniform float _Glossiness;
#ifdef CAMO
uniform sampler2D _CamoPatternMap;
uniform vec4 _CamoBlackTint;
uniform vec4 _CamoRedTint;
uniform vec4 _CamoGreenTint;
uniform vec4 _CamoBlueTint;
#else
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _EmissionColor;
#endif
void main() {
#ifdef CAMO
    vec3 m = texture(_CamoPatternMap, vUv).rgb;
    float black = max(0.0, 1.0 - m.r - m.g - m.b);
    float sum = max(black + m.r + m.g + m.b, 1e-4);
    vec4 albedo = (_CamoBlackTint * black + _CamoRedTint * m.r + _CamoGreenTint * m.g + _CamoBlueTint * m.b) / sum;
    vec3 emission = vec3(0.0);
#else
    vec4 albedo = _Color * texture(_MainTex, vUv);
    vec3 emission = _EmissionColor.rgb;
#endif
    albedo *= uTint;
    vec3 n = normalize(vNormal);
    vec3 l = -uLightDir;
    float diffuse = max(dot(n, l), 0.0);
    vec3 v = normalize(uEye - vWorldPos);
    vec3 h = normalize(l + v);
    float shininess = exp2(10.0 * clamp(_Glossiness, 0.0, 1.0) + 1.0);
    float specular = diffuse > 0.0 ? pow(max(dot(n, h), 0.0), shininess) * (shininess + 8.0) / 25.0 : 0.0;
    vec3 lit = albedo.rgb * (uAmbient + uLightColor * diffuse) + _SpecColor.rgb * uLightColor * specular + emission;
    fragColor = vec4(lit, albedo.a);
}
)";

// Unlit, Sprite and Particles: colour x texture x vertex colour.
inline constexpr const char* kUnlitFragment = R"(#version 330 core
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

// The sky gradient, drawn as one triangle over the whole view.
inline constexpr const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
void main() {
    vec4 nearP = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 farP = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(farP.xyz / farP.w - nearP.xyz / nearP.w);
    float t = dir.y;
    vec3 c = t >= 0.0 ? mix(uHorizon, uTop, pow(t, 0.6)) : mix(uHorizon, uBottom, pow(-t, 0.4));
    fragColor = vec4(c, 1.0);
}
)";

} // namespace engine::gl
