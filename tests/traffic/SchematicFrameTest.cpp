// The schematic panel drawn on the OpenGL backend (headless window), read
// back and checked at sample pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "fixtures/GLFrame.h"
#include "SchematicFixtures.h"
#include "platform/gpu/GpuSystem.h"
#include "render/DXRenderEngine.h"
#include "render/RenderWindowChild.h"

TEST(SchematicFrame, PanelTrackAndClipLandOnTheirPixels) {
    GLFrame::Painter painter;
    std::string error;
    std::unique_ptr<Render::DXRenderEngine> engine(GLFrame::overlayEngine(&painter, &error));
    ASSERT_NE(engine, nullptr) << error;

    Control control;
    // At 10 pixels a unit from the corner (100,100), A runs along y = 150 from x = 120 to 700,
    // past the panel's edge at 500; B lies along y = 300 from 120 to 400.
    TrafficControl::Block* a = addBlock(control, "A", {{2, 5}, {60, 5}}); // runs out of the panel
    addBlock(control, "B", {{2, 20}, {30, 20}});
    a->axleCount = 1;
    std::unique_ptr<XMLNode> doc = parseStyle(
        "<skindefault><view grid=\"10,10\" background=\"ff203040\"/>"
        "<blockcolor block=\"ffffffff\" full=\"ffff0000\" start=\"ffffffff\"/><blockline block=\"6\" full=\"6\"/></skindefault>");
    TrafficControl::Display panel(&control, engine.get(), Vector2D(100, 100), Vector2D(500, 400),
                                  doc->getChild("skindefault", "*", true));

    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;
    // Runs inside engine->frame, where drawing is possible. The pixels are read right after the
    // panel has drawn, in the same callback.
    painter.paint = [&] {
        // A black ground over the whole window gives the samples outside the panel a known colour.
        engine->drawRect({0, 0}, {800, 600}, Color32(0xff000000), Color32(0), nullptr, {0, 0}, {1, 1});
        panel.render(1);
        rgba = engine->device->readPixels(&width, &height);
    };
    engine->frame(0.02f);
    // The samples reach x = 550 and y = 300, so these sizes keep the index into the pixels in
    // range; ASSERT stops the test before a bad read.
    ASSERT_GE(width, 600u);
    ASSERT_GE(height, 450u);

    const struct {
        int x, y;
        uint32_t rgb;
        const char* what;
    } samples[] = {
        {300, 150, 0xff0000, "occupied block"},
        {250, 300, 0xffffff, "free block"},
        {300, 250, 0x203040, "panel background"},
        {550, 150, 0x000000, "occupied block clipped at the panel edge"},
        {50, 50, 0x000000, "outside the panel"},
    };
    for (const auto& s : samples) {
        // Four bytes a pixel, rows from the top, each as wide as the frame read back.
        const uint8_t* p = &rgba[(size_t(s.y) * width + size_t(s.x)) * 4];
        const int expected[3] = {int(s.rgb >> 16 & 0xff), int(s.rgb >> 8 & 0xff), int(s.rgb & 0xff)};
        bool near = true;
        // Each channel may be off by up to 12 of 255, so small differences in rendering do not
        // fail the test.
        for (int i = 0; i < 3; ++i)
            if (std::abs(int(p[i]) - expected[i]) > 12) near = false;
        EXPECT_TRUE(near) << s.what << ": " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
    }
}
