#pragma once
// A device without a GPU: every call is kept in order with its arguments, and
// buffers and textures keep their bytes, so tests can check what drawing code
// did. Effects made on it parse the effect source like the OpenGL backend, so
// technique names and "@int" constants behave the same.
//
// Call names and arguments (ints / floats / text / object):
//   beginScene, endScene, present
//   clear                   ints {flags, colour, stencil}, floats {z}
//   setRenderState          ints {state, value}
//   setSamplerState         ints {stage, state, value}
//   setTransform            ints {type}, floats {16}
//   setScissorRect          ints {left, top, right, bottom}
//   setTexture              ints {stage}, object texture
//   setFVF                  ints {fvf}
//   setVertexDeclaration    object declaration
//   setStreamSource         ints {stream, offset, stride}, object buffer
//   setStreamSourceFreq     ints {stream, frequency}
//   setIndices              object buffer
//   setRenderTarget         ints {index}, object surface
//   setDepthStencilSurface  object surface
//   drawPrimitive           ints {type, startVertex, primitiveCount}
//   drawIndexedPrimitive    ints {type, baseVertex, minIndex, vertexCount, startIndex, primitiveCount}
//   drawPrimitiveUP         ints {type, primitiveCount, stride}, floats: the vertices' bytes as floats
//                           (bytes in `bytes`)
//   drawIndexedPrimitiveUP  ints {type, minIndex, vertexCount, primitiveCount, indexFormat, stride}
//   createVertexBuffer      ints {bytes, usage, fvf, pool}, object buffer
//   createIndexBuffer       ints {bytes, usage, format, pool}, object buffer
//   createVertexDeclaration object declaration
//   createTexture           ints {width, height, levels, usage, format, pool}, object texture
//   lockVertexBuffer / lockIndexBuffer  ints {offset, size, flags}, object buffer
//   unlockVertexBuffer / unlockIndexBuffer  object buffer
//   uploadTexture           ints {level, size}, object texture
//   effect.setTechnique     text name, ints {1 found / 0 unknown}
//   effect.begin, effect.beginPass {pass}, effect.commitChanges, effect.endPass, effect.end
//   effect.setMatrix / setMatrixArray / setVector / setFloat / setFloatArray  text name, floats values
//   effect.setInt           text name, ints {value}
//   effect.setTexture       text name, object texture
#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include "platform/gpu/DeviceState.h"
#include "platform/gpu/Effect.h"

namespace gpu {

struct RecordedCall {
    const char* name = "";
    std::vector<int64_t> ints;
    std::vector<float> floats;
    std::vector<uint8_t> bytes;
    std::string text;
    const void* object = nullptr;
};

class RecordingVertexBuffer : public VertexBuffer {
public:
    RecordingVertexBuffer(class RecordingDevice* device, uint32_t bytes, uint32_t usage, uint32_t fvf, Pool pool);
    void* lock(uint32_t offset, uint32_t size, uint32_t flags) override;
    void unlock() override;
    std::vector<uint8_t> data;
    Pool pool;
    int locks = 0;
    uint32_t lastLockFlags = 0;
    bool locked = false;

private:
    RecordingDevice* device;
};

class RecordingIndexBuffer : public IndexBuffer {
public:
    RecordingIndexBuffer(class RecordingDevice* device, uint32_t bytes, uint32_t usage, Format format, Pool pool);
    void* lock(uint32_t offset, uint32_t size, uint32_t flags) override;
    void unlock() override;
    std::vector<uint8_t> data;
    Pool pool;
    int locks = 0;
    uint32_t lastLockFlags = 0;
    bool locked = false;

private:
    RecordingDevice* device;
};

class RecordingVertexDeclaration : public VertexDeclaration {
public:
    RecordingVertexDeclaration(const VertexElement* elements, size_t count) { list.assign(elements, elements + count); }
};

class RecordingSurface : public Surface {
public:
    RecordingSurface(uint32_t width, uint32_t height, Texture* texture, uint32_t level) {
        w = width; h = height; owner = texture; lvl = level;
    }
};

class RecordingTexture : public Texture {
public:
    RecordingTexture(class RecordingDevice* device, uint32_t width, uint32_t height, uint32_t levels,
                     uint32_t usage, Format format, Pool pool);
    ~RecordingTexture() override;
    bool upload(uint32_t level, const void* data, size_t size) override;
    void* lockLevel(uint32_t level, uint32_t* pitch) override;
    void unlockLevel(uint32_t level) override;
    Surface* surface(uint32_t level) override;
    std::vector<std::vector<uint8_t>> levelData;
    Pool pool;

private:
    RecordingDevice* device;
    std::vector<RecordingSurface*> surfaces;
};

class RecordingDevice : public DeviceState {
public:
    // A device whose back buffer has the given size.
    RecordingDevice(uint32_t width = 1000, uint32_t height = 950);
    ~RecordingDevice() override;

    std::vector<RecordedCall> calls;
    // While false nothing is kept (benchmarks); resources still work.
    bool recording = true;

    size_t count(const char* name) const;
    const RecordedCall* last(const char* name) const;
    std::vector<const RecordedCall*> all(const char* name) const;
    // The names of the calls in order.
    std::vector<std::string> names() const;
    void clearCalls() { calls.clear(); }
    RecordedCall& record(const char* name);

    VertexBuffer* createVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t fvf, Pool pool) override;
    IndexBuffer* createIndexBuffer(uint32_t bytes, uint32_t usage, Format format, Pool pool) override;
    VertexDeclaration* createVertexDeclaration(const VertexElement* elements, size_t count) override;
    Texture* createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                           Pool pool) override;
    Effect* createEffect(const char* source, std::vector<char>* errors) override;

    int32_t beginScene() override;
    int32_t endScene() override;
    int32_t present() override;
    int32_t clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) override;
    Surface* getBackBuffer() override { return &backBufferSurface; }
    Surface* getDepthStencilSurface() override { return &depthSurface; }
    int32_t setRenderTarget(uint32_t index, Surface* surface) override;
    int32_t setDepthStencilSurface(Surface* surface) override;
    Surface* getRenderTarget(uint32_t index) override { return index == 0 ? renderTarget : nullptr; }
    Surface* getCurrentDepthStencilSurface() override { return depthTarget; }
    std::vector<uint8_t> readPixels(uint32_t* width, uint32_t* height) override;

    void setRenderState(RenderState state, uint32_t value) override;
    void setSamplerState(uint32_t stage, SamplerState state, uint32_t value) override;
    void setTransform(TransformType type, const float matrix[16]) override;
    void setScissorRect(const Rect& rect) override;
    void setTexture(uint32_t stage, Texture* texture) override;
    void setFVF(uint32_t fvf) override;
    void setVertexDeclaration(VertexDeclaration* declaration) override;
    void setStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) override;
    void setStreamSourceFreq(uint32_t stream, uint32_t frequency) override;
    void setIndices(IndexBuffer* buffer) override;

    int32_t drawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;
    int32_t drawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                                 uint32_t startIndex, uint32_t primitiveCount) override;
    int32_t drawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                            uint32_t stride) override;
    int32_t drawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                   uint32_t primitiveCount, const void* indices, Format indexFormat,
                                   const void* vertices, uint32_t stride) override;

    uint32_t targetWidth() const override { return renderTarget->width(); }
    uint32_t targetHeight() const override { return renderTarget->height(); }

    bool inScene = false;

private:
    RecordingSurface backBufferSurface;
    RecordingSurface depthSurface;
    Surface* renderTarget;
    Surface* depthTarget;
};

}  // namespace gpu
