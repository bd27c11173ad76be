// The activity's status bar drawn on the OpenGL backend (headless window),
// read back and checked at sample pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "activity/Activity.h"
#include "fixtures/GLFrame.h"
#include "fixtures/TempDir.h"
#include "foundation/PackIndex.h"
#include "game/Game.h"
#include "foundation/InputControl.h"
#include "platform/gpu/GpuSystem.h"
#include "render/DXRenderEngine.h"
#include "render/RenderWindowChild.h"
#include "scene/World.h"

namespace {

// Draws one activity overlay twice on a real OpenGL device, first over black and then over white,
// and judges the status bar from the pixels read back. Black shows where the light status text
// lands, while white shows how far the translucent bar darkens what lies under it. This stub
// stands in for a cab: it supplies a fixed status text and answers -1 to every control lookup.
class StatusControls : public InputControl {
public:
    int controlIndex(const String&) override { return -1; }
    String getStatusText() override { return "Cab Cab"; }
};

// Pixels are stored row by row, four bytes each: at width 1000, channel 0 of (2, 1) is byte (1000
// + 2) * 4 = 4008.
int channel(const std::vector<uint8_t>& rgba, uint32_t width, int x, int y, int c) {
    return rgba[(size_t(y) * width + size_t(x)) * 4 + size_t(c)];
}

}  // namespace

TEST(ActivityStatusBarGL, DarkensTheBottomSixteenRows) {
    TempDir dir;
    resetPackIndex();
    dir.writeFile("Data/Global/Style/ActivityMenu.xml", "<control/>");
    dir.writeFile("Data/test/Activities/a.xml", "<activity mappack=\"test\" mapfile=\"m.map\" name=\"A\"/>");
    GLFrame::Painter painter;
    std::string error;
    std::unique_ptr<Render::DXRenderEngine> engine(GLFrame::overlayEngine(&painter, &error));
    ASSERT_NE(engine, nullptr) << error;

    Game game;
    game.engine = engine.get();
    game.world = new Scene::World(engine.get(), &game);
    testing::internal::CaptureStdout();
    std::unique_ptr<Activity> mode(new Activity(&game, "test", "a.xml", "test", "m.map", 0));
    testing::internal::GetCapturedStdout();
    StatusControls cab;
    mode->cabInput = &cab;

    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;
    uint32_t background = 0xff000000;
    // Everything is captured by reference, so a later change of background takes effect in the
    // next frame, and rgba holds the pixels of the latest one. The full-window rectangle has to
    // come before the overlay, or it would cover the bar.
    painter.paint = [&] {
        engine->drawRect({0, 0}, {float(engine->settings.width), float(engine->settings.height)},
                         Color32(background), Color32(0), nullptr, {0, 0}, {1, 1});
        mode->drawOverlay();
        rgba = engine->device->readPixels(&width, &height);
    };
    engine->frame(0.02f);
    ASSERT_EQ(width, uint32_t(engine->settings.width));
    ASSERT_EQ(height, uint32_t(engine->settings.height));

    // The status text lands, left-aligned, in the bottom 16 rows.
    auto brightIn = [&](int top, int bottom, int left, int right) {
        // Counts pixels whose first channel exceeds 128; the bottom and right limits are
        // exclusive.
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (channel(rgba, width, x, y, 0) > 128) ++count;
        return count;
    };
    const int h = int(height), w = int(width);
    EXPECT_GT(brightIn(h - 16, h, 0, 60), 10) << "status text";
    EXPECT_EQ(brightIn(h - 40, h - 16, 0, w), 0) << "nothing above the bar";
    EXPECT_EQ(brightIn(h - 16, h, 60, w), 0) << "no clock without a traffic-control system";

    // On white the bar's quarter-opaque black fill darkens the bottom rows
    // (2D drawing keeps every pixel that is not fully transparent).
    background = 0xffffffff;
    engine->frame(0.02f);
    // A quarter-opaque black leaves three quarters of white, 255 * 0.75 = 191.25; the tolerance of
    // 4 absorbs rounding.
    EXPECT_NEAR(channel(rgba, width, w - 10, h - 8, 0), 191, 4) << "under the bar";
    EXPECT_EQ(channel(rgba, width, w - 10, h - 24, 0), 255) << "above the bar";
    // cab is declared after mode and would be destroyed before it, so the pointer is cleared and
    // the mode released while cab still exists.
    mode->cabInput = nullptr;
    mode.reset();
    resetPackIndex();
}
