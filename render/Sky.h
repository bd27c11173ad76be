#pragma once
// The sky dome: a unit sphere around the camera, from 30 degrees below the
// horizon to the zenith, shaded by the effect's "Sky" technique.
#include <cstdint>
#include "platform/gpu/Device.h"
#include "platform/gpu/Effect.h"

namespace Render {

class Sky {
public:
    enum : uint32_t {
        VertexCount = 273,    // the pole below and 17 rings of 16
        IndexCount = 1584,
        TriangleCount = 528,
        VertexSize = 20,      // position float3, texture coordinates float2
    };

    gpu::Effect* effect;
    gpu::Device* device;
    gpu::IndexBuffer* indexBuffer = nullptr;
    gpu::VertexBuffer* vertexBuffer = nullptr;
    gpu::VertexDeclaration* declaration = nullptr;

    // Creates and fills the buffers and the declaration.
    Sky(gpu::Effect* effect, gpu::Device* device);
    ~Sky();
    Sky(const Sky&) = delete;
    Sky& operator=(const Sky&) = delete;

    // Draws the dome with the "Sky" technique; nothing without an effect.
    void draw();

    // The dome's vertices (x, y, z, u, v each) and triangle-list indices.
    static void buildVertices(float* vertices);
    static void buildIndices(uint16_t* indices);
};

} // namespace Render
