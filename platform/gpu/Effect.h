#pragma once
// An effect: named techniques (one GLSL program each, one pass) sharing one set
// of named parameters. Parameters keep their values across technique changes
// and are sent to the program at beginPass and commitChanges.
//
// Source text (see EffectSource.h): GLSL 3.30 split into sections
//   @common                 code put in front of every vertex and fragment stage
//   @vertex <name>          a vertex stage
//   @fragment <name>        a fragment stage
//   @technique <name> <vertex> <fragment>
//   @int <name> <value>     an integer constant the program reads (getInt)
//   @sampler <name> <filter> <maxAnisotropy>
//                           the sampler state of a texture parameter: filter
//                           point, linear (trilinear) or anisotropic, the
//                           anisotropy capped by the device's limit; without
//                           one a texture is sampled trilinear
//   @alpha <fragment> [<texture> ...]
//                           the stage's alpha is 1 or the alpha of one of the
//                           textures: while the alpha test cannot fail for
//                           the bound textures it is left out of the program
// Stages write gl_Position as Direct3D would (depth 0..1) and the fragment
// colour to "FragColor"; the device maps depth, flips render targets and applies
// the alpha test around them. Matrices arrive as sent (row-major, row vectors):
// write "position * matViewProj" as in HLSL's mul(position, matViewProj).
// Parameter names may address a struct member ("mat.ambient") or one array
// element ("matWorld[2]").
#include <cstdint>
#include "platform/gpu/Device.h"

namespace gpu {

class Effect : public Resource {
public:
    // Selects a technique by name. An unknown name returns false and keeps the
    // technique selected before.
    virtual bool setTechnique(const char* name) = 0;
    virtual const char* currentTechnique() const = 0;
    virtual bool hasTechnique(const char* name) const = 0;

    // Begins the current technique; returns the number of passes (1, or 0
    // without a technique).
    virtual uint32_t begin() = 0;
    virtual void beginPass(uint32_t pass) = 0;
    // Sends parameters changed since beginPass.
    virtual void commitChanges() = 0;
    virtual void endPass() = 0;
    virtual void end() = 0;

    // float4x4 (16 floats); a float3x3 parameter takes the upper-left 3 x 3.
    virtual void setMatrix(const char* name, const float matrix[16]) = 0;
    virtual void setMatrixArray(const char* name, const float* matrices, uint32_t count) = 0;
    // float4/float3/float2 (as many components as the parameter has).
    virtual void setVector(const char* name, const float vector[4]) = 0;
    virtual void setFloat(const char* name, float value) = 0;
    virtual void setFloatArray(const char* name, const float* values, uint32_t count) = 0;
    virtual void setInt(const char* name, int32_t value) = 0;
    virtual void setTexture(const char* name, Texture* texture) = 0;
    // An "@int" constant or a value set with setInt; false when unknown.
    virtual bool getInt(const char* name, int32_t* value) const = 0;
};

}  // namespace gpu
