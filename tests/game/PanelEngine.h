/*
 * Stands in for the real engine by overriding its four 2D calls, each of which appends one record
 * to a list instead of drawing. The list keeps the order of the calls, so a test can check what
 * lies over what. It grows until a test clears it, which is needed between two draws that are to
 * be judged apart.
 */
#pragma once
// An engine that records every 2D call of the overlay panels with its
// corners, colours, texture, texture coordinates and text.
#include <string>
#include <utility>
#include <vector>
#include "render/RenderEngine.h"

class PanelEngine : public Render::RenderEngine {
public:
    // A rectangle, line or text has four values in points, a triangle six. Fields that a kind does
    // not use keep the defaults given here.
    struct Item {
        char kind = 0;  // 'r' rectangle, 'v' triangle, 'l' line, 't' text
        std::vector<float> points;  // corners as x, y pairs
        uint32_t fill = 0, border = 0;
        Render::Texture* texture = nullptr;
        float uv[4] = {0, 0, 0, 0};
        std::string text;
        unsigned height = 0;
        int align = 0;
        float width = 0;
    };
    std::vector<Item> items;

    // Starts the base without a window and sets only the screen size, from which the panels work
    // out their places.
    explicit PanelEngine(int width = 800, int height = 600) : RenderEngine(NoWindow{}, nullptr) {
        settings.width = uint16_t(width);
        settings.height = uint16_t(height);
    }
    void drawRect(const Vector2D& a, const Vector2D& b, const Color32& fill, const Color32& border,
                  Render::Texture* texture, const Vector2D& uvA, const Vector2D& uvB) override {
        Item i = item('r', {a.x, a.y, b.x, b.y}, fill.toARGB(), border.toARGB());
        i.texture = texture;
        i.uv[0] = uvA.x, i.uv[1] = uvA.y, i.uv[2] = uvB.x, i.uv[3] = uvB.y;
        items.push_back(i);
    }
    void drawTriangle(const Vector2D& a, const Vector2D& b, const Vector2D& c, const Color32& fill,
                      const Color32& outline) override {
        items.push_back(item('v', {a.x, a.y, b.x, b.y, c.x, c.y}, fill.toARGB(), outline.toARGB()));
    }
    void drawLine(const Vector2D& a, const Vector2D& b, const Color32& colour, float width) override {
        Item i = item('l', {a.x, a.y, b.x, b.y}, colour.toARGB(), 0);
        i.width = width;
        items.push_back(i);
    }
    void drawText(const Vector2D& a, const Vector2D& b, const String& text, unsigned height, const Color32& colour,
                  int8_t align) override {
        Item i = item('t', {a.x, a.y, b.x, b.y}, colour.toARGB(), 0);
        // Copied into the record, so it stays valid after the caller's text is gone.
        i.text = text.c_str();
        i.height = height;
        i.align = align;
        items.push_back(i);
    }

    static Item item(char kind, std::vector<float> points, uint32_t fill, uint32_t border) {
        Item i;
        i.kind = kind;
        i.points = std::move(points);
        i.fill = fill;
        i.border = border;
        return i;
    }
    std::vector<Item> ofKind(char kind) const {
        std::vector<Item> out;
        for (const Item& i : items)
            if (i.kind == kind) out.push_back(i);
        return out;
    }
    // Looks at rectangles only; passing null finds the ones drawn without a texture.
    std::vector<Item> withTexture(const Render::Texture* texture) const {
        std::vector<Item> out;
        for (const Item& i : items)
            if (i.kind == 'r' && i.texture == texture) out.push_back(i);
        return out;
    }
};
