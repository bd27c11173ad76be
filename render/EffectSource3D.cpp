/*
 * Supplies shader text as one raw string: mesh techniques that blend or instance their matrices,
 * scrolling and split-flap displays, terrain and sky. The at-sign lines cut it into samplers,
 * shared declarations, vertex and fragment stages, alpha entries and techniques, and each
 * technique line pairs one vertex stage with one fragment stage. Vectors are rows multiplied from
 * the left, so a matrix swapped to the other side would be transposed. A vertex stage must write
 * every input its fragment stage reads; both displays share the Scroll vertex stage for this
 * reason. Four-matrix instances index uniform arrays, whereas the other instanced stages take
 * matrix rows from vertex attributes.
 */
#include "render/EffectSource3D.h"

namespace Render {

// Sections as described in platform/gpu/Effect.h. The base source declares
// matViewProj, matProj, camPos, sunPos, matWorld[4], objColor, textureMat,
// mat, tex0, lightDirection and litDiffuse, the vertex stage DiffuseM1, the
// fragment stage Diffuse and the technique RenderDiffuse_m1.
static const char* const source = R"EFFECT(
@sampler tex1 linear 1
@sampler tex2 anisotropic 16
@sampler terrain_tex0 linear 16
@sampler terrain_tex1 linear 16
@sampler terrain_tex2 anisotropic 16
@common
uniform mat4 matWorld0[10];
uniform mat4 matWorld1[10];
uniform mat4 matWorld2[10];
uniform mat4 matWorld3[10];
uniform mat3 textureMat2;
uniform sampler2D tex1;
uniform sampler2D tex2;
uniform float splitflapanim;
uniform float splitflapanimtop;
uniform float splitflapanimmid;
uniform float splitflapanimbottom;
uniform float splitflapanimheight;
uniform sampler2D terrain_tex0;
uniform sampler2D terrain_tex1;
uniform sampler2D terrain_tex2;
uniform vec3 terrainEditorPosition;
uniform float terrainEditorSize;

// The row vector p times the matrix whose rows are r0..r3 (per-instance data).
vec4 rowTransform(vec4 p, vec4 r0, vec4 r1, vec4 r2, vec4 r3) {
    return p.x * r0 + p.y * r1 + p.z * r2 + p.w * r3;
}
vec3 rowTransformNormal(vec3 n, vec4 r0, vec4 r1, vec4 r2) {
    return n.x * r0.xyz + n.y * r1.xyz + n.z * r2.xyz;
}
vec2 transformTex(vec2 uv, mat3 m) {
    return (vec3(uv, 1.0) * m).xy;
}
// The ground: the textures blended by the corners' weights (normalised when
// longer than 1) and lit; a texture not used reads nothing (constant flags).
vec4 terrainColour(vec3 weights, vec2 uv, float diffuse, bool use0, bool use1, bool use2) {
    vec3 w = weights;
    if (length(w) > 1.0) w = normalize(w);
    vec3 colour = vec3(0.0);
    if (use0) colour += w.x * texture(terrain_tex0, uv).rgb;
    if (use1) colour += w.y * texture(terrain_tex1, uv).rgb;
    if (use2) colour += w.z * texture(terrain_tex2, uv).rgb;
    return vec4(colour * diffuse, 1.0);
}
// p times the blend of two matrices: b by w, a by 1 - w; normals by their upper 3 x 3.
vec4 blendTwo(vec4 p, mat4 a, mat4 b, float w) { return (p * b) * w + (p * a) * (1.0 - w); }
vec3 blendTwoNormal(vec3 n, mat4 a, mat4 b, float w) { return (n * mat3(b)) * w + (n * mat3(a)) * (1.0 - w); }

@vertex DiffuseW1M2
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
in float inBlendWeight0;
out vec3 vNormal;
out vec2 vTex;
void main() {
    gl_Position = blendTwo(vec4(inPosition, 1.0), matWorld[0], matWorld[1], inBlendWeight0) * matViewProj;
    vNormal = blendTwoNormal(inNormal, matWorld[0], matWorld[1], inBlendWeight0);
    vTex = transformTex(inTexCoord0, textureMat);
}

@vertex DiffuseW3M2
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
in float inBlendWeight0;
in float inBlendWeight2;
out vec3 vNormal;
out vec2 vTex;
void main() {
    float w = inBlendWeight0 + inBlendWeight2;
    gl_Position = blendTwo(vec4(inPosition, 1.0), matWorld[0], matWorld[1], w) * matViewProj;
    vNormal = blendTwoNormal(inNormal, matWorld[0], matWorld[1], w);
    vTex = transformTex(inTexCoord0, textureMat);
}

@vertex DiffuseM4
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
in float inBlendWeight0;
in float inBlendWeight1;
in float inBlendWeight2;
out vec3 vNormal;
out vec2 vTex;
void main() {
    float w0 = inBlendWeight0, w1 = inBlendWeight1, w2 = inBlendWeight2, rest = 1.0 - w0 - w1 - w2;
    vec4 p = vec4(inPosition, 1.0);
    vec4 world = (p * matWorld[1]) * w0 + (p * matWorld[2]) * w1 + (p * matWorld[3]) * w2 + (p * matWorld[0]) * rest;
    gl_Position = world * matViewProj;
    vNormal = (inNormal * mat3(matWorld[1])) * w0 + (inNormal * mat3(matWorld[2])) * w1 +
              (inNormal * mat3(matWorld[3])) * w2 + (inNormal * mat3(matWorld[0])) * rest;
    vTex = transformTex(inTexCoord0, textureMat);
}

@vertex DiffuseIM1
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
in vec4 inColor1;
in vec4 inTexCoord4;
in vec4 inTexCoord5;
in vec4 inTexCoord6;
in vec4 inTexCoord7;
out vec3 vNormal;
out vec2 vTex;
out vec3 vColor;
void main() {
    vec4 world = rowTransform(vec4(inPosition, 1.0), inTexCoord4, inTexCoord5, inTexCoord6, inTexCoord7);
    gl_Position = world * matViewProj;
    vNormal = rowTransformNormal(inNormal, inTexCoord4, inTexCoord5, inTexCoord6);
    vTex = inTexCoord0;
    vColor = inColor1.rgb;
}

@vertex DiffuseIW1M2
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
in float inBlendWeight0;
in vec4 inColor1;
in vec4 inTexCoord4;
in vec4 inTexCoord5;
in vec4 inTexCoord6;
in vec4 inTexCoord7;
in vec4 inTexCoord8;
in vec4 inTexCoord9;
in vec4 inTexCoord10;
in vec4 inTexCoord11;
out vec3 vNormal;
out vec2 vTex;
out vec3 vColor;
void main() {
    float w = inBlendWeight0;
    vec4 p = vec4(inPosition, 1.0);
    vec4 world = rowTransform(p, inTexCoord8, inTexCoord9, inTexCoord10, inTexCoord11) * w +
                 rowTransform(p, inTexCoord4, inTexCoord5, inTexCoord6, inTexCoord7) * (1.0 - w);
    gl_Position = world * matViewProj;
    vNormal = rowTransformNormal(inNormal, inTexCoord8, inTexCoord9, inTexCoord10) * w +
              rowTransformNormal(inNormal, inTexCoord4, inTexCoord5, inTexCoord6) * (1.0 - w);
    vTex = inTexCoord0;
    vColor = inColor1.rgb;
}

@vertex DiffuseIW3M2
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
in float inBlendWeight0;
in float inBlendWeight2;
in vec4 inColor1;
in vec4 inTexCoord4;
in vec4 inTexCoord5;
in vec4 inTexCoord6;
in vec4 inTexCoord7;
in vec4 inTexCoord8;
in vec4 inTexCoord9;
in vec4 inTexCoord10;
in vec4 inTexCoord11;
out vec3 vNormal;
out vec2 vTex;
out vec3 vColor;
void main() {
    float w = inBlendWeight0 + inBlendWeight2;
    vec4 p = vec4(inPosition, 1.0);
    vec4 world = rowTransform(p, inTexCoord8, inTexCoord9, inTexCoord10, inTexCoord11) * w +
                 rowTransform(p, inTexCoord4, inTexCoord5, inTexCoord6, inTexCoord7) * (1.0 - w);
    gl_Position = world * matViewProj;
    vNormal = rowTransformNormal(inNormal, inTexCoord8, inTexCoord9, inTexCoord10) * w +
              rowTransformNormal(inNormal, inTexCoord4, inTexCoord5, inTexCoord6) * (1.0 - w);
    vTex = inTexCoord0;
    vColor = inColor1.rgb;
}

@vertex DiffuseIM4
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
in float inBlendWeight0;
in float inBlendWeight1;
in float inBlendWeight2;
in vec4 inColor1;
in float inTexCoord3;
out vec3 vNormal;
out vec2 vTex;
out vec3 vColor;
void main() {
    int id = int(inTexCoord3 + 0.5);
    float w0 = inBlendWeight0, w1 = inBlendWeight1, w2 = inBlendWeight2, rest = 1.0 - w0 - w1 - w2;
    vec4 p = vec4(inPosition, 1.0);
    vec4 world = (p * matWorld1[id]) * w0 + (p * matWorld2[id]) * w1 + (p * matWorld3[id]) * w2 +
                 (p * matWorld0[id]) * rest;
    gl_Position = world * matViewProj;
    vNormal = (inNormal * mat3(matWorld1[id])) * w0 + (inNormal * mat3(matWorld2[id])) * w1 +
              (inNormal * mat3(matWorld3[id])) * w2 + (inNormal * mat3(matWorld0[id])) * rest;
    vTex = inTexCoord0;
    vColor = inColor1.rgb;
}

@fragment DiffuseI
in vec3 vNormal;
in vec2 vTex;
in vec3 vColor;
void main() { FragColor = shade(texture(tex0, vTex), vColor, vNormal); }

@vertex Scroll
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
out vec3 vNormal;
out vec2 vTex;
out vec2 vTex2;
out vec2 vRaw;
void main() {
    vec4 world = vec4(inPosition, 1.0) * matWorld[0];
    gl_Position = world * matViewProj;
    vNormal = inNormal * mat3(matWorld[0]);
    vTex = transformTex(inTexCoord0, textureMat);
    vTex2 = transformTex(inTexCoord0, textureMat2);
    vRaw = inTexCoord0;
}

@fragment Scroll
in vec3 vNormal;
in vec2 vTex;
in vec2 vTex2;
in vec2 vRaw;
void main() {
    vec4 texel = texture(tex0, vTex);
    vec4 overlay = texture(tex2, vTex2);
    if (overlay.a > 0.5) texel = overlay;
    FragColor = shade(texel, objColor, vNormal);
}

@fragment Splitflap
in vec3 vNormal;
in vec2 vTex;
in vec2 vTex2;
in vec2 vRaw;
void main() {
    vec2 t = vTex;
    float y = vRaw.y;
    float h = splitflapanimheight;
    if (splitflapanim < 0.5) {
        if (y < splitflapanim) t.y += h;  // the upper half already shows the next cell
        else if (y < 0.5) t.y = splitflapanimtop + (y - splitflapanim) / (0.5 - splitflapanim) * h / 2.0;
    } else {
        if (y < 0.5) t.y += h;
        else if (y < splitflapanim) t.y = splitflapanimmid + h + (y - 0.5) / (splitflapanim - 0.5) * h / 2.0;
    }
    FragColor = shade(texture(tex0, t), objColor, vNormal);
}

@vertex Terrain
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
in vec2 inTexCoord1;
out float vDiffuse;
out vec2 vTex;
out vec3 vWeights;
void main() {
    gl_Position = vec4(inPosition, 1.0) * matViewProj;
    vDiffuse = 0.75 * max(dot(lightDirection, inNormal), 0.0) + 0.4;
    vTex = inTexCoord0 / 4.0;
    int index = int(inTexCoord1.x + 0.5);
    vWeights = vec3(index == 0 ? 1.0 : 0.0, index == 1 ? 1.0 : 0.0, index == 2 ? 1.0 : 0.0);
}

@fragment Terrain
in float vDiffuse;
in vec2 vTex;
in vec3 vWeights;
void main() { FragColor = terrainColour(vWeights, vTex, vDiffuse, true, true, true); }

// Triangles whose corners use only some of the ground textures: the weights of
// the others are 0 across them, so leaving their reads out gives the same colour.
@fragment TerrainG1
in float vDiffuse;
in vec2 vTex;
in vec3 vWeights;
void main() { FragColor = terrainColour(vWeights, vTex, vDiffuse, true, false, false); }

@fragment TerrainG2
in float vDiffuse;
in vec2 vTex;
in vec3 vWeights;
void main() { FragColor = terrainColour(vWeights, vTex, vDiffuse, false, true, false); }

@fragment TerrainG3
in float vDiffuse;
in vec2 vTex;
in vec3 vWeights;
void main() { FragColor = terrainColour(vWeights, vTex, vDiffuse, true, true, false); }

@fragment TerrainG4
in float vDiffuse;
in vec2 vTex;
in vec3 vWeights;
void main() { FragColor = terrainColour(vWeights, vTex, vDiffuse, false, false, true); }

@fragment TerrainG5
in float vDiffuse;
in vec2 vTex;
in vec3 vWeights;
void main() { FragColor = terrainColour(vWeights, vTex, vDiffuse, true, false, true); }

@fragment TerrainG6
in float vDiffuse;
in vec2 vTex;
in vec3 vWeights;
void main() { FragColor = terrainColour(vWeights, vTex, vDiffuse, false, true, true); }

@vertex Sky
in vec3 inPosition;
in vec2 inTexCoord0;
out vec2 vTex;
out vec3 vPosition;
void main() {
    // At the far plane: drawn after the opaque geometry, it fills only what they left.
    gl_Position = (vec4(inPosition + camPos, 1.0) * matViewProj).xyww;
    vTex = inTexCoord0;
    vPosition = inPosition;
}

@fragment Sky
in vec2 vTex;
in vec3 vPosition;
void main() {
    const vec3 skyColour = vec3(0.40, 0.60, 0.90);
    const vec3 groundColour = vec3(0.00, 0.20, 0.50);
    const vec3 sunColour = vec3(0.95, 0.95, 1.00);
    vec3 sun = normalize(vec3(-1.0, 1.5, 1.0));
    float height = max(0.2, min(0.2, sun.y) / 0.2);
    float redness = max(0.2, min(0.2, abs(sun.y)) / 0.2);
    vec3 sky = skyColour * height * vec3(redness, redness, 1.0);
    vec3 ground = groundColour * height * vec3(redness, redness, 1.0);
    float v = vTex.y;
    vec3 base = ground * max(0.0, 1.0 - v) + sky * v;
    float d = distance(vPosition, sun);
    float spot = max(0.0, 1.0 - 8.0 * d);
    float full = max(0.0, 1.0 - 0.5 * d);
    FragColor = vec4((1.0 - full - spot) * base + (full + spot) * sunColour, 1.0);
}

@alpha DiffuseI tex0
@alpha Scroll tex0 tex2
@alpha Splitflap tex0
@alpha Terrain
@alpha TerrainG1
@alpha TerrainG2
@alpha TerrainG3
@alpha TerrainG4
@alpha TerrainG5
@alpha TerrainG6
@alpha Sky
@technique RenderDiffuse_w1_m2 DiffuseW1M2 Diffuse
@technique RenderDiffuse_w3_m2 DiffuseW3M2 Diffuse
@technique RenderDiffuse_m4 DiffuseM4 Diffuse
@technique RenderDiffuseI_m1 DiffuseIM1 DiffuseI
@technique RenderDiffuseI_w1_m2 DiffuseIW1M2 DiffuseI
@technique RenderDiffuseI_w3_m2 DiffuseIW3M2 DiffuseI
@technique RenderDiffuseI_m4 DiffuseIM4 DiffuseI
@technique RenderDiffuseScroll Scroll Scroll
@technique RenderDiffuseSplitflap Scroll Splitflap
@technique RenderTerrainDiffuse Terrain Terrain
@technique RenderTerrainDiffuse_g1 Terrain TerrainG1
@technique RenderTerrainDiffuse_g2 Terrain TerrainG2
@technique RenderTerrainDiffuse_g3 Terrain TerrainG3
@technique RenderTerrainDiffuse_g4 Terrain TerrainG4
@technique RenderTerrainDiffuse_g5 Terrain TerrainG5
@technique RenderTerrainDiffuse_g6 Terrain TerrainG6
@technique Sky Sky Sky
)EFFECT";

// The pointer refers to static storage, so it stays valid for the whole run and must not be freed.
// When editing the text, keep the instance index within 0 to 9, since the matWorld0 to matWorld3
// arrays hold ten entries; adding 0.5 before truncation turns 2.99 into 3. With four matrices,
// matWorld[0] gets what the weights leave over: 0.5, 0.25 and 0.125 leave 0.125. The terrain
// suffix is a bit mask of textures read, 1, 2 and 4, so g5 reads the first and third. The sky's
// xyww swizzle makes depth 1 after the division by w.
const char* effectSource3D() { return source; }

} // namespace Render
