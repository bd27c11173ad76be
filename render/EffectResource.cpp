// The effect the engine compiles at start-up: GLSL 3.30 stages and the
// techniques built from them (layout in platform/gpu/Effect.h). Techniques
// are added here as the drawing code needs them.
#include "render/DXRenderEngine.h"
#include <string>
#include "render/EffectSource3D.h"

namespace Render {

static const char* const source = R"EFFECT(
@int maxHWInstances 150
@int maxConstantInstances 10
@sampler tex0 anisotropic 16

@common
struct Material {
    vec3 ambient;
    vec3 diffuse;
    vec3 specular;
    vec3 emissive;
    float power;
};
uniform mat4 matViewProj;
uniform mat4 matProj;
uniform vec3 camPos;
uniform vec3 sunPos;
uniform mat4 matWorld[4];
uniform vec3 objColor;
uniform mat3 textureMat;
uniform Material mat;
uniform sampler2D tex0;

const vec3 lightDirection = vec3(-0.40824829, 0.81649658, 0.40824829);  // normalise(-5, 10, 5)

vec3 litDiffuse(vec3 normal) {
    return max(0.0, dot(normal, lightDirection)) * vec3(0.75, 0.75, 0.7) + vec3(0.4) + mat.emissive;
}
// The lit diffuse colour of a texel: rgb times colour times light, the texel's alpha.
vec4 shade(vec4 texel, vec3 colour, vec3 normal) {
    return vec4(texel.rgb * colour * litDiffuse(normalize(normal)), texel.a);
}

@vertex DiffuseM1
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
out vec3 vNormal;
out vec2 vTex;
void main() {
    vec4 world = vec4(inPosition, 1.0) * matWorld[0];
    gl_Position = world * matViewProj;
    vNormal = normalize(inNormal * mat3(matWorld[0]));
    vTex = (vec3(inTexCoord0, 1.0) * textureMat).xy;
}

@fragment Diffuse
in vec3 vNormal;
in vec2 vTex;
void main() { FragColor = shade(texture(tex0, vTex), objColor, vNormal); }

@alpha Diffuse tex0
@technique RenderDiffuse_m1 DiffuseM1 Diffuse
)EFFECT";

// The base source followed by the 3D techniques (render/EffectSource3D.cpp).
const char* DXRenderEngine::effectSource() {
    static const std::string whole = std::string(source) + effectSource3D();
    return whole.c_str();
}

}  // namespace Render
