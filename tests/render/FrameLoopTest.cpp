// The engine's set-up and main loop on the recording device, with the test clock.
#include <gtest/gtest.h>
#include <SDL2/SDL.h>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include "foundation/Clock.h"
#include "platform/gpu/GpuSystem.h"
#include "platform/gpu/RecordingDevice.h"
#include "platform/gpu/RecordingEffect.h"
#include "platform/sys/Clock.h"
#include "platform/window/Messages.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Window.h"
#include "render/DXRenderEngine.h"
#include "render/RenderWindowChild.h"

using namespace gpu;

namespace {

// Leaves a mark in the device's call list for every frame call.
struct FrameChild : Render::RenderWindowChild {
    // Stays null in the windowed tests, where mark() then does nothing. The headless fixture sets
    // it after the engine is made.
    RecordingDevice* device = nullptr;
    std::vector<float> updates;
    int renders = 0, overlays = 0, ready = 0, closes = 0;
    // The default of -1 never quits, so such a test has to end the loop by other means, for
    // example a window event.
    int quitAfter = -1;  // frames, then engine->quit()
    bool changed = true;  // what needsRedraw answers
    bool needsRedraw() override { return changed; }
    // Marks go into the same list as the device's own calls, so a test can compare positions to
    // see whether the child ran before or after a clear or a present.
    void mark(const char* what) {
        if (device) device->record(what);
    }
    // The frame is counted before the check, so quitAfter = 1 asks the engine to quit during the
    // first update.
    void update(float dt) override {
        updates.push_back(dt);
        mark("child.update");
        if (quitAfter >= 0 && int(updates.size()) >= quitAfter) engine->quit();
    }
    void render() override {
        renders++;
        mark("child.render");
    }
    void drawOverlay() override {
        overlays++;
        mark("child.overlay");
    }
    void onDeviceReady() override { ready++; }
    void onClose() override { closes++; }
};

struct HeadlessEngine : ::testing::Test {
    RecordingDevice* device = nullptr;
    std::unique_ptr<Render::DXRenderEngine> engine;
    FrameChild child;
    // Starts at a value that no test expects, so a loopPass that leaves it alone is noticed.
    int code = -1;

    // The test clock is set first, so that the engine never sees the real time. Setting
    // lastFrameTime to the present moment makes the first pass see no time gone, and clearing the
    // calls drops those of the set-up.
    void SetUp() override {
        sys::setTestTime(1000000);
        Platform::clearMessages();
        RenderSettings settings;
        settings.fullscreen = 0;
        device = new RecordingDevice(800, 600);
        engine.reset(Render::DXRenderEngine::createHeadless(&settings, device, &child));
        child.device = device;
        engine->lastFrameTime = getTime();
        device->clearCalls();
    }
    // The engine goes while the test clock is still in force; then the clock and the message
    // queue, which are shared by the process, are reset for the next test.
    void TearDown() override {
        engine.reset();
        sys::clearTestTime();
        Platform::clearMessages();
    }
    bool pass() { return engine->loopPass(&code); }
    // A missing call gives the largest size_t. That value passes as the right side of a "less
    // than" check but fails as the left side, so a chain of such checks needs its last position
    // checked separately.
    size_t indexOf(const char* name, size_t from = 0) {
        for (size_t i = from; i < device->calls.size(); i++)
            if (std::string(device->calls[i].name) == name) return i;
        return size_t(-1);
    }
};

}  // namespace

TEST_F(HeadlessEngine, SetUpMakesDeclarationsBuffersProjectionAndStates) {
    // The child was told once that the device is ready, already while createHeadless ran.
    EXPECT_EQ(child.ready, 1);
    EXPECT_EQ(engine->maxHWInstances, 150);
    EXPECT_EQ(engine->maxConstantInstances, 10);
    EXPECT_EQ(engine->settings.width, 800);
    EXPECT_EQ(engine->settings.height, 600);

    // The offsets mirror the vertex layouts: a 64-byte vertex has its last element at 60, a
    // 72-byte one at 68. In stream 1 a 4-byte colour is followed by matrix rows of 16 bytes: four
    // rows put the last at 4 + 3 * 16 = 52, eight rows at 4 + 7 * 16 = 116.
    struct Case {
        int declaration;
        int stream0Elements, stream1Elements;
        uint16_t lastOffset0, lastOffset1;
    } cases[] = {
        {Render::DXRenderEngine::DeclStatic64, 7, 0, 60, 0},
        {Render::DXRenderEngine::DeclConstant64, 7, 2, 60, 4},
        {Render::DXRenderEngine::DeclInstance64, 7, 5, 60, 52},
        {Render::DXRenderEngine::DeclInstance2x64, 7, 9, 60, 116},
        {Render::DXRenderEngine::DeclStatic72, 9, 0, 68, 0},
        {Render::DXRenderEngine::DeclConstant72, 9, 2, 68, 4},
        {Render::DXRenderEngine::DeclInstance72, 9, 5, 68, 52},
        {Render::DXRenderEngine::DeclInstance2x72, 9, 9, 68, 116},
    };
    for (const Case& c : cases) {
        ASSERT_NE(engine->declarations[c.declaration], nullptr);
        const auto& e = engine->declarations[c.declaration]->elements();
        int n0 = 0, n1 = 0;
        uint16_t last0 = 0, last1 = 0;
        for (const VertexElement& v : e) {
            // Takes the largest offset per stream, not that of the last element, so the result
            // doesn't depend on the order in which elements are listed.
            if (v.stream == 0) n0++, last0 = std::max(last0, v.offset);
            else n1++, last1 = std::max(last1, v.offset);
        }
        EXPECT_EQ(n0, c.stream0Elements) << c.declaration;
        EXPECT_EQ(n1, c.stream1Elements) << c.declaration;
        EXPECT_EQ(last0, c.lastOffset0) << c.declaration;
        EXPECT_EQ(last1, c.lastOffset1) << c.declaration;
        // Stream 0 always leads with position, normal, tangent, binormal, colour.
        EXPECT_EQ(e[4].usage, DeclUsage::Color);
        // The four vectors before the colour take 12 bytes each, which puts it at 48.
        EXPECT_EQ(e[4].offset, 48);
        EXPECT_EQ(e[4].type, DeclType::Color);
    }
    const auto& instance = engine->declarations[Render::DXRenderEngine::DeclInstance64]->elements();
    // Index 7 is the first element after the seven of stream 0. The instance colour needs usage
    // index 1, since the vertex colour shares its usage, and the elements after it start at index
    // 4.
    EXPECT_EQ(instance[7].usage, DeclUsage::Color);
    EXPECT_EQ(instance[7].usageIndex, 1);
    EXPECT_EQ(instance[8].usageIndex, 4);
    ASSERT_NE(Render::DXRenderEngine::terrainDeclaration, nullptr);
    EXPECT_EQ(Render::DXRenderEngine::terrainDeclaration->elements().back().offset, 60);
    EXPECT_EQ(Render::DXRenderEngine::terrainDeclaration->elements().back().usageIndex, 1);

    // Sizes are instances times stride: 10 * 8 = 80 bytes for the constant path, and 150 instances
    // of 4 + 64 = 68 or 4 + 128 = 132 bytes for one or two matrices.
    struct Buffer {
        VertexBuffer* buffer;
        uint32_t bytes;
    } buffers[] = {{engine->instanceBuffer8, 80}, {engine->instanceBuffer68, 150 * 68}, {engine->instanceBuffer132, 150 * 132}};
    for (const Buffer& b : buffers) {
        ASSERT_NE(b.buffer, nullptr);
        EXPECT_EQ(b.buffer->size(), b.bytes);
        EXPECT_EQ(b.buffer->usage(), UsageDynamic | UsageWriteOnly);
    }

    const float (*p)[4] = engine->projection.m;
    // This is 1 / tan(27.5 degrees), a vertical field of view of 55 degrees. The x scale is the
    // same number divided by the aspect ratio.
    EXPECT_FLOAT_EQ(p[1][1], 1.9209821f);
    EXPECT_FLOAT_EQ(p[0][0], 1.9209821f / (800.0f / 600.0f));
    // These depth terms fit a near plane at 0.5 and a far plane at 1200: 1200 / 1199.5 =
    // 1.0004169, and m[3][2] is minus 0.5 times that.
    EXPECT_FLOAT_EQ(p[2][2], 1.0004169f);
    EXPECT_FLOAT_EQ(p[2][3], 1.0f);
    EXPECT_FLOAT_EQ(p[3][2], -0.50020844f);
    EXPECT_EQ(p[3][3], 0.0f);
    EXPECT_EQ(p[0][1], 0.0f);

    EXPECT_EQ(device->getRenderState(RenderState::ZFunc), CmpLessEqual);
    // With the function below, a pixel is kept when its alpha is at least 176 of 255.
    EXPECT_EQ(device->getRenderState(RenderState::AlphaRef), 176u);
    EXPECT_EQ(device->getRenderState(RenderState::AlphaFunc), CmpGreaterEqual);
    EXPECT_EQ(device->getRenderState(RenderState::AlphaTestEnable), 1u);
}

TEST_F(HeadlessEngine, FramesAreAtLeastTwentyMillisecondsApart) {
    pass();  // same clock tick: nothing is drawn, the interval is slept out
    EXPECT_TRUE(child.updates.empty());
    // getTime() counts in seconds: the start of 1000000 ms plus one interval of 20 ms.
    EXPECT_EQ(getTime(), 1000.020);
    pass();
    ASSERT_EQ(child.updates.size(), 1u);
    EXPECT_NEAR(child.updates[0], 0.020f, 1e-6);
    // Waiting and drawing take separate passes: this one only waits, and the next one runs the
    // frame.
    sys::advanceTestTime(5);
    pass();  // 5 ms: sleeps out the 15 ms left of the interval
    EXPECT_EQ(child.updates.size(), 1u);
    EXPECT_EQ(getTime(), 1000.040);
    pass();
    ASSERT_EQ(child.updates.size(), 2u);
    sys::advanceTestTime(5000);  // a long stall comes whole
    pass();
    ASSERT_EQ(child.updates.size(), 3u);
    EXPECT_NEAR(child.updates[2], 5.0f, 1e-4);
    // One present for each of the three updates; the two waiting passes presented nothing.
    EXPECT_EQ(device->count("present"), 3u);
}

// An unchanged screen is updated but not drawn again, until a child has
// something new or the window lost its contents.
TEST_F(HeadlessEngine, AnUnchangedScreenIsNotDrawnAgain) {
    // A step of 20 ms completes the interval, so each call runs a frame and doesn't just wait.
    auto frame = [&] {
        sys::advanceTestTime(20);
        pass();
    };
    frame();  // the first frame is always drawn
    EXPECT_EQ(device->count("present"), 1u);
    child.changed = false;
    frame();
    frame();
    EXPECT_EQ(child.updates.size(), 3u);
    EXPECT_EQ(child.renders, 1);
    EXPECT_EQ(device->count("present"), 1u);
    // A paint message asks for one redraw. Drawing that frame settles it, so the frame after is
    // skipped again.
    engine->handleMessage(nullptr, Platform::WM_PAINT, 0, 0);
    frame();
    EXPECT_EQ(device->count("present"), 2u);
    frame();
    EXPECT_EQ(device->count("present"), 2u);
    child.changed = true;
    frame();
    EXPECT_EQ(device->count("present"), 3u);
}

// Between frames the loop waits out the interval; with nothing to draw again
// it waits for input a quarter of a second (the test clock shows the wait).
TEST_F(HeadlessEngine, AnUnchangedScreenWaitsLongerBetweenFrames) {
    // The wait is what is left of the interval, 20 - 5 = 15 ms, when a draw is pending, and
    // otherwise a full 250 ms. A minimised window ignores lost contents but not a changed child,
    // as the last two rows show.
    struct Case {
        const char* what;
        bool changed, lostContents, minimised;
        uint32_t waited;
    } cases[] = {{"changed", true, false, false, 15},
                 {"unchanged", false, false, false, 250},
                 {"contents lost", false, true, false, 15},
                 {"minimised", false, true, true, 250},
                 {"minimised, changed", true, true, true, 15}};
    for (const Case& c : cases) {
        // Undoes the minimising of the case before. As changed is true again at the end of each
        // case, the next pass draws and leaves nothing pending.
        engine->handleMessage(nullptr, Platform::WM_ACTIVATE, Platform::WA_ACTIVE, 0);
        sys::advanceTestTime(20);
        pass();  // a frame: drawn when anything is pending, the contents are intact after it
        child.changed = c.changed;
        if (c.lostContents) engine->handleMessage(nullptr, Platform::WM_PAINT, 0, 0);
        // The high word of the parameter is the minimised flag and the low word the activation
        // state, here inactive.
        if (c.minimised) engine->handleMessage(nullptr, Platform::WM_ACTIVATE, uint64_t(1) << 16, 0);
        sys::advanceTestTime(5);
        uint32_t before = sys::milliseconds();
        size_t frames = child.updates.size();
        pass();
        EXPECT_EQ(sys::milliseconds() - before, c.waited) << c.what;
        // A pass that waits doesn't update the child.
        EXPECT_EQ(child.updates.size(), frames) << c.what;
        pass();  // the next frame gets the whole time
        ASSERT_EQ(child.updates.size(), frames + 1) << c.what;
        // The time waited isn't lost: 5 ms plus 250 ms reach the child as 0.255 s.
        EXPECT_NEAR(child.updates.back(), (5 + c.waited) / 1000.0f, 1e-4) << c.what;
        child.changed = true;
    }
}

TEST_F(HeadlessEngine, AFrameQueuesThenDraws3DThen2DThenPresents) {
    sys::advanceTestTime(20);
    pass();
    size_t update = indexOf("child.update"), queue = indexOf("child.render"), clear = indexOf("clear");
    size_t begin3D = indexOf("beginScene"), end3D = indexOf("endScene");
    // Both passes record the same call names, so the second beginScene is searched from the end of
    // the first scene, and its endScene from the overlay on.
    size_t begin2D = indexOf("beginScene", end3D), overlay = indexOf("child.overlay"), end2D = indexOf("endScene", overlay);
    size_t present = indexOf("present");
    // Once present is known to be found, the chain of comparisons below also proves that each
    // earlier call was found.
    ASSERT_NE(present, size_t(-1));
    EXPECT_LT(update, queue);
    EXPECT_LT(queue, clear);
    EXPECT_LT(clear, begin3D);
    EXPECT_LT(begin3D, end3D);
    EXPECT_LT(end3D, begin2D);
    EXPECT_LT(begin2D, overlay);
    EXPECT_LT(overlay, end2D);
    EXPECT_LT(end2D, present);
    const RecordedCall* c = device->last("clear");
    // Colour and depth are cleared together, depth to 1, the far end of its range, so that the
    // less-or-equal test lets the first surfaces through.
    EXPECT_EQ(c->ints[0], ClearTarget | ClearZBuffer);
    EXPECT_EQ(c->ints[1], 0x00448888);
    EXPECT_EQ(c->floats[0], 1.0f);
    // The effect gets the camera for the pass.
    auto* effect = static_cast<RecordingEffect*>(engine->effect);
    EXPECT_EQ(effect->values["matProj"].size(), 16u);
    EXPECT_EQ(effect->values["camPos"][1], 2.0f);
    EXPECT_EQ(effect->values["sunPos"][1], 102.0f);
    // The 2D pass runs without the z test, which comes back on before present.
    size_t zOff = begin2D;
    // Looks for the first change of ZEnable between the start of the 2D scene and the overlay. It
    // stops at the overlay, so the check after the loop fails if there is none.
    while (zOff < overlay && !(std::string(device->calls[zOff].name) == "setRenderState" &&
                               device->calls[zOff].ints[0] == int64_t(RenderState::ZEnable)))
        zOff++;
    EXPECT_LT(zOff, overlay);
    EXPECT_EQ(device->calls[zOff].ints[1], 0);
    // The device keeps its last state, so this reads what the frame left behind.
    EXPECT_EQ(device->getRenderState(RenderState::ZEnable), 1u);
}

TEST_F(HeadlessEngine, MinimisedWindowUpdatesButDrawsNothing) {
    engine->handleMessage(nullptr, Platform::WM_ACTIVATE, uint64_t(1) << 16, 0);
    // The queue must be emptied even in a frame that draws nothing; otherwise items would pile up
    // for as long as the window stays minimised.
    Render::TerrainDrawItem item;
    engine->queueTerrain(item);
    sys::advanceTestTime(30);
    pass();
    EXPECT_EQ(child.updates.size(), 1u);
    EXPECT_EQ(child.renders, 0);
    EXPECT_EQ(child.overlays, 0);
    EXPECT_EQ(device->count("present"), 0u);
    EXPECT_EQ(device->count("beginScene"), 0u);
    EXPECT_TRUE(engine->terrainQueue.empty());
}

TEST_F(HeadlessEngine, ClockWrapStartsANewInterval) {
    // Six milliseconds before the 32-bit counter returns to 0, so adding 10 gives 4 and the time
    // seems to run backwards.
    sys::setTestTime(0xFFFFFFFFu - 5);
    engine->lastFrameTime = getTime();
    sys::advanceTestTime(10);  // wraps to 4 ms
    pass();
    EXPECT_TRUE(child.updates.empty());
    sys::advanceTestTime(25);
    pass();
    ASSERT_EQ(child.updates.size(), 1u);
    // Only the 25 ms after the wrap count: the 10 ms across it are dropped and no negative or huge
    // step reaches the child.
    EXPECT_NEAR(child.updates[0], 0.025f, 1e-6);
}

TEST_F(HeadlessEngine, QuitMessageEndsTheLoopWithItsCode) {
    // The loop returns the code of the message, while the engine's own quit() gives 0, as the
    // second half shows.
    Platform::postQuitMessage(3);
    EXPECT_FALSE(pass());
    EXPECT_EQ(code, 3);
    engine->quit();
    EXPECT_FALSE(pass());
    EXPECT_EQ(code, 0);
}

// The engine with its own window (SDL offscreen driver) on the recording backend.
struct WindowedEngine : ::testing::Test {
    // SDL reads the driver name when its video part starts, so the variable is set before a test
    // creates an engine. Backend, faults and messages are global to the process and are put into a
    // known state here.
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        gpu::selectBackend(Backend::Recording);
        gpu::faults() = Faults();
        Platform::clearMessages();
        // Message boxes are recorded and not shown, so a failing set-up can't stop the test run
        // and its text can be checked.
        Platform::setMessageBoxMode(Platform::MessageBoxMode::Record);
    }
    void TearDown() override {
        gpu::faults() = Faults();
        // Later tests in the same process may draw for real, so the OpenGL backend is selected
        // again.
        gpu::selectBackend(Backend::OpenGL);
        Platform::clearMessages();
    }
};

TEST_F(WindowedEngine, SetUpFailuresThrowTheirCodes) {
    // Each row names a fault flag by a pointer to member, so one loop can switch on any of them.
    struct Case {
        bool Faults::*fault;
        int code;
    } cases[] = {{&Faults::noSystem, 1}, {&Faults::noDisplayMode, 2}, {&Faults::noDevice, 3}};
    for (const Case& c : cases) {
        // Clears the flag of the previous case, so only one step fails at a time.
        gpu::faults() = Faults();
        gpu::faults().*c.fault = true;
        RenderSettings settings;
        // The engine is created outside the try block: the constructor succeeds, run() throws, and
        // the engine can still be deleted afterwards.
        auto* engine = new Render::DXRenderEngine(nullptr, 1, &settings);
        int thrown = 0;
        try {
            engine->run();
        } catch (int code) {
            thrown = code;
        }
        EXPECT_EQ(thrown, c.code);
        delete engine;
    }
}

TEST_F(WindowedEngine, UnavailableFullscreenModeFallsBackToWindowed) {
    RenderSettings settings;
    settings.fullscreen = 1;
    // An odd size that the recording backend doesn't offer as a display mode, which is what forces
    // the fallback.
    settings.width = 1234;
    settings.height = 567;
    Render::DXRenderEngine engine(nullptr, 1, &settings);
    FrameChild child;
    child.quitAfter = 1;
    engine.addChild(&child);
    EXPECT_EQ(engine.run(), 0);
    // The fallback is written back to the settings, while the asked width is kept for the window.
    EXPECT_EQ(engine.settings.fullscreen, 0);
    EXPECT_EQ(engine.settings.width, 1234);
    EXPECT_TRUE(engine.presentParameters.windowed);
}

TEST_F(WindowedEngine, ClosingTheWindowEndsRunWithZero) {
    RenderSettings settings;
    settings.fullscreen = 0;
    Render::DXRenderEngine engine(nullptr, 1, &settings);
    FrameChild child;
    engine.addChild(&child);
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    // The event carries the window's id, which the constructor has already made available. It
    // waits in SDL's queue until run() reads it.
    e.window.windowID = engine.window->id();
    SDL_PushEvent(&e);
    // The child's quitAfter is still -1, so the close event is what ends the loop.
    EXPECT_EQ(engine.run(), 0);
    EXPECT_EQ(child.closes, 1);
    EXPECT_EQ(engine.settings.width, 1000);
}

// A child may keep the window open when it is asked to close (the editor with
// unsaved edits and Cancel): frames go on and the next request closes it. The
// close box of the last window gives SDL's window close and quit events
// together: one request. A quit event alone (a termination signal) is one too.
TEST_F(WindowedEngine, AChildThatDeclinesTheCloseKeepsTheWindowOpen) {
    RenderSettings settings;
    settings.fullscreen = 0;
    Render::DXRenderEngine engine(nullptr, 1, &settings);
    struct Declining : FrameChild {
        uint32_t windowId = 0;
        int requests = 0;
        int updatesAtRequest = 0;
        // Declines the first request and notes how many frames had run by then; any later request
        // is accepted.
        bool onCloseRequest() override {
            ++requests;
            if (requests > 1) return true;
            updatesAtRequest = int(updates.size());
            return false;
        }
        // The base class counts the frame first, so the comparison includes the current one. It
        // tests for equality, so the signal is sent once.
        void update(float dt) override {
            FrameChild::update(dt);
            // Two frames after the declined request, a termination signal.
            if (requests == 1 && int(updates.size()) == updatesAtRequest + 2) pushQuit();
        }
        // Pushes the window event and then the quit event, the pair that SDL sends for its last
        // window.
        static void pushCloseBox(uint32_t id) {
            SDL_Event e;
            SDL_zero(e);
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_CLOSE;
            e.window.windowID = id;
            SDL_PushEvent(&e);
            pushQuit();
        }
        static void pushQuit() {
            SDL_Event e;
            SDL_zero(e);
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
        }
    } child;
    child.windowId = engine.window->id();
    engine.addChild(&child);
    Declining::pushCloseBox(child.windowId);
    EXPECT_EQ(engine.run(), 0);
    // The close box pair counts as one request and the lone quit event as the second.
    EXPECT_EQ(child.requests, 2);
    EXPECT_EQ(child.closes, 1);
    // If the pair had counted as two requests, the second would have closed the window at once,
    // before these two frames.
    EXPECT_GE(int(child.updates.size()), child.updatesAtRequest + 2);
}

// The overlay panels lay themselves out by the settings' size: after a resize
// they follow the window, from the frame after the resize on.
TEST_F(WindowedEngine, ResizedWindowGivesItsSizeToTheSettings) {
    RenderSettings settings;
    settings.fullscreen = 0;
    Render::DXRenderEngine engine(nullptr, 1, &settings);
    struct Resizer : FrameChild {
        SDL_Window* window = nullptr;
        std::vector<int> widths;
        // The width is noted before the resize, so each entry is the size that the frame started
        // with.
        void update(float dt) override {
            widths.push_back(engine->settings.width);
            // This has to come before the base call, which adds to updates: after it the list
            // would no longer be empty, and the resize would never happen.
            if (updates.empty()) SDL_SetWindowSize(window, 640, 480);
            FrameChild::update(dt);
        }
    } child;
    child.window = engine.window->handle();
    child.quitAfter = 2;
    engine.addChild(&child);
    EXPECT_EQ(engine.run(), 0);
    ASSERT_EQ(child.widths.size(), 2u);
    EXPECT_EQ(child.widths[0], 1000);  // the window as it opened
    EXPECT_EQ(child.widths[1], 640);
    EXPECT_EQ(engine.settings.height, 480);
}

TEST_F(WindowedEngine, RefusedWindowShowsTheMessageAndThrowsOne) {
    // Messages are kept across tests, so earlier ones are dropped to make the count of one below
    // meaningful.
    Platform::clearShownMessages();
    // This switch is static and affects every window created from here on, so it is put back right
    // after the catch.
    Platform::Window::failCreation = true;
    RenderSettings settings;
    int thrown = 0;
    try {
        // Here the constructor itself throws, unlike the set-up faults above, which come from
        // run().
        Render::DXRenderEngine engine(nullptr, 1, &settings);
    } catch (int code) {
        thrown = code;
    }
    Platform::Window::failCreation = false;
    EXPECT_EQ(thrown, 1);
    ASSERT_EQ(Platform::shownMessages().size(), 1u);
    EXPECT_EQ(Platform::shownMessages()[0].text, "Can't create window!");
    EXPECT_EQ(Platform::shownMessages()[0].caption, "Error");
}

TEST(EngineWithoutDisplay, ThrowsOne) {
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    // SDL's video part may still be running from an earlier test, and it looks at the driver name
    // only when it starts. Shutting it down makes the next start meet the unknown driver.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    RenderSettings settings;
    int thrown = 0;
    try {
        Render::DXRenderEngine engine(nullptr, 1, &settings);
    } catch (int code) {
        thrown = code;
    }
    EXPECT_EQ(thrown, 1);
    // The environment belongs to the whole process, so the working driver is named again for the
    // tests that follow.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
}
