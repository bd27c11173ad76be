/*
 * Lets tests check what the schematic panel draws without a window or a graphics device. The
 * engine overrides the 2D calls and appends each to one list in the order made; tests render the
 * panel, then search that list by kind, text or end points. The list grows until a test clears it,
 * so it has to be emptied between frames that are to be judged apart. The helpers put blocks
 * straight into a control, parse a style text, and supply two clocks for the two phases of
 * blinking.
 */
#pragma once
// An engine that records the schematic panel's 2D calls, and small panel
// layouts built directly in the model.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "foundation/XMLNode.h"
#include "render/RenderEngine.h"
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/Control.h"
#include "traffic/GridPoint.h"
#include "traffic/SchematicDisplay.h"

// One type serves all kinds of call. What a kind does not use keeps its zero default, so a test
// can read any field of any record.
struct DrawCall {
    enum Kind { Line, Rect, Triangle, Text, Clip, Unclip } kind;
    Vector2D a, b, c;
    DrawCall(Kind k, Vector2D a_ = {}, Vector2D b_ = {}, Vector2D c_ = {}) : kind(k), a(a_), b(b_), c(c_) {}
    uint32_t colour = 0, border = 0;
    float width = 0;
    std::string text;
    unsigned height = 0;
};

class RecordingEngine : public Render::RenderEngine {
public:
    std::vector<DrawCall> calls;
    float charWidth = 0.0f;  // what textWidth gives per byte; 0 like an engine without fonts
    float textWidth(const String& text, unsigned) override { return charWidth * float(text.length); }
    // Uses the base class's constructor for running without a window.
    RecordingEngine() : RenderEngine(NoWindow{}, nullptr) {}
    void setClipRect(const ScreenPoint& a, const ScreenPoint& b) override {
        calls.push_back(DrawCall(DrawCall::Clip, Vector2D(a.x, a.y), Vector2D(b.x, b.y)));
    }
    void clearClipRect() override { calls.push_back(DrawCall(DrawCall::Unclip)); }
    void drawLine(const Vector2D& a, const Vector2D& b, const Color32& colour, float width) override {
        DrawCall d(DrawCall::Line, a, b);
        d.colour = colour.toARGB();
        d.width = width;
        calls.push_back(d);
    }
    // The fill is kept as colour and the outline as border; the texture and its coordinates are
    // not recorded.
    void drawRect(const Vector2D& a, const Vector2D& b, const Color32& fill, const Color32& border, Render::Texture*,
                  const Vector2D&, const Vector2D&) override {
        DrawCall d(DrawCall::Rect, a, b);
        d.colour = fill.toARGB();
        d.border = border.toARGB();
        calls.push_back(d);
    }
    void drawTriangle(const Vector2D& a, const Vector2D& b, const Vector2D& c, const Color32& fill,
                      const Color32& outline) override {
        DrawCall d(DrawCall::Triangle, a, b, c);
        d.colour = fill.toARGB();
        d.border = outline.toARGB();
        calls.push_back(d);
    }
    // The two corners are those of the text's box, so a test can check its width and centring as
    // well as its place.
    void drawText(const Vector2D& a, const Vector2D& b, const String& text, unsigned height, const Color32& colour,
                  int8_t) override {
        DrawCall d(DrawCall::Text, a, b);
        d.text = text.c_str();
        d.height = height;
        d.colour = colour.toARGB();
        calls.push_back(d);
    }
    // Returns copies in drawing order, which tests rely on to tell what was painted over what.
    std::vector<DrawCall> of(DrawCall::Kind kind) const {
        std::vector<DrawCall> out;
        for (const DrawCall& c : calls)
            if (c.kind == kind) out.push_back(c);
        return out;
    }
    // Gives the first exact match, or null. The pointer leads into the list of calls, so it must
    // not be used after the next draw, which clears that list.
    const DrawCall* text(const std::string& t) const {
        for (const DrawCall& c : calls)
            if (c.kind == DrawCall::Text && c.text == t) return &c;
        return nullptr;
    }
    // Lines drawn exactly from a to b.
    std::vector<DrawCall> linesBetween(Vector2D a, Vector2D b) const {
        // Direction counts: a line drawn from b to a is not found.
        std::vector<DrawCall> out;
        for (const DrawCall& c : calls)
            if (c.kind == DrawCall::Line && c.a == a && c.b == b) out.push_back(c);
        return out;
    }
};

// A block of straight elements along the given grid points, entered in the
// system's block map (the system owns and deletes it).
inline TrafficControl::Block* addBlock(Control& control, const char* name,
                                       std::vector<std::pair<int16_t, int16_t>> points) {
    using namespace TrafficControl;
    Block* b = new Block(&control, name);
    // n points give n - 1 elements. Writing the test as i + 1 < size keeps an empty list from
    // wrapping around below zero.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        BlockElement* e = new BlockElement(b);
        e->index = (uint32_t)i;
        e->startPoint = makePoint(points[i].first, points[i].second);
        e->endPoint = makePoint(points[i + 1].first, points[i + 1].second);
        b->elements.push_back(e);
    }
    // With fewer than two points there are no elements, and front() and back() on the empty list
    // would be undefined, so the block's own ends stay as constructed.
    if (!b->elements.empty()) {
        b->startPoint = b->elements.front()->startPoint;
        b->endPoint = b->elements.back()->endPoint;
    }
    control.blocks[b->name] = b;
    return b;
}

// The caller owns the tree and must keep it while using nodes from it.
inline std::unique_ptr<XMLNode> parseStyle(const std::string& xml) {
    return std::unique_ptr<XMLNode>(XMLNode::fromText(xml.c_str(), true, 0));
}

inline double fixedClock() { return 0.75; } // twice is 1: blinking lamps and the caret show
inline double evenClock() { return 1.25; }  // twice is 2: they do not
