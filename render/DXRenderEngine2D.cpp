// 2D drawing of the engine: clip rectangle, lines, rectangles, triangles and text.
#include <cmath>

#include "platform/text/Font.h"
#include "render/DXRenderEngine.h"
#include "render/DXTexture.h"

namespace Render {
namespace {

// x, y, z, colour, u, v: 24 bytes. Untextured draws declare only position and colour.
struct Vertex2D {
    // The member order is fixed by the vertex format flags below: position, colour, then texture
    // coordinates. Reordering them would make the device read the wrong bytes.
    float x, y, z;
    uint32_t colour;
    float u, v;
};
// sizeof(Vertex2D) is the stride of the draws below, so padding or an added member would shift
// every vertex after the first.
static_assert(sizeof(Vertex2D) == 24, "2D vertex layout");

// Untextured draws use the same 24-byte stride, so the device steps over u and v without reading
// them.
constexpr uint32_t FVF_COLOUR = gpu::FvfXYZ | gpu::FvfDiffuse;
constexpr uint32_t FVF_TEXTURED = gpu::FvfXYZ | gpu::FvfDiffuse | gpu::FvfTex1;

Vertex2D vertex(float x, float y, uint32_t colour, float u = 0.0f, float v = 0.0f) { return {x, y, 0.0f, colour, u, v}; }

// A text box corner in whole pixels, truncated toward zero. A corner far
// beyond any screen is held at a million pixels and one that is not a number
// is 0, so that the conversion stays defined whatever a layout gave.
int32_t textCorner(float value) {
    constexpr float limit = 1.0e6f;
    // Has to come first: comparisons with NaN are false, so it would pass both limits and reach
    // the cast, which is undefined for it. Infinities are caught by the limits. For example -3.7
    // gives -3 and 2.5e9 gives 1000000.
    if (std::isnan(value)) return 0;
    if (value > limit) return int32_t(limit);
    if (value < -limit) return -int32_t(limit);
    return int32_t(value);
}

}  // namespace

// Hands over a plain pointer; textFont() stores it in the map and releaseFonts() deletes it. A
// replacement for makeFont must return a font that can be deleted the same way.
Platform::Font* DXRenderEngine::defaultFont(unsigned height) { return Platform::Font::create("Arial", height).release(); }

// Must run while the device still exists, as the atlases and the sprite belong to it. The map and
// the pointer are emptied too, so a second call finds nothing to release.
void DXRenderEngine::releaseFonts() {
    for (auto& entry : fonts) {
        delete entry.second.font;
        if (entry.second.atlas) entry.second.atlas->release();
    }
    fonts.clear();
    if (textSprite) textSprite->release();
    textSprite = nullptr;
}

// The rectangle stays in force for later draws until clearClipRect() or another call replaces it.
void DXRenderEngine::setClipRect(const ScreenPoint& topLeft, const ScreenPoint& bottomRight) {
    if (!device) return;
    device->setRenderState(gpu::RenderState::ScissorTestEnable, 1);
    device->setScissorRect({topLeft.x, topLeft.y, bottomRight.x, bottomRight.y});
}

void DXRenderEngine::clearClipRect() {
    if (!device) return;
    device->setRenderState(gpu::RenderState::ScissorTestEnable, 0);
}

// Draws the line as a rectangle of two triangles, pushed out by half the width to either side.
// From (0, 0) to (10, 0) with width 2, theta is 90 degrees and the offset (0, -1), so the corners
// lie at y = 1 and y = -1. A line of no length gives triangles without area.
void DXRenderEngine::drawLine(const Vector2D& from, const Vector2D& to, const Color32& colour, float width) {
    if (!device) return;
    float theta = std::atan2(to.x - from.x, to.y - from.y);
    float c = std::cos(-theta), s = std::sin(-theta), h = width * 0.5f;
    float px = h * c, py = h * s;
    uint32_t argb = colour.toARGB();
    const Vertex2D v[6] = {vertex(from.x - px, from.y - py, argb), vertex(from.x + px, from.y + py, argb),
                           vertex(to.x + px, to.y + py, argb),     vertex(from.x - px, from.y - py, argb),
                           vertex(to.x + px, to.y + py, argb),     vertex(to.x - px, to.y - py, argb)};
    device->setFVF(FVF_COLOUR);
    device->setTexture(0, nullptr);
    device->drawPrimitiveUP(gpu::PrimitiveType::TriangleList, 2, v, sizeof(Vertex2D));
}

// Fill and border are separate draws, with the border second so that it lies on top. A part is
// skipped when its packed colour is 0, meaning all four channels are 0; a transparent colour with
// other channels set is still submitted.
void DXRenderEngine::drawRect(const Vector2D& topLeft, const Vector2D& bottomRight, const Color32& fill,
                              const Color32& border, Texture* texture, const Vector2D& uvTopLeft,
                              const Vector2D& uvBottomRight) {
    if (!device) return;
    uint32_t fillColour = fill.toARGB();
    if (fillColour != 0) {
        // Strip order: top left, top right, bottom left, bottom right. The two triangles share the
        // diagonal between the middle two.
        const Vertex2D v[4] = {vertex(topLeft.x, topLeft.y, fillColour, uvTopLeft.x, uvTopLeft.y),
                               vertex(bottomRight.x, topLeft.y, fillColour, uvBottomRight.x, uvTopLeft.y),
                               vertex(topLeft.x, bottomRight.y, fillColour, uvTopLeft.x, uvBottomRight.y),
                               vertex(bottomRight.x, bottomRight.y, fillColour, uvBottomRight.x, uvBottomRight.y)};
        // A null texture, or one that is not a DXTexture, gives null here, and the rectangle is
        // drawn in plain colour.
        DXTexture* dx = dynamic_cast<DXTexture*>(texture);
        device->setFVF(FVF_TEXTURED);
        device->setTexture(0, dx ? dx->image : nullptr);
        device->drawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 2, v, sizeof(Vertex2D));
    }
    uint32_t borderColour = border.toARGB();
    if (borderColour != 0) {
        // The first corner is repeated at the end, so the strip's four lines close the outline.
        const Vertex2D v[5] = {vertex(topLeft.x, topLeft.y, borderColour), vertex(bottomRight.x, topLeft.y, borderColour),
                               vertex(bottomRight.x, bottomRight.y, borderColour),
                               vertex(topLeft.x, bottomRight.y, borderColour), vertex(topLeft.x, topLeft.y, borderColour)};
        device->setFVF(FVF_COLOUR);
        device->setTexture(0, nullptr);
        device->drawPrimitiveUP(gpu::PrimitiveType::LineStrip, 4, v, sizeof(Vertex2D));
    }
}

// Follows drawRect(): fill first, outline over it, and either is left out when its packed colour
// is 0. The outline repeats corner a to close its three lines.
void DXRenderEngine::drawTriangle(const Vector2D& a, const Vector2D& b, const Vector2D& c, const Color32& fill,
                                  const Color32& outline) {
    if (!device) return;
    uint32_t fillColour = fill.toARGB();
    if (fillColour != 0) {
        const Vertex2D v[3] = {vertex(a.x, a.y, fillColour), vertex(b.x, b.y, fillColour), vertex(c.x, c.y, fillColour)};
        device->setFVF(FVF_COLOUR);
        device->setTexture(0, nullptr);
        device->drawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 1, v, sizeof(Vertex2D));
    }
    uint32_t outlineColour = outline.toARGB();
    if (outlineColour != 0) {
        const Vertex2D v[4] = {vertex(a.x, a.y, outlineColour), vertex(b.x, b.y, outlineColour),
                               vertex(c.x, c.y, outlineColour), vertex(a.x, a.y, outlineColour)};
        device->setFVF(FVF_COLOUR);
        device->setTexture(0, nullptr);
        device->drawPrimitiveUP(gpu::PrimitiveType::LineStrip, 3, v, sizeof(Vertex2D));
    }
}

// Finds or makes the entry for a height. A failed font is stored as null too, so it is not tried
// again at each text. The returned reference stays valid as heights are added, because map entries
// do not move; releaseFonts() ends it.
const DXRenderEngine::TextFont& DXRenderEngine::textFont(unsigned height) {
    auto found = fonts.find(height);
    if (found == fonts.end()) {
        TextFont entry;
        entry.font = makeFont ? makeFont(height) : nullptr;
        found = fonts.emplace(height, entry).first;
    }
    // The atlas once there is a device to hold it (a width may be asked before).
    TextFont& entry = found->second;
    if (entry.font && !entry.atlas && device && !entry.atlasTried) {
        // Set before the attempt, so a failed atlas is not made again on every draw. If the upload
        // fails the texture is released, and drawText() then skips this height while textWidth()
        // still works.
        entry.atlasTried = true;
        entry.atlas = device->createTexture(entry.font->atlasWidth(), entry.font->atlasHeight(), 1, 0,
                                            gpu::Format::A8B8G8R8, gpu::Pool::Managed);
        std::vector<uint8_t> rgba = entry.font->atlasRGBA();
        if (entry.atlas && !entry.atlas->upload(0, rgba.data(), rgba.size())) {
            entry.atlas->release();
            entry.atlas = nullptr;
        }
    }
    return entry;
}

// Needs the font but no atlas or device, so text can be measured before set-up. Without a font the
// width is 0.
float DXRenderEngine::textWidth(const String& text, unsigned height) {
    const TextFont& font = textFont(height);
    return font.font ? float(font.font->lineWidth(text.data, text.length)) : 0.0f;
}

void DXRenderEngine::drawText(const Vector2D& topLeft, const Vector2D& bottomRight, const String& text, unsigned height,
                              const Color32& colour, int8_t align) {
    // Tested before textFont(), so invisible text does not cause a font to be made.
    if (colour.a == 0) return;
    const TextFont& font = textFont(height);
    if (!font.font || !font.atlas || !device) return;  // no font could be made: nothing to draw with

    Platform::TextBox box{textCorner(topLeft.x), textCorner(topLeft.y), textCorner(bottomRight.x),
                          textCorner(bottomRight.y)};
    Platform::TextAlign how = align == -1 ? Platform::TextAlign::Left
                              : align == 1 ? Platform::TextAlign::Right
                                           : Platform::TextAlign::Centre;
    std::vector<Platform::GlyphQuad> quads = font.font->layout(text.data, text.length, box, how);
    if (quads.empty()) return;
    // A sprite of its own, because frame() already has the engine's sprite begun while the
    // children draw their overlays.
    if (!textSprite) textSprite = device->createSprite();
    float atlasW = float(font.atlas->width()), atlasH = float(font.atlas->height());
    uint32_t argb = colour.toARGB();
    textSprite->begin(gpu::Sprite::AlphaBlend);
    for (const Platform::GlyphQuad& q : quads) {
        // Turns the 0 to 1 atlas coordinates back into whole texels: 0.25 of a 256-texel atlas is
        // 64. Rounding is needed because a product such as 63.99999 would be truncated to 63 and
        // shift the glyph by a texel.
        gpu::Rect source{int32_t(std::lround(q.u0 * atlasW)), int32_t(std::lround(q.v0 * atlasH)),
                         int32_t(std::lround(q.u1 * atlasW)), int32_t(std::lround(q.v1 * atlasH))};
        const float position[3] = {q.x0, q.y0, 0.0f};
        textSprite->draw(font.atlas, &source, nullptr, position, argb);
    }
    // Ended within the call, so the glyphs are drawn under the clip rectangle in force now and not
    // one set later.
    textSprite->end();
}

}  // namespace Render
