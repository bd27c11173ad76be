// Widgets drawn on the OpenGL backend (headless window), read back and
// checked at sample pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "fixtures/GLFrame.h"
#include "hud/HUDButton.h"
#include "hud/HUDFrame.h"
#include "hud/HUDList.h"
#include "platform/gpu/GpuSystem.h"
#include "render/DXRenderEngine.h"
#include "render/RenderWindowChild.h"

namespace {

using GLFrame::near;

}  // namespace

// Children are placed relative to the frame at (20, 20), which puts the button at (30, 50) to
// (110, 74) and the list at (120, 50) to (270, 120).
TEST(HUDWidgetsGL, FrameButtonAndListLandOnTheirPixels) {
    GLFrame::Painter painter;
    std::string error;
    std::unique_ptr<Render::DXRenderEngine> engine(GLFrame::overlayEngine(&painter, &error));
    ASSERT_NE(engine, nullptr) << error;

    Scene::HUDControl root(engine.get(), nullptr);
    Scene::HUDFrame* frame = root.addFrame({20, 20}, {300, 200}, 0x10001, "Panel");
    frame->backgroundColor = 0xff203040;
    frame->titleColor = 0xff1177dd;
    // Empty titles here and on the rows keep glyphs away from the sampled pixels.
    Scene::HUDButton* button = frame->addButton({10, 30}, {80, 24}, 1, "");
    button->active = true;
    button->activeBackgroundColor = 0xff445566;
    Scene::HUDList* list = frame->addList({100, 30}, {150, 70}, 0x10001);
    list->backgroundColor = 0xffffffff;
    list->addItem("", 0, 0);
    list->addItem("", 0, 0);
    list->setSelected(1, true);

    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;
    // Pixels are read inside the paint callback, right after the drawing. It captures locals by
    // reference, so it must run while they exist.
    painter.paint = [&] {
        // A black backdrop gives the samples outside the frame a known colour.
        engine->drawRect({0, 0}, {800, 600}, Color32(0xff000000), Color32(0), nullptr, {0, 0}, {1, 1});
        root.draw(1.0f);
        rgba = engine->device->readPixels(&width, &height);
    };
    engine->frame(0.02f);
    // Keeps each sample inside the image; the farthest are x = 330 and y = 235.
    ASSERT_GE(width, 400u);
    ASSERT_GE(height, 300u);

    // The last two lie just past the frame, whose right edge is 320 and bottom edge 220.
    const struct {
        int x, y;
        uint32_t rgb;
        const char* what;
    } samples[] = {
        {100, 28, 0x1177dd, "title bar"},
        {200, 200, 0x203040, "frame body"},
        {60, 62, 0x445566, "active button"},
        {150, 60, 0xffffff, "list row 0"},
        {150, 74, 0x0000ff, "selected row 1"},
        {265, 75, 0x999999, "thumb filling the track"},
        {330, 100, 0x000000, "right of the frame"},
        {100, 235, 0x000000, "below the frame"},
    };
    for (const auto& s : samples) {
        // Rows run from the top, 4 bytes a pixel: in an 800 wide image (100, 28) starts at byte
        // 90000.
        const uint8_t* p = &rgba[(size_t(s.y) * width + size_t(s.x)) * 4];
        EXPECT_TRUE(near(rgba, width, s.x, s.y, s.rgb))
            << s.what << ": " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
    }
}
