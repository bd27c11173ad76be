/*
 * Sets up a root widget on a headless 800 by 600 engine and turns the calls its device records
 * back into shapes that tests compare. A test draws through render, which empties the recording,
 * draws the widget and hands over to decode. decode tells shapes apart by primitive type,
 * primitive count and whether a texture is bound, and reads text back by matching glyph corners in
 * the font atlas. Expected texts are made by drawing them through the same engine, so they share
 * that recording and follow the real font.
 */
#include "HUDScreen.h"

#include <cmath>
#include <cstring>
#include <map>

#include "platform/text/Font.h"

namespace {

// Must match the vertices the engine submits field by field, 24 bytes each, because the recorded
// bytes are copied straight over it.
struct V {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

std::vector<V> verticesOf(const gpu::RecordedCall& call) {
    std::vector<V> out(call.bytes.size() / sizeof(V));
    if (!out.empty()) std::memcpy(out.data(), call.bytes.data(), out.size() * sizeof(V));
    return out;
}

// Rounds to thousandths so that exact comparison survives float noise: 19.99996 becomes 20.
float snap(float v) { return std::round(v * 1000.0f) / 1000.0f; }

// Characters by the atlas corner of their glyph.
std::string readGlyphs(const Platform::Font& font, const std::vector<Platform::GlyphQuad>& quads) {
    std::map<std::pair<long, long>, char> byCorner;
    // Starts at 33 because a space draws no glyph. Each character is laid out alone to learn its
    // atlas corner.
    for (int b = 33; b < 256; ++b) {
        const char c = char(b);
        auto q = font.layout(&c, 1, {0, 0, 4000, 4000}, Platform::TextAlign::Left);
        if (q.size() == 1)
            byCorner[{std::lround(q[0].u0 * font.atlasWidth()), std::lround(q[0].v0 * font.atlasHeight())}] = c;
    }
    std::string out;
    for (const auto& q : quads) {
        auto it = byCorner.find({std::lround(q.u0 * font.atlasWidth()), std::lround(q.v0 * font.atlasHeight())});
        // A glyph matching no corner shows as '?', so the comparison fails visibly instead of
        // losing a character.
        out += it == byCorner.end() ? '?' : it->second;
    }
    return out;
}

}  // namespace

bool Shape::operator==(const Shape& o) const {
    return kind == o.kind && x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2 &&
           colour == o.colour && text == o.text && height == o.height;
}

std::ostream& operator<<(std::ostream& out, const Shape& s) {
    // Indexed by kind, so the order must be that of Shape::Kind.
    static const char* const names[] = {"fill", "outline", "line", "triangle", "text"};
    out << names[s.kind] << "(" << s.x0 << "," << s.y0;
    if (s.kind != Shape::Text) out << " " << s.x1 << "," << s.y1;
    if (s.kind == Shape::Triangle) out << " " << s.x2 << "," << s.y2;
    if (s.kind == Shape::Text) out << " \"" << s.text << "\" h" << s.height;
    // std::dec puts the stream back, or later numbers would print in hexadecimal.
    out << " #" << std::hex << s.colour << std::dec << ")";
    return out;
}

static Shape make(Shape::Kind kind, float x0, float y0, float x1, float y1, uint32_t colour) {
    Shape s(kind);
    s.x0 = snap(x0), s.y0 = snap(y0), s.x1 = snap(x1), s.y1 = snap(y1);
    s.colour = colour;
    return s;
}
Shape fill(float x0, float y0, float x1, float y1, uint32_t c) { return make(Shape::Fill, x0, y0, x1, y1, c); }
Shape outline(float x0, float y0, float x1, float y1, uint32_t c) { return make(Shape::Outline, x0, y0, x1, y1, c); }
Shape line(float x0, float y0, float x1, float y1, uint32_t c) { return make(Shape::Line, x0, y0, x1, y1, c); }
Shape triangle(float ax, float ay, float bx, float by, float cx, float cy, uint32_t c) {
    Shape s = make(Shape::Triangle, ax, ay, bx, by, c);
    s.x2 = snap(cx), s.y2 = snap(cy);
    return s;
}

void HUDScreen::SetUp() {
    settings.fullscreen = 0;
    settings.width = 800;
    settings.height = 600;
    // The engine takes the device over; this pointer is only for reading calls and is invalid
    // after TearDown.
    device = new gpu::RecordingDevice(800, 600);
    engine.reset(Render::DXRenderEngine::createHeadless(&settings, device));
    root.reset(new Scene::HUDControl(engine.get(), nullptr));
}

void HUDScreen::TearDown() {
    // The widgets were built on the engine's pointer, so they go first.
    root.reset();
    engine.reset();
}

std::vector<Shape> HUDScreen::render(Scene::HUDControl* widget, float opacity) {
    device->clearCalls();
    widget->draw(opacity);
    return decode();
}

std::vector<Shape> HUDScreen::decode() const {
    std::vector<Shape> out;
    // Only a texture set within the recording counts. It separates glyphs from lines, which share
    // the triangle list type.
    const void* texture = nullptr;
    for (const gpu::RecordedCall& call : device->calls) {
        if (std::strcmp(call.name, "setTexture") == 0) texture = call.object;
        if (std::strcmp(call.name, "drawPrimitiveUP") != 0) continue;
        const auto type = gpu::PrimitiveType(call.ints[0]);
        const int64_t primitives = call.ints[1];
        std::vector<V> v = verticesOf(call);
        if (type == gpu::PrimitiveType::TriangleStrip && primitives == 2) {
            out.push_back(fill(v[0].x, v[0].y, v[3].x, v[3].y, v[0].colour));
        } else if (type == gpu::PrimitiveType::LineStrip && primitives == 4) {
            out.push_back(outline(v[0].x, v[0].y, v[2].x, v[2].y, v[0].colour));
        } else if (type == gpu::PrimitiveType::TriangleStrip && primitives == 1) {
            out.push_back(triangle(v[0].x, v[0].y, v[1].x, v[1].y, v[2].x, v[2].y, v[0].colour));
        } else if (type == gpu::PrimitiveType::TriangleList && !texture) {
            // A line arrives as a thin quad. The midpoints of its two short ends give back the end
            // points: (10, 4) and (10, 6) give (10, 5).
            out.push_back(line((v[0].x + v[1].x) / 2, (v[0].y + v[1].y) / 2, (v[2].x + v[5].x) / 2,
                               (v[2].y + v[5].y) / 2, v[0].colour));
        } else if (type == gpu::PrimitiveType::TriangleList) {
            // The bound atlas tells which font was used, and the key of that entry is the text
            // height.
            for (const auto& entry : engine->fonts) {
                if (entry.second.atlas != texture || !entry.second.font) continue;
                std::vector<Platform::GlyphQuad> quads;
                for (size_t i = 0; i + 5 < v.size(); i += 6)
                    quads.push_back({v[i].x, v[i].y, v[i + 2].x, v[i + 2].y, v[i].u, v[i].v, v[i + 2].u, v[i + 2].v});
                Shape s(Shape::Text);
                s.x0 = snap(quads[0].x0), s.y0 = snap(quads[0].y0);
                s.colour = v[0].colour;
                s.text = readGlyphs(*entry.second.font, quads);
                s.height = entry.first;
                out.push_back(s);
            }
        }
    }
    return out;
}

Shape HUDScreen::text(const char* chars, float x0, float y0, float x1, float y1, unsigned height, uint32_t colour) {
    // Replaces the recording, so anything drawn earlier must have been decoded before.
    device->clearCalls();
    engine->drawText({x0, y0}, {x1, y1}, chars, height, Color32(colour), -1);
    std::vector<Shape> drawn = decode();
    // A string of spaces alone draws nothing, fails here, and gives an empty text shape back so
    // that the test goes on.
    EXPECT_EQ(drawn.size(), 1u) << "no glyphs for \"" << chars << "\"";
    return drawn.empty() ? Shape(Shape::Text) : drawn[0];
}

std::vector<Shape> HUDScreen::only(const std::vector<Shape>& shapes, Shape::Kind kind) {
    std::vector<Shape> out;
    for (const Shape& s : shapes)
        if (s.kind == kind) out.push_back(s);
    return out;
}

bool HUDScreen::press(int x, int y, uint16_t button) {
    return root->onMouseDown(ScreenPoint(int16_t(x), int16_t(y)), button, false, false, 0);
}

void HUDScreen::moveTo(int x, int y, int dx, int dy, uint16_t buttons) {
    root->onMouseMove(ScreenPoint(int16_t(x), int16_t(y)), ScreenPoint(int16_t(dx), int16_t(dy)), buttons, false,
                      false, 0);
}
