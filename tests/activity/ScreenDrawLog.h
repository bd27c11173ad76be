/*
 * Turns each 2D call into a plain value record that a test can compare, search and print. The free
 * functions rect, line, triangle and text build such records; the engine's overrides build theirs
 * through the same functions, so an expected record and a logged one agree in every field that the
 * call does not set. The overrides only append to one list and draw nothing. That list grows over
 * successive draws, so a test that wants a single frame clears it first.
 */
#pragma once
// An engine without a window that logs the 2D calls of the activity screens,
// with their arguments, in the order made.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "render/RenderEngine.h"

struct Drawn {
    enum Kind { Rect, Line, Triangle, Text } kind = Rect;
    Vector2D a, b, c;         // Rect/Text: corners; Line: ends; Triangle: corners
    uint32_t colour = 0;      // fill, line or text colour
    uint32_t border = 0;      // Rect border, Triangle outline
    const Render::Texture* texture = nullptr;
    float width = 0;          // Line
    std::string text;
    unsigned height = 0;
    // An int, not the int8_t that drawText takes, because a stream would print an int8_t as a
    // character.
    int align = -1;

    // The texture takes no part: a record from rect(), whose texture is null, equals a textured
    // rectangle with the same corners and colours. A test that cares about the texture has to look
    // at the field itself.
    bool operator==(const Drawn& o) const {
        return kind == o.kind && a == o.a && b == o.b && c == o.c && colour == o.colour && border == o.border &&
               width == o.width && text == o.text && height == o.height && align == o.align;
    }
};

// GoogleTest uses this to print a record when an expectation fails, for example text(263,270
// 297,286 "D11" h14 align -1 #ffd8dddd border #0).
inline std::ostream& operator<<(std::ostream& out, const Drawn& d) {
    // Indexed by kind, so the order must follow the enum.
    static const char* const names[] = {"rect", "line", "triangle", "text"};
    out << names[d.kind] << "(" << d.a.x << "," << d.a.y << " " << d.b.x << "," << d.b.y;
    if (d.kind == Drawn::Triangle) out << " " << d.c.x << "," << d.c.y;
    if (d.kind == Drawn::Text) out << " \"" << d.text << "\" h" << d.height << " align " << d.align;
    if (d.kind == Drawn::Line) out << " w" << d.width;
    // std::hex stays set on the stream, so std::dec is put back for whatever the caller prints
    // next.
    out << std::hex << " #" << d.colour << " border #" << d.border << std::dec << ")";
    return out;
}

inline Drawn rect(float x0, float y0, float x1, float y1, uint32_t fill, uint32_t border) {
    Drawn d;
    d.kind = Drawn::Rect, d.a = {x0, y0}, d.b = {x1, y1}, d.colour = fill, d.border = border;
    return d;
}
inline Drawn line(float x0, float y0, float x1, float y1, uint32_t colour, float width) {
    Drawn d;
    d.kind = Drawn::Line, d.a = {x0, y0}, d.b = {x1, y1}, d.colour = colour, d.width = width;
    return d;
}
inline Drawn triangle(float ax, float ay, float bx, float by, float cx, float cy, uint32_t fill, uint32_t outline) {
    Drawn d;
    d.kind = Drawn::Triangle, d.a = {ax, ay}, d.b = {bx, by}, d.c = {cx, cy}, d.colour = fill, d.border = outline;
    return d;
}
inline Drawn text(float x0, float y0, float x1, float y1, const std::string& s, unsigned height, uint32_t colour,
                  int align = -1) {
    Drawn d;
    d.kind = Drawn::Text, d.a = {x0, y0}, d.b = {x1, y1}, d.text = s, d.height = height, d.colour = colour;
    d.align = align;
    return d;
}

class DrawLog : public Render::RenderEngine {
public:
    std::vector<Drawn> calls;
    float charWidth = 0.0f;  // what textWidth gives per byte; 0 like an engine without fonts

    DrawLog(uint16_t width = 800, uint16_t height = 600) : RenderEngine(NoWindow{}, nullptr) {
        // Set after the base constructor has run; a test may change them again between draws to
        // imitate another window size.
        settings.width = width;
        settings.height = height;
    }

    void drawLine(const Vector2D& a, const Vector2D& b, const Color32& colour, float width) override {
        calls.push_back(line(a.x, a.y, b.x, b.y, colour.toARGB(), width));
    }
    void drawRect(const Vector2D& a, const Vector2D& b, const Color32& fill, const Color32& border,
                  Render::Texture* texture, const Vector2D&, const Vector2D&) override {
        Drawn d = rect(a.x, a.y, b.x, b.y, fill.toARGB(), border.toARGB());
        d.texture = texture;
        calls.push_back(d);
    }
    void drawTriangle(const Vector2D& a, const Vector2D& b, const Vector2D& c, const Color32& fill,
                      const Color32& outline) override {
        calls.push_back(triangle(a.x, a.y, b.x, b.y, c.x, c.y, fill.toARGB(), outline.toARGB()));
    }
    void drawText(const Vector2D& a, const Vector2D& b, const String& s, unsigned height, const Color32& colour,
                  int8_t align) override {
        calls.push_back(text(a.x, a.y, b.x, b.y, s.c_str(), height, colour.toARGB(), align));
    }

    // The height is ignored: with charWidth 7, "D11" measures 21 at any text size.
    float textWidth(const String& s, unsigned) override { return charWidth * float(s.length); }

    std::vector<Drawn> of(Drawn::Kind kind) const {
        std::vector<Drawn> out;
        for (const Drawn& d : calls)
            if (d.kind == kind) out.push_back(d);
        return out;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const Drawn& d : calls)
            if (d.kind == Drawn::Text) out.push_back(d.text);
        return out;
    }
    // The text call drawing exactly this text; null when none.
    const Drawn* find(const std::string& s) const {
        // The first match wins. The pointer leads into calls, so it is valid only until the next
        // logged call or a clear.
        for (const Drawn& d : calls)
            if (d.kind == Drawn::Text && d.text == s) return &d;
        return nullptr;
    }
    bool has(const Drawn& wanted) const {
        // Neither position in the log nor repeats matter here; compare calls by index to check the
        // order.
        for (const Drawn& d : calls)
            if (d == wanted) return true;
        return false;
    }
};
