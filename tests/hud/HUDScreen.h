#pragma once
// Widgets drawn by an engine on the recording device, read back as shapes:
// filled rectangles, outlines, lines, triangles and texts (the glyphs of a
// text are read back into its characters; spaces draw no glyph).
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "hud/HUDControl.h"
#include "platform/gpu/RecordingDevice.h"
#include "render/DXRenderEngine.h"

struct Shape {
    enum Kind { Fill, Outline, Line, Triangle, Text } kind = Fill;

    Shape() = default;
    explicit Shape(Kind k) : kind(k) {}
    // Fill/Outline: corners; Line: from, to; Triangle: a, b (c in x2, y2);
    // Text: top-left of the first glyph.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    uint32_t colour = 0;
    std::string text;     // Text: the characters drawn
    unsigned height = 0;  // Text: the text height

    bool operator==(const Shape& o) const;
};
std::ostream& operator<<(std::ostream& out, const Shape& s);

Shape fill(float x0, float y0, float x1, float y1, uint32_t colour);
Shape outline(float x0, float y0, float x1, float y1, uint32_t colour);
Shape line(float x0, float y0, float x1, float y1, uint32_t colour);
Shape triangle(float ax, float ay, float bx, float by, float cx, float cy, uint32_t colour);

struct HUDScreen : ::testing::Test {
    RenderSettings settings;
    gpu::RecordingDevice* device = nullptr;  // owned by the engine
    std::unique_ptr<Render::DXRenderEngine> engine;
    std::unique_ptr<Scene::HUDControl> root;

    void SetUp() override;
    void TearDown() override;

    // Draws the widget at opacity and returns what reached the device.
    std::vector<Shape> render(Scene::HUDControl* widget, float opacity = 1.0f);
    // What the engine draws for text left-aligned in the box (x0, y0)-(x1, y1).
    Shape text(const char* text, float x0, float y0, float x1, float y1, unsigned height, uint32_t colour);
    // Only the shapes of one kind.
    static std::vector<Shape> only(const std::vector<Shape>& shapes, Shape::Kind kind);
    // Presses at (x, y) on the root with the given button code.
    bool press(int x, int y, uint16_t button = 1);
    void moveTo(int x, int y, int dx, int dy, uint16_t buttons);

private:
    std::vector<Shape> decode() const;
};

// A listener that logs what reaches it.
struct Log : Scene::HUDListener {
    std::vector<int> ids;
    std::vector<std::pair<int, int>> rows;
    void clicked(int32_t id) { ids.push_back(id); }
    void row(int32_t id, int32_t index) { rows.push_back({id, index}); }
};
