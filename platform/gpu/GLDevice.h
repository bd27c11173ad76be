#pragma once
// The OpenGL 3.3 core backend of the device.
#include <map>
#include <string>
#include <vector>
#include "platform/gpu/DeviceState.h"
#include "platform/gpu/GLFunctions.h"

struct SDL_Window;

namespace gpu {

class GLDevice;
class GLEffect;

// A linked program and where its inputs and device uniforms are.
struct GLProgram {
    GLuint id = 0;
    GLint attributes[int(DeclUsage::Color) + 1][16];
    GLint alphaFunc = -1, alphaRef = -1, flipY = -1;
    // Fixed-function program only.
    GLint world = -1, view = -1, projection = -1, pretransformed = -1, targetSize = -1, useTexture = -1,
          sampler = -1;
    void locate();
};

// Compiles vertex and fragment stage sources (without the version line) into
// a program, wrapping the stages so that depth, render-target flips and the
// alpha test follow the device. False with the compiler's log on failure.
// Without alphaTest the fragment stage never discards (for draws whose alpha
// is known to pass), which lets the rasteriser test depth before shading.
bool buildProgram(const std::string& vertex, const std::string& fragment, GLProgram* out, std::string* log,
                  bool alphaTest = true);

class GLVertexBuffer : public VertexBuffer {
public:
    GLVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t fvf);
    ~GLVertexBuffer() override;
    void* lock(uint32_t offset, uint32_t size, uint32_t flags) override;
    void unlock() override;
    GLuint id = 0;

private:
    std::vector<uint8_t> shadow;
    uint32_t lockOffset = 0, lockSize = 0, lockFlags = 0;
    bool locked = false;
};

class GLIndexBuffer : public IndexBuffer {
public:
    GLIndexBuffer(uint32_t bytes, uint32_t usage, Format format);
    ~GLIndexBuffer() override;
    void* lock(uint32_t offset, uint32_t size, uint32_t flags) override;
    void unlock() override;
    GLuint id = 0;

private:
    std::vector<uint8_t> shadow;
    uint32_t lockOffset = 0, lockSize = 0, lockFlags = 0;
    bool locked = false;
};

class GLVertexDeclaration : public VertexDeclaration {
public:
    GLVertexDeclaration(const VertexElement* elements, size_t count) { list.assign(elements, elements + count); }
};

class GLTexture;

class GLSurface : public Surface {
public:
    GLSurface(uint32_t width, uint32_t height, Texture* texture, uint32_t level, bool depth)
        : isDepth(depth) {
        w = width; h = height; owner = texture; lvl = level;
    }
    ~GLSurface() override;
    bool isDepth;
    GLuint framebuffer = 0;    // colour targets of textures: their framebuffer
    GLuint depthBuffer = 0;    // depth renderbuffer attached while the back buffer's depth is asked for
};

class GLTexture : public Texture {
public:
    GLTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format);
    ~GLTexture() override;
    bool upload(uint32_t level, const void* data, size_t size) override;
    void* lockLevel(uint32_t level, uint32_t* pitch) override;
    void unlockLevel(uint32_t level) override;
    Surface* surface(uint32_t level) override;
    GLuint id = 0;
    // The lowest alpha of any pixel of any level (255 for X8R8G8B8); 0 until
    // every level was uploaded, and for render targets.
    uint8_t minAlpha() const { return lowestAlpha; }

private:
    std::vector<uint8_t> levelMinAlpha;
    uint8_t lowestAlpha = 0;
    std::vector<uint8_t> lockBuffer;
    std::vector<GLSurface*> surfaces;
};

class GLDevice : public DeviceState {
public:
    // Takes a context already current on the window.
    GLDevice(SDL_Window* window, void* context, const PresentParameters& parameters, const DeviceCaps& caps);
    ~GLDevice() override;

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

    void setRenderState(RenderState state, uint32_t value) override { storeRenderState(state, value); }
    void setSamplerState(uint32_t stage, SamplerState state, uint32_t value) override;
    void setTransform(TransformType type, const float matrix[16]) override { storeTransform(type, matrix); }
    void setScissorRect(const Rect& rect) override { scissor = rect; }
    void setTexture(uint32_t stage, Texture* texture) override;
    void setFVF(uint32_t fvf) override;
    void setVertexDeclaration(VertexDeclaration* d) override;
    void setStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) override;
    void setStreamSourceFreq(uint32_t stream, uint32_t frequency) override;
    void setIndices(IndexBuffer* buffer) override { indices = buffer; }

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

    // Set by an effect between beginPass and endPass; null = fixed function.
    GLProgram* effectProgram = nullptr;
    // The effect in its pass; asked before each draw to use the program
    // variant that fits the alpha test at that moment.
    GLEffect* activeEffect = nullptr;
    // Whether the alpha test as set now passes every fragment of the given alpha.
    bool alphaTestPasses(uint8_t alpha) const;
    // Binds a texture to an effect's unit with the sampler object (0: trilinear, wrapping).
    void bindEffectTexture(GLuint unit, Texture* texture, GLuint sampler = 0);
    // A wrapping sampler object of the filter (FilterPoint, FilterLinear,
    // FilterAnisotropic), its anisotropy capped by the device and the presentation.
    GLuint makeSampler(uint32_t filter, uint32_t maxAnisotropy);
    // Unit numbers below this are left to effects; fixed function uses unit 0.
    GLuint effectSampler = 0;

private:
    SDL_Window* window;
    void* context;
    GLSurface backBufferSurface;
    GLSurface depthSurface;
    Surface* renderTarget;
    Surface* depthTarget;
    GLuint vertexArray = 0;
    GLuint streamBuffer = 0, streamIndexBuffer = 0;
    GLuint stageSamplers[MaxStages] = {};
    GLProgram fixedFunction;
    uint32_t enabledAttributes = 0;  // bit per attribute location
    // With multisampling the back buffer is drawn in this framebuffer and
    // resolved into the window's at present (and before a read-back).
    GLuint msFramebuffer = 0, msColour = 0, msDepth = 0;
    uint32_t msWidth = 0, msHeight = 0;
    void sizeMultisampleTarget(uint32_t width, uint32_t height);
    void resolveMultisample();
    bool flipped() const { return renderTarget != &backBufferSurface; }
    void bindTarget();
    void applyStates();
    // Points the program's inputs at the bound streams (stream 0 replaced by
    // the given buffer when it is not 0); instances = the instance count, 0 when not instanced.
    bool bindInputs(GLProgram& program, GLuint stream0, uint32_t stream0Stride, uint32_t* instances);
    GLProgram* prepareDraw();
};

}  // namespace gpu
