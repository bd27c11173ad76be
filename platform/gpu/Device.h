#pragma once
// The drawing device: Direct3D-9-sized calls over one of two backends, OpenGL
// 3.3 core (GLDevice) or a recorder without a GPU (RecordingDevice).
//
// Conventions every caller relies on:
//  - Matrices are 16 floats, row-vector and row-major as Matrix4x4 keeps them
//    (translation in elements 12..14). Projections map depth to 0..1.
//  - Screen and texture coordinates have their origin at the top left.
//  - Front faces are clockwise on screen; the default cull mode culls
//    counter-clockwise faces.
//  - Colours in vertices and states are packed 0xAARRGGBB.
//  - Objects are released with release() (or delete); a device outlives them.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "platform/gpu/GpuTypes.h"

namespace gpu {

class Effect;
class Sprite;

class Resource {
public:
    virtual ~Resource() {}
    void release() { delete this; }
};

class VertexBuffer : public Resource {
public:
    // Pointer to [offset, offset + size) of the buffer (size 0 = to the end);
    // LockDiscard gives a fresh buffer. Null when the range is outside.
    virtual void* lock(uint32_t offset, uint32_t size, uint32_t flags) = 0;
    virtual void unlock() = 0;
    uint32_t size() const { return bytes; }
    uint32_t usage() const { return usageFlags; }
    uint32_t fvf() const { return fvfCode; }

protected:
    uint32_t bytes = 0;
    uint32_t usageFlags = 0;
    uint32_t fvfCode = 0;
};

class IndexBuffer : public Resource {
public:
    virtual void* lock(uint32_t offset, uint32_t size, uint32_t flags) = 0;
    virtual void unlock() = 0;
    uint32_t size() const { return bytes; }
    Format format() const { return indexFormat; }  // Index16 or Index32
    uint32_t usage() const { return usageFlags; }

protected:
    uint32_t bytes = 0;
    uint32_t usageFlags = 0;
    Format indexFormat = Format::Index16;
};

class VertexDeclaration : public Resource {
public:
    const std::vector<VertexElement>& elements() const { return list; }

protected:
    std::vector<VertexElement> list;
};

class Texture;

// One level of a texture, the back buffer or the depth buffer.
class Surface : public Resource {
public:
    uint32_t width() const { return w; }
    uint32_t height() const { return h; }
    Texture* texture() const { return owner; }  // null for the back and depth buffers
    uint32_t level() const { return lvl; }

protected:
    uint32_t w = 0, h = 0, lvl = 0;
    Texture* owner = nullptr;
};

class Texture : public Resource {
public:
    uint32_t width() const { return w; }
    uint32_t height() const { return h; }
    uint32_t levelCount() const { return levels; }
    Format format() const { return fmt; }
    uint32_t usage() const { return usageFlags; }
    uint32_t levelWidth(uint32_t level) const { return (w >> level) ? (w >> level) : 1; }
    uint32_t levelHeight(uint32_t level) const { return (h >> level) ? (h >> level) : 1; }
    // Bytes of one level: 4 per pixel, or whole 4x4 blocks of 8 (DXT1) or 16 bytes.
    uint32_t levelBytes(uint32_t level) const;
    // Bytes of one row of pixels (of blocks for DXT formats).
    uint32_t levelPitch(uint32_t level) const;

    // Fills a whole level with pixel rows from the top, in the texture's own
    // format (A8R8G8B8: bytes B G R A; A8B8G8R8: bytes R G B A; DXT: blocks).
    // Returns false when the level does not exist or the data is too short.
    virtual bool upload(uint32_t level, const void* data, size_t size) = 0;
    // Write access to a level's pixels (rows of levelPitch bytes); unlockLevel sends them.
    virtual void* lockLevel(uint32_t level, uint32_t* pitch) = 0;
    virtual void unlockLevel(uint32_t level) = 0;
    // Level i of a render-target texture; the texture keeps ownership.
    virtual Surface* surface(uint32_t level) = 0;

protected:
    uint32_t w = 0, h = 0, levels = 1, usageFlags = 0;
    Format fmt = Format::A8R8G8B8;
};

class Device : public Resource {
public:
    // --- Resources ---
    virtual VertexBuffer* createVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t fvf, Pool pool) = 0;
    virtual IndexBuffer* createIndexBuffer(uint32_t bytes, uint32_t usage, Format format, Pool pool) = 0;
    virtual VertexDeclaration* createVertexDeclaration(const VertexElement* elements, size_t count) = 0;
    // levels 0 = a full chain down to 1 x 1. Null for an unsupported format or size 0.
    virtual Texture* createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                   Format format, Pool pool) = 0;
    // Compiles an effect from its source text (see Effect.h). Null on failure,
    // with the compiler's messages in errors.
    virtual Effect* createEffect(const char* source, std::vector<char>* errors) = 0;
    // A sprite batch drawing through this device.
    Sprite* createSprite();

    // --- Frame ---
    virtual int32_t beginScene() = 0;
    virtual int32_t endScene() = 0;
    // Shows the back buffer.
    virtual int32_t present() = 0;
    // Clears the whole render target (or the scissor rectangle while the test is on).
    virtual int32_t clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) = 0;

    virtual Surface* getBackBuffer() = 0;        // the device keeps ownership
    virtual Surface* getDepthStencilSurface() = 0;
    virtual int32_t setRenderTarget(uint32_t index, Surface* surface) = 0;
    virtual int32_t setDepthStencilSurface(Surface* surface) = 0;  // null = none
    virtual Surface* getRenderTarget(uint32_t index) = 0;
    virtual Surface* getCurrentDepthStencilSurface() = 0;

    // Reads the back buffer (or the current render target) as rows of
    // R G B A bytes from the top. Empty on the recording backend.
    virtual std::vector<uint8_t> readPixels(uint32_t* width, uint32_t* height) = 0;

    // --- State ---
    virtual void setRenderState(RenderState state, uint32_t value) = 0;
    virtual uint32_t getRenderState(RenderState state) const = 0;
    virtual void setSamplerState(uint32_t stage, SamplerState state, uint32_t value) = 0;
    virtual void setTransform(TransformType type, const float matrix[16]) = 0;
    virtual void getTransform(TransformType type, float matrix[16]) const = 0;
    virtual void setScissorRect(const Rect& rect) = 0;
    virtual void setTexture(uint32_t stage, Texture* texture) = 0;

    // --- Vertex input ---
    virtual void setFVF(uint32_t fvf) = 0;
    virtual void setVertexDeclaration(VertexDeclaration* declaration) = 0;
    virtual void setStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) = 0;
    virtual void setStreamSourceFreq(uint32_t stream, uint32_t frequency) = 0;
    virtual void setIndices(IndexBuffer* buffer) = 0;

    // --- Draws ---
    virtual int32_t drawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) = 0;
    virtual int32_t drawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                                         uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount) = 0;
    // Vertices from memory; the stream-0 binding is cleared afterwards as Direct3D does.
    virtual int32_t drawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                    uint32_t stride) = 0;
    virtual int32_t drawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                           uint32_t primitiveCount, const void* indices, Format indexFormat,
                                           const void* vertices, uint32_t stride) = 0;

    // --- Queries ---
    virtual const DeviceCaps& caps() const = 0;
    virtual const PresentParameters& presentParameters() const = 0;
    // Size of the current render target.
    virtual uint32_t targetWidth() const = 0;
    virtual uint32_t targetHeight() const = 0;
};

}  // namespace gpu
