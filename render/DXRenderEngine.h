#pragma once
// The engine on the device layer (platform/gpu): device set-up, the effect
// built into the program, the main loop, the 3D and 2D passes.
//
// The marked blocks below are defined in their own files: 2D drawing and the
// fonts in DXRenderEngine2D.cpp, the sky, batches and sorted draws in
// DXRenderEngine3D.cpp, the factories in DXMesh.cpp and DXTexture.cpp.
#include <cstdint>
#include <map>
#include <memory>
#include "render/RenderEngine.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Effect.h"
#include "platform/gpu/GpuSystem.h"
#include "platform/gpu/Sprite.h"

namespace Platform {
class Font;
}

namespace Render {

class Sky;

class DXRenderEngine : public RenderEngine {
public:
    // Vertex declarations made by run(); all start with position (float3, 0),
    // normal (12), tangent (24), binormal (36) and colour 0 (48).
    enum Declaration {
        DeclStatic64 = 0,   // + tex 0 (52), blend weight 0 (60); 64 bytes
        DeclConstant64,     // + stream 1: colour 1 (0), tex 3 float1 (4); 8 bytes
        DeclInstance64,     // + stream 1: colour 1 (0), tex 4..7 float4; 68 bytes
        DeclInstance2x64,   // + stream 1: colour 1 (0), tex 4..11 float4; 132 bytes
        DeclStatic72,       // + tex 0 (52), blend weights 0, 1, 2 (60, 64, 68); 72 bytes
        DeclConstant72,
        DeclInstance72,
        DeclInstance2x72,
        DeclarationCount
    };

    gpu::System* direct3D = nullptr;
    gpu::Device* device = nullptr;
    gpu::Effect* effect = nullptr;
    gpu::Sprite* sprite = nullptr;
    Sky* sky = nullptr;
    gpu::PresentParameters presentParameters;
    gpu::Surface* backBuffer = nullptr;
    gpu::Surface* depthStencil = nullptr;
    int32_t maxConstantInstances = 0;
    int32_t maxHWInstances = 0;
    int32_t instanceCount = 0;
    Matrix4x4* worldArrays[4] = {nullptr, nullptr, nullptr, nullptr};
    gpu::VertexBuffer* instanceBuffer8 = nullptr;
    gpu::VertexBuffer* instanceBuffer68 = nullptr;
    gpu::VertexBuffer* instanceBuffer132 = nullptr;
    uint8_t* locked8 = nullptr;
    uint8_t* locked68 = nullptr;
    uint8_t* locked132 = nullptr;
    int currentPass = 0;
    gpu::VertexDeclaration* declarations[DeclarationCount] = {};
    // The terrain vertex declaration (68-byte vertex: the five leading
    // elements, tex 0 float2 at 52, tex 1 float2 at 60), shared program-wide.
    static gpu::VertexDeclaration* terrainDeclaration;

    // The effect source built into the program (render/EffectResource.cpp).
    static const char* effectSource();

    DXRenderEngine(void* instance, int showCommand, const RenderSettings* settings);
    ~DXRenderEngine() override;

    // Device set-up, then the main loop until the quit message; returns its code.
    // Throws 1 (no device system), 2 (no display mode), 3 (no device).
    int run() override;
    void quit() override;

    void beginScene(int pass, bool clear) override;
    void endScene(int pass) override;
    // The sky of a cleared pass, at the far plane behind the opaque geometry.
    void drawBackground(int pass) override;
    bool skyDue = false;

    // run() in steps, for tests and benchmarks.
    void setUpDevice();
    // One pass of the main loop. False when the quit message arrived (its code
    // in exitCode).
    bool loopPass(int* exitCode);
    // A frame interval is slept out waiting for input; while no child needs
    // a redraw (and the window's contents are intact) the wait is at least
    // this long, so an unchanged screen costs a few passes a second.
    static constexpr int IdleWaitMs = 250;
    bool screenIdle();
    void waitForInput(int milliseconds);
    // Steps 4-9 of a pass whose dt is due: update, view, queue, 3D and 2D pass, present.
    void frame(float dt);
    // The window's client size last seen (0 before the device is set up).
    int clientSizeSeen[2] = {0, 0};
    void followWindowSize();
    // Multisampling as the system's adapter 0 offers it (4 samples); on a
    // software rasteriser neither multisampling nor anisotropic filtering.
    static void choosePresentation(gpu::System* system, gpu::PresentParameters& parameters);
    // Clock of the previous frame (seconds of getTime).
    double lastFrameTime = 0.0;

    // An engine without a window on a device made by the caller (recording
    // device in tests); set-up runs at once, after registering child when one
    // is given. The engine releases the device.
    static DXRenderEngine* createHeadless(const RenderSettings* settings, gpu::Device* device,
                                          RenderWindowChild* child = nullptr);

    // The sky (DXRenderEngine3D.cpp) and the fonts (DXRenderEngine2D.cpp).
    void createSky();    // end of set-up, after onDeviceReady
    void drawSky();      // beginScene with clear, z writes off
    void deleteSky();    // destructor
    void releaseFonts(); // destructor, before the device goes

    // ===== 2D drawing and text (DXRenderEngine2D.cpp) =====
    // The font of one text height: glyph atlas and its device texture. font is
    // null when no font could be made; texts of that height are then skipped.
    struct TextFont {
        Platform::Font* font = nullptr;
        gpu::Texture* atlas = nullptr;
        bool atlasTried = false;
    };
    // By text height, made on first use and kept for the engine's life.
    std::map<unsigned, TextFont> fonts;
    const TextFont& textFont(unsigned height);
    // Sprite the texts are drawn with (made on first use).
    gpu::Sprite* textSprite = nullptr;
    // Makes the font of a height; "Arial" through fontconfig unless replaced (tests).
    Platform::Font* (*makeFont)(unsigned height) = defaultFont;
    static Platform::Font* defaultFont(unsigned height);

    void setClipRect(const ScreenPoint& topLeft, const ScreenPoint& bottomRight) override;
    void clearClipRect() override;
    void drawLine(const Vector2D& from, const Vector2D& to, const Color32& colour, float width) override;
    void drawRect(const Vector2D& topLeft, const Vector2D& bottomRight, const Color32& fill, const Color32& border,
                  Texture* texture, const Vector2D& uvTopLeft, const Vector2D& uvBottomRight) override;
    void drawTriangle(const Vector2D& a, const Vector2D& b, const Vector2D& c, const Color32& fill,
                      const Color32& outline) override;
    // align -1 left, 1 right, anything else centred; clipped to the box, top-aligned.
    void drawText(const Vector2D& topLeft, const Vector2D& bottomRight, const String& text, unsigned height,
                  const Color32& colour, int8_t align) override;
    float textWidth(const String& text, unsigned height) override;
    // ===== end 2D drawing and text =====

    // ===== Batches and sorted draws (DXRenderEngine3D.cpp) =====
    // Locks the instance buffers of the flags (discard); instanceCount = 0.
    void beginInstances(uint32_t flags) override;
    // Appends the instance's record; a full piece (maxHWInstances, or
    // maxConstantInstances for four matrices) is drawn and a new one begun.
    void addInstance(MeshInstance* instance) override;
    // Draws the collected instances of the group's level (an empty piece is skipped).
    void drawInstances(MeshInstance* group) override;
    void drawSingle(MeshInstance* instance) override;
    void drawSorted(int pass, const SortedDraw* item) override;
    // Sets "matWorld[0..n-1]" by the flags' matrix count and "objColor".
    void setInstanceParameters(uint32_t flags, const float* matrices, uint32_t colour);
    // ===== end batches =====

    // ===== Factories: meshes, textures, terrain meshes =====
    // A DXMesh bound to the device and effect (render/DXMesh.cpp).
    Mesh* createMesh() override;
    // A DXTexture bound to the device and effect (render/DXTexture.cpp).
    Texture* createTexture() override;
    // ===== end factories =====

private:
    struct Headless {};
    DXRenderEngine(Headless, const RenderSettings* settings);
    bool headless = false;
    void createDeclarations();
    void createInstanceBuffers();
    void setProjection(uint32_t clientWidth, uint32_t clientHeight);
};

}  // namespace Render
