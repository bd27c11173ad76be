/*
 * Shows a movable picture with fixed text and answers mouse events for it. A press on the title
 * strip starts a drag, moves then shift the corner that draw() and contains() both work from, and
 * a release ends it. Handlers return true when the panel takes the event; the key handlers take
 * none.
 */
#include "game/CommunicatorPanel.h"
#include "foundation/Color32.h"
#include "foundation/FileKey.h"
#include "foundation/String.h"
#include "foundation/Vector2D.h"
#include "render/RenderEngine.h"

namespace {

const uint32_t TextColour = 0xFF222222;
const unsigned TextHeight = 14;
const int8_t AlignLeft = -1;
const int8_t AlignCentre = 0;

}  // namespace

CommunicatorPanel::CommunicatorPanel(Render::RenderEngine* e) : engine(e) {
    if (!engine) return;
    background = engine->getTexture(hashPackFile("Custom", "/Textures/CommunicatorBack.png"));
    // Adding 0.5 before the cut to an integer rounds to the nearest pixel: a width of 1025 gives
    // 512.5 - 256 + 0.5 = 257.
    x = int16_t(float(engine->settings.width) / 2 - Width / 2 + 0.5f);
    y = int16_t(float(engine->settings.height) / 2 - Height / 2 + 0.5f);
}

bool CommunicatorPanel::contains(const ScreenPoint& p) const {
    int16_t dx = int16_t(p.x - x), dy = int16_t(p.y - y);
    return dx >= 0 && dx <= Width && dy >= 0 && dy <= Height;
}

bool CommunicatorPanel::onChar(char) { return false; }
bool CommunicatorPanel::onKeyDown(uint16_t, bool, bool) { return false; }
bool CommunicatorPanel::onKeyUp(uint16_t) { return false; }

bool CommunicatorPanel::onMouseDown(const ScreenPoint& p, uint16_t, bool, bool, uint8_t) {
    if (!visible || !contains(p)) return false;
    int16_t dx = int16_t(p.x - x), dy = int16_t(p.y - y);
    if (dy < TitleHeight) {
        // A press on the close box sets this too, since the box is part of the strip.
        dragging = 1;
        if (dx > CloseBoxLeft) visible = 0;
    }
    return true;
}

bool CommunicatorPanel::onMouseMove(const ScreenPoint& p, const ScreenPoint& delta, uint16_t, bool, bool, uint8_t) {
    if (!visible) return false;
    // While dragging, the move is taken even where the cursor has left the panel.
    if (dragging) {
        x = int16_t(x + delta.x);
        y = int16_t(y + delta.y);
        return true;
    }
    return contains(p);
}

bool CommunicatorPanel::onMouseUp(const ScreenPoint& p, const ScreenPoint&, uint16_t, bool, bool, uint8_t) {
    // Cleared before the visibility test, because the close box hides the panel while the drag is
    // still on; otherwise a panel shown again would stick to the cursor.
    dragging = 0;
    if (!visible) return false;
    return contains(p);
}

void CommunicatorPanel::draw() {
    if (!visible || !engine) return;
    float l = x, t = y;
    engine->drawRect(Vector2D(l, t), Vector2D(l + Width, t + Height), Color32(0xFFFFFFFFu), Color32(0u), background,
                     Vector2D(0, 0), Vector2D(1, 1));
    engine->drawText(Vector2D(l + 143, t + 26), Vector2D(l + 503, t + 40), "Not logged in", TextHeight,
                     Color32(TextColour), AlignCentre);
    engine->drawText(Vector2D(l + 143, t + 40), Vector2D(l + 503, t + 54),
                     "Sorry, the communicator is not yet functional.", TextHeight, Color32(TextColour), AlignCentre);
    static const char* const right[5] = {"6.", "7.", "8.", "9.", "0."};
    for (int k = 0; k < 5; k++) {
        // Rows are 14 pixels apart: the first starts at t + 57, the fifth at t + 113.
        float top = t + 57 + 14 * float(k);
        engine->drawText(Vector2D(l + 143, top), Vector2D(l + 320, top + 14), String::format("%d.", k + 1),
                         TextHeight, Color32(TextColour), AlignLeft);
        engine->drawText(Vector2D(l + 326, top), Vector2D(l + 503, top + 14), right[k], TextHeight,
                         Color32(TextColour), AlignLeft);
    }
}
