/*
 * Builds the sky dome once and draws it with the effect's technique. The constructor fills an
 * index and a vertex buffer from buildIndices and buildVertices, which must agree on one
 * numbering: vertex 0 is the lower pole, and vertex 1 + 16 * d + j is column j of ring d. draw
 * binds these buffers and issues the whole dome once per effect pass.
 */
#include "render/Sky.h"

#include <cmath>
#include <vector>

namespace Render {

void Sky::buildVertices(float* v) {
    const float pi = 3.14159265358979f;
    v[0] = 0.0f; v[1] = -1.0f; v[2] = 0.0f; v[3] = 0.0f; v[4] = 0.0f;
    for (int d = 0; d <= 16; ++d) {
        // Rings climb in steps of 7.5 degrees: d = 0 gives -30, d = 4 the horizon and d = 16 the
        // zenith, where all 16 vertices practically meet.
        float a = float(d - 4) / 12.0f * pi / 2.0f;
        for (int j = 0; j < 16; ++j) {
            float b = float(j) / 16.0f * 2.0f * pi;
            float* out = v + 5 * (1 + 16 * d + j);
            out[0] = std::cos(a) * std::sin(b);
            out[1] = std::sin(a);
            out[2] = std::cos(a) * std::cos(b);
            out[3] = float(j) / 16.0f;
            out[4] = float(d) / 16.0f;
        }
    }
}

void Sky::buildIndices(uint16_t* out) {
    auto tri = [&](int a, int b, int c) {
        *out++ = uint16_t(a);
        *out++ = uint16_t(b);
        *out++ = uint16_t(c);
    };
    for (int d = 0; d < 16; ++d) {
        for (int j = 0; j < 16; ++j) {
            int o = 1 + 16 * d + j;
            if (j < 15) {
                tri(o, o + 16, o + 17);
                tri(o, o + 17, o + 1);
            } else {
                // The last column joins back to the first. For d = 0, o is 16, so o + 1 = 17
                // starts the next ring and o - 15 = 1 starts this one.
                tri(o, o + 16, o + 1);
                tri(o, o + 1, o - 15);
            }
        }
    }
    // A fan of 16 triangles closes the bottom around the pole. With the 16 * 16 * 2 = 512 above,
    // that makes 528.
    for (int j = 0; j < 15; ++j) tri(j + 1, j + 2, 0);
    tri(16, 1, 0);
}

Sky::Sky(gpu::Effect* effect_, gpu::Device* device_) : effect(effect_), device(device_) {
    // Without a device the pointers stay null, and draw then returns at once.
    if (!device) return;
    // Two bytes per index are enough, as the highest vertex number is 272.
    indexBuffer = device->createIndexBuffer(IndexCount * 2, 0, gpu::Format::Index16, gpu::Pool::Managed);
    if (indexBuffer) {
        if (void* data = indexBuffer->lock(0, 0, 0)) {
            buildIndices(static_cast<uint16_t*>(data));
            indexBuffer->unlock();
        }
    }
    vertexBuffer = device->createVertexBuffer(VertexCount * VertexSize, 0, 0, gpu::Pool::Managed);
    if (vertexBuffer) {
        if (void* data = vertexBuffer->lock(0, 0, 0)) {
            buildVertices(static_cast<float*>(data));
            vertexBuffer->unlock();
        }
    }
    const gpu::VertexElement elements[] = {
        {0, 0, gpu::DeclType::Float3, gpu::DeclUsage::Position, 0},
        {0, 12, gpu::DeclType::Float2, gpu::DeclUsage::TexCoord, 0},
    };
    declaration = device->createVertexDeclaration(elements, 2);
}

Sky::~Sky() {
    if (indexBuffer) indexBuffer->release();
    if (vertexBuffer) vertexBuffer->release();
    if (declaration) declaration->release();
}

void Sky::draw() {
    if (!effect || !device || !indexBuffer || !vertexBuffer || !declaration) return;
    device->setIndices(indexBuffer);
    device->setStreamSourceFreq(0, 1);
    device->setStreamSource(0, vertexBuffer, 0, VertexSize);
    device->setVertexDeclaration(declaration);
    // This check comes before begin, so a missing technique leaves no begin without its end.
    if (!effect->setTechnique("Sky")) return;
    uint32_t passes = effect->begin();
    for (uint32_t pass = 0; pass < passes; ++pass) {
        effect->beginPass(pass);
        device->drawIndexedPrimitive(gpu::PrimitiveType::TriangleList, 0, 0, VertexCount, 0, TriangleCount);
        effect->endPass();
    }
    effect->end();
}

} // namespace Render
