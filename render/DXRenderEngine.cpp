/*
 * Brings a rendering device up, runs the message loop and draws the frames. Set-up creates a
 * device for the window or adopts one given beforehand, then builds the effect, whose instance
 * limits size the matrix arrays and instance buffers made after it. loopPass() handles one waiting
 * message or, when none waits and 0.02 s have gone by, calls frame(). That updates the children
 * and, if something asked for a redraw and the window is not minimised, draws the 3D pass, then
 * the 2D overlays, and presents. The flags repaint, minimised and skyDue carry state between these
 * steps.
 */
#include "render/DXRenderEngine.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>
#include "foundation/Clock.h"
#include "foundation/Stats.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "render/RenderWindowChild.h"

namespace Render {

using namespace gpu;

// Null means that no terrain declaration exists; createDeclarations() and the destructor both test
// for that before releasing it.
VertexDeclaration* DXRenderEngine::terrainDeclaration = nullptr;

static const float identity16[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

DXRenderEngine::DXRenderEngine(void* instance, int showCommand, const RenderSettings* s)
    : RenderEngine(instance, showCommand, s) {
    shift = false;
    ctrl = false;
}

DXRenderEngine::DXRenderEngine(Headless, const RenderSettings* s) : RenderEngine(RenderEngine::NoWindow{}, s) {
    headless = true;
}

// The device is stored before setUpDevice() runs, which makes set-up adopt it instead of creating
// one. The child is added first as well, because set-up calls onDeviceReady() on the children
// registered by then. The caller owns the returned engine.
DXRenderEngine* DXRenderEngine::createHeadless(const RenderSettings* s, Device* d, RenderWindowChild* child) {
    DXRenderEngine* engine = new DXRenderEngine(Headless{}, s);
    engine->device = d;
    if (child) engine->addChild(child);
    engine->setUpDevice();
    return engine;
}

// Releases in reverse of the dependencies: objects made from the device first, then the device,
// then the system that created it. Pointers are tested because set-up may have thrown early or the
// effect may have failed to build.
DXRenderEngine::~DXRenderEngine() {
    deleteSky();
    // Everything holding device objects goes while the device is still there.
    clearCaches();
    destroyBatches();
    releaseFonts();
    if (sprite) sprite->release();
    if (effect) effect->release();
    for (VertexBuffer* b : {instanceBuffer8, instanceBuffer68, instanceBuffer132})
        if (b) b->release();
    for (VertexDeclaration*& d : declarations)
        if (d) d->release(), d = nullptr;
    // The pointer is static and outlives this engine, so it must go back to null; otherwise
    // createDeclarations() of a later engine would release a dead object.
    if (terrainDeclaration) {
        terrainDeclaration->release();
        terrainDeclaration = nullptr;
    }
    for (Matrix4x4*& a : worldArrays) delete[] a, a = nullptr;
    if (device) device->release();
    // Stays null when the device was given by the caller, as set-up then never creates a system.
    if (direct3D) direct3D->release();
}

int DXRenderEngine::run() {
    setUpDevice();
    // Taken after set-up, so that the time spent there does not count towards the first frame's
    // dt.
    lastFrameTime = getTime();
    int code = 0;
    while (loopPass(&code)) {}
    return code;
}

// Posts the quit message with code 0; the loop ends when loopPass() takes it from the queue, not
// at this call.
void DXRenderEngine::quit() { Platform::postQuitMessage(0); }

// Order matters here: device, then effect, then the buffers sized by the effect's limits, then the
// children, which may find all of that ready, and the sky last.
void DXRenderEngine::setUpDevice() {
    uint32_t clientWidth = 0, clientHeight = 0;
    if (!device) {
        direct3D = createSystem();
        if (!direct3D) throw 1;
        DisplayMode mode;
        if (!direct3D->currentDisplayMode(0, &mode)) throw 2;
        presentParameters = PresentParameters();
        presentParameters.windowed = true;
        presentParameters.backBufferFormat = mode.format;
        presentParameters.autoDepthStencil = true;
        presentParameters.depthStencilFormat = Format::D24S8;
        presentParameters.vsync = false;
        DeviceCaps caps;
        direct3D->deviceCaps(0, &caps);
        choosePresentation(direct3D, presentParameters);
        bool fullscreenAsked = settings.fullscreen != 0;
        // Fullscreen needs a listed mode of exactly the size in the settings and in X8R8G8B8. With
        // none, the presentation stays windowed and the fullscreen setting is cleared.
        if (fullscreenAsked) {
            bool found = false;
            for (const DisplayMode& m : direct3D->displayModes(0)) {
                if (m.format != Format::X8R8G8B8 || m.width != settings.width || m.height != settings.height) continue;
                presentParameters.backBufferFormat = Format::X8R8G8B8;
                presentParameters.backBufferWidth = m.width;
                presentParameters.backBufferHeight = m.height;
                presentParameters.windowed = false;
                if (window) window->setFullscreen(int(m.width), int(m.height));
                found = true;
                break;
            }
            if (!found) settings.fullscreen = 0;
        }
        // Read after the possible switch to fullscreen, so the size is that of the window as it
        // now stands. It feeds the projection and is the size followWindowSize() compares with
        // later.
        int w = 0, h = 0;
        if (window) window->clientSize(&w, &h);
        if (!fullscreenAsked) {
            settings.width = uint16_t(w);
            settings.height = uint16_t(h);
        }
        device = direct3D->createDevice(0, window, presentParameters);
        if (!device) throw 3;
        clientWidth = uint32_t(w);
        clientHeight = uint32_t(h);
        clientSizeSeen[0] = w;
        clientSizeSeen[1] = h;
    } else {
        // A device given beforehand decides its own presentation, and the size of its target takes
        // the place of a window's client size.
        presentParameters = device->presentParameters();
        clientWidth = device->targetWidth();
        clientHeight = device->targetHeight();
        if (!settings.fullscreen) {
            settings.width = uint16_t(clientWidth);
            settings.height = uint16_t(clientHeight);
        }
    }
    backBuffer = device->getBackBuffer();
    depthStencil = device->getDepthStencilSurface();

    std::vector<char> errors;
    // Without an effect the engine carries on: both instance limits keep their initial 0, so no
    // matrix arrays or instance buffers are made, and beginScene() takes its path without an
    // effect.
    effect = device->createEffect(effectSource(), &errors);
    if (effect) {
        effect->getInt("maxHWInstances", &maxHWInstances);
        effect->getInt("maxConstantInstances", &maxConstantInstances);
        if (maxConstantInstances > 0)
            for (Matrix4x4*& a : worldArrays) a = new Matrix4x4[size_t(maxConstantInstances)];
    } else if (!errors.empty() && errors[0]) {
        std::printf("Failed to create shader:\n\t%s\n", errors.data());
    } else {
        std::printf("Failed to create shader.");
    }

    sprite = device->createSprite();
    createDeclarations();
    createInstanceBuffers();
    setProjection(clientWidth, clientHeight);

    device->setRenderState(RenderState::ZFunc, CmpLessEqual);
    // Together these drop pixels whose alpha is below 176 out of 255: 175 is rejected, 176 is
    // kept.
    device->setRenderState(RenderState::AlphaRef, 176);
    device->setRenderState(RenderState::AlphaFunc, CmpGreaterEqual);
    device->setRenderState(RenderState::AlphaTestEnable, 1);

    for (size_t i = 0; i < children.size(); i++) children[i]->onDeviceReady();
    createSky();
}

void DXRenderEngine::choosePresentation(System* system, PresentParameters& p) {
    // 4-sample multisampling when adapter 0 offers it, at its best quality
    // level; texture filtering as the samplers' states ask. A software
    // rasteriser draws without multisampling and without anisotropic
    // filtering: there every sample is rasterised and resolved by the CPU,
    // and anisotropic filtering of the ground and track seen at grazing
    // angles from a cab stalls single frames for minutes (see README).
    p.multiSampleType = 0;
    p.multiSampleQuality = 0;
    DeviceCaps caps;
    if (system->deviceCaps(0, &caps) && caps.softwareRasteriser) {
        p.maxAnisotropy = 1;
        return;
    }
    uint32_t quality = 0;
    if (!system->checkMultiSample(0, 4, &quality)) return;
    p.multiSampleType = 4;
    // Quality levels count from 0, so the best one is one less than their number: 3 levels give 2.
    // A reported 0 stays 0 instead of wrapping round.
    p.multiSampleQuality = quality ? quality - 1 : 0;
}

void DXRenderEngine::setProjection(uint32_t width, uint32_t height) {
    // Left-handed perspective: vertical field of view 55 degrees, near 0.5, far 1200.
    const float yScale = 1.9209821f;
    // A zero height, as of a client area without extent, would divide by zero; the aspect is then
    // taken as 1. At 1280 x 720 it is 1.778, which makes the horizontal scale about 1.081.
    float aspect = height ? float(width) / float(height) : 1.0f;
    std::memset(projection.m, 0, sizeof(projection.m));
    projection.m[0][0] = yScale / aspect;
    projection.m[1][1] = yScale;
    // Depth terms for the near and far planes: 1200 / (1200 - 0.5) = 1.0004169, and -0.5 times
    // that is -0.50020844. Depth then runs from 0 at the near plane to 1 at the far one, and the 1
    // in m[2][3] puts the view depth into w.
    projection.m[2][2] = 1.0004169f;
    projection.m[2][3] = 1.0f;
    projection.m[3][2] = -0.50020844f;
}

// Builds the declarations as a base vertex in stream 0 plus an optional per-instance record in
// stream 1. Offsets are packed by hand and must match the bytes written to the buffers: four
// float3 take 48 and the colour 4, so the next element starts at 52.
void DXRenderEngine::createDeclarations() {
    const VertexElement lead[5] = {
        {0, 0, DeclType::Float3, DeclUsage::Position, 0}, {0, 12, DeclType::Float3, DeclUsage::Normal, 0},
        {0, 24, DeclType::Float3, DeclUsage::Tangent, 0}, {0, 36, DeclType::Float3, DeclUsage::Binormal, 0},
        {0, 48, DeclType::Color, DeclUsage::Color, 0}};
    std::vector<VertexElement> v64(lead, lead + 5), v72(lead, lead + 5);
    v64.push_back({0, 52, DeclType::Float2, DeclUsage::TexCoord, 0});
    v64.push_back({0, 60, DeclType::Float1, DeclUsage::BlendWeight, 0});
    v72.push_back({0, 52, DeclType::Float2, DeclUsage::TexCoord, 0});
    v72.push_back({0, 60, DeclType::Float1, DeclUsage::BlendWeight, 0});
    v72.push_back({0, 64, DeclType::Float1, DeclUsage::BlendWeight, 1});
    v72.push_back({0, 68, DeclType::Float1, DeclUsage::BlendWeight, 2});
    // Usage index 1 keeps the instance colour apart from the vertex colour, which has index 0 in
    // the base elements.
    std::vector<VertexElement> constant = {{1, 0, DeclType::Color, DeclUsage::Color, 1},
                                           {1, 4, DeclType::Float1, DeclUsage::TexCoord, 3}};
    std::vector<VertexElement> instance = {{1, 0, DeclType::Color, DeclUsage::Color, 1}};
    // Four float4 after the 4-byte colour: offsets 4, 20, 36 and 52, ending at 68, the record size
    // of instanceBuffer68. Usage indices start at 4, clear of the lower ones used elsewhere.
    for (uint8_t i = 0; i < 4; i++) instance.push_back({1, uint16_t(4 + 16 * i), DeclType::Float4, DeclUsage::TexCoord, uint8_t(4 + i)});
    std::vector<VertexElement> instance2 = {{1, 0, DeclType::Color, DeclUsage::Color, 1}};
    // Eight float4 in the same way: the last starts at 116 and ends at 132, the record size of
    // instanceBuffer132.
    for (uint8_t i = 0; i < 8; i++) instance2.push_back({1, uint16_t(4 + 16 * i), DeclType::Float4, DeclUsage::TexCoord, uint8_t(4 + i)});

    auto make = [&](const std::vector<VertexElement>& base, const std::vector<VertexElement>& extra) {
        std::vector<VertexElement> all(base);
        all.insert(all.end(), extra.begin(), extra.end());
        return device->createVertexDeclaration(all.data(), all.size());
    };
    declarations[DeclStatic64] = make(v64, {});
    declarations[DeclConstant64] = make(v64, constant);
    declarations[DeclInstance64] = make(v64, instance);
    declarations[DeclInstance2x64] = make(v64, instance2);
    declarations[DeclStatic72] = make(v72, {});
    declarations[DeclConstant72] = make(v72, constant);
    declarations[DeclInstance72] = make(v72, instance);
    declarations[DeclInstance2x72] = make(v72, instance2);

    std::vector<VertexElement> terrain(lead, lead + 5);
    terrain.push_back({0, 52, DeclType::Float2, DeclUsage::TexCoord, 0});
    terrain.push_back({0, 60, DeclType::Float2, DeclUsage::TexCoord, 1});
    // Replaces a declaration left by an earlier set-up, so that its reference is not lost.
    if (terrainDeclaration) terrainDeclaration->release();
    terrainDeclaration = device->createVertexDeclaration(terrain.data(), terrain.size());
}

// Each buffer holds one full piece of a batch: the instance limit times the record size, so a
// limit of 100 gives 6800 bytes for the 68-byte records. A limit of 0 leaves the pointer null.
void DXRenderEngine::createInstanceBuffers() {
    uint32_t usage = UsageDynamic | UsageWriteOnly;
    if (maxConstantInstances > 0)
        instanceBuffer8 = device->createVertexBuffer(uint32_t(maxConstantInstances) * 8, usage, 0, Pool::Default);
    if (maxHWInstances > 0) {
        instanceBuffer68 = device->createVertexBuffer(uint32_t(maxHWInstances) * 68, usage, 0, Pool::Default);
        instanceBuffer132 = device->createVertexBuffer(uint32_t(maxHWInstances) * 132, usage, 0, Pool::Default);
    }
}

// One message or at most one frame per call. Waiting messages go first, so a frame is due only
// once the queue is empty.
bool DXRenderEngine::loopPass(int* exitCode) {
    Platform::Message message;
    if (Platform::peekMessage(message)) {
        if (message.message == Platform::WM_QUIT) {
            if (exitCode) *exitCode = int(int64_t(message.wParam));
            return false;
        }
        // Must come before the dispatch, so that the handlers of a press find the mouse already at
        // the place of that press.
        moveMouseToPress(message);
        Platform::dispatchMessage(message);
        return true;
    }
    produceMouseMove();
    double now = getTime();
    if (now < lastFrameTime) {
        // The millisecond clock wrapped: start a new interval from here.
        lastFrameTime = now;
        return true;
    }
    float dt = float(now - lastFrameTime);
    if (dt < 0.02f) {
        // Sleep out the rest of the frame interval, waking early for input (a
        // pass in the same clock tick as the frame too: spinning until the
        // tick ends cost up to a millisecond a frame). A screen that nothing
        // needs to draw again waits for input longer.
        int rest = int((0.02 - (now - lastFrameTime)) * 1000.0 + 0.999);
        // With 12.5 ms gone, 7.5 remain and the rounding makes it 8 ms; an idle screen waits 250
        // ms instead. The next pass measures the time anew, so waking early does no harm.
        if (rest < 1) rest = 1;
        waitForInput(screenIdle() ? std::max(rest, IdleWaitMs) : rest);
        return true;
    }
    // dt is the whole time since the last frame, without an upper limit: after an idle wait it may
    // be 0.25 s or more.
    frame(dt);
    lastFrameTime = now;
    return true;
}

// A minimised window ignores repaint, since frame() would not draw and so not clear it; the loop
// would otherwise keep waking at the full frame rate.
bool DXRenderEngine::screenIdle() {
    // Lost contents are drawn again at the next frame, unless minimised.
    if (repaint && !minimised) return false;
    for (size_t i = 0; i < children.size(); i++)
        if (children[i]->needsRedraw()) return false;
    return true;
}

void DXRenderEngine::waitForInput(int milliseconds) {
    // Without a window there are no events to wake for (and tests move the clock).
    if (!window) sleepMs(milliseconds);
    else Platform::waitMessage(milliseconds);
}

// When the window's client area changes size, the settings take the new
// size, so the panels that lay themselves out by them follow the window as
// the 3D view (drawn into the whole client area) does.
void DXRenderEngine::followWindowSize() {
    if (!window) return;
    int w = 0, h = 0;
    window->clientSize(&w, &h);
    // The settings hold 16-bit sizes, so a larger value would be cut: 65536 would become 0. An
    // empty client area is passed over, and the last real size stays in force.
    if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF) return;
    if (w == clientSizeSeen[0] && h == clientSizeSeen[1]) return;
    const bool first = clientSizeSeen[0] == 0;
    clientSizeSeen[0] = w;
    clientSizeSeen[1] = h;
    if (first) return;  // the size the device was set up with
    settings.width = uint16_t(w);
    settings.height = uint16_t(h);
    repaint = true;
}

// Updates run on every call, even when minimised; drawing depends on repaint or a child's request.
// The size is followed first, so children update with the current settings.
void DXRenderEngine::frame(float dt) {
    followWindowSize();
    statsBegin(0, 0);
    for (size_t i = 0; i < children.size(); i++) children[i]->update(dt);
    statsEnd(0, 0);
    updateView();
    bool redraw = repaint;
    for (size_t i = 0; i < children.size() && !redraw; i++) redraw = children[i]->needsRedraw();
    if (!minimised && redraw) {
        // Cleared before the children render, so that a repaint asked for during the drawing
        // survives to the next frame.
        repaint = false;
        statsBegin(0, 2);
        for (size_t i = 0; i < children.size(); i++) children[i]->render();
        statsEnd(0, 2);
        // Tested again because the state may have changed while the children rendered.
        if (!minimised) {
            statsBegin(0, 3);
            renderPass(0, true);
            statsEnd(0, 3);
            device->beginScene();
            sprite->begin(Sprite::AlphaBlend);
            device->setRenderState(RenderState::ShadeMode, ShadeFlat);
            // Overlays must not be hidden by the depths the 3D pass left behind. The test is
            // switched on again after them, ready for the next 3D pass.
            device->setRenderState(RenderState::ZEnable, 0);
            device->setRenderState(RenderState::SrcBlend, BlendSrcAlpha);
            device->setRenderState(RenderState::DestBlend, BlendInvSrcAlpha);
            device->setTransform(TransformType::World, identity16);
            for (size_t i = 0; i < children.size(); i++) children[i]->drawOverlay();
            sprite->end();
            device->endScene();
            device->setRenderState(RenderState::ZEnable, 1);
            device->present();
        }
    }
    // Emptied whether or not anything was drawn, so entries do not pile up over frames that are
    // skipped.
    terrainQueue.clear();
}

void DXRenderEngine::beginScene(int pass, bool clear) {
    currentPass = pass;
    // The sun keeps a fixed offset from the camera, so its direction at the viewer is the same
    // wherever the camera goes: a camera at (1000, 10, 500) puts it at (925, 110, 425).
    Vector3D sun = cameraPosition + Vector3D(-75.0f, 100.0f, -75.0f);
    device->setRenderTarget(0, backBuffer);
    device->setDepthStencilSurface(depthStencil);
    if (clear) device->clear(ClearTarget | ClearZBuffer, 0x00448888u, 1.0f, 0);
    device->beginScene();
    // View comes first because the matrices act on row vectors, as the projection's layout shows;
    // swapping the factors would give a different transform.
    Matrix4x4 viewProjection = view * projection;
    // Without an effect the combined matrix goes into the projection slot, and skyDue is left
    // alone because there is nothing to draw the sky with.
    if (!effect) {
        device->setTransform(TransformType::Projection, &viewProjection.m[0][0]);
        return;
    }
    effect->setMatrix("matProj", &projection.m[0][0]);
    effect->setMatrix("matViewProj", &viewProjection.m[0][0]);
    const float camera[4] = {cameraPosition.x, cameraPosition.y, cameraPosition.z, 1.0f};
    const float sunPosition[4] = {sun.x, sun.y, sun.z, 1.0f};
    effect->setVector("camPos", camera);
    effect->setVector("sunPos", sunPosition);
    // The sky waits for the opaque geometry (drawBackground): it then shades
    // only the pixels nothing else covers.
    skyDue = clear;
}

void DXRenderEngine::drawBackground(int) {
    if (!skyDue || !effect) return;
    // Cleared before drawing, so a second call in the same pass does nothing.
    skyDue = false;
    uint32_t cull = device->getRenderState(RenderState::CullMode);
    uint32_t blend = device->getRenderState(RenderState::AlphaBlendEnable);
    device->setRenderState(RenderState::CullMode, CullNone);
    device->setRenderState(RenderState::AlphaBlendEnable, 0);
    // The sky tests depth but does not write it, so what is drawn later is not rejected against
    // it. Cull and blend modes are put back to the values read above, and depth writes are left
    // on.
    device->setRenderState(RenderState::ZWriteEnable, 0);
    drawSky();
    device->setRenderState(RenderState::ZWriteEnable, 1);
    device->setRenderState(RenderState::AlphaBlendEnable, blend);
    device->setRenderState(RenderState::CullMode, cull);
}

void DXRenderEngine::endScene(int) { device->endScene(); }

}  // namespace Render
