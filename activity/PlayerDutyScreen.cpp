/*
 * Reads the duties once from XML, then shows them on a card that slides in at the right edge and
 * highlights the one clicked. A pointer move sets open, update() moves slide towards it, and slide
 * in turn widens the hot area, which keeps the card open while the pointer rests on it. draw() and
 * dutyAt() walk the list separately, with the same row heights and the same stop at LIST_BOTTOM,
 * so they must change together.
 */
#include "activity/PlayerDutyScreen.h"

#include "foundation/Color32.h"
#include "foundation/FileKey.h"
#include "foundation/Vector2D.h"
#include "foundation/XMLNode.h"
#include "render/RenderEngine.h"

namespace {

const uint32_t BLACK = 0xFF000000;
const uint32_t HIGHLIGHT = 0x4FFFBB22;

// The text of the first element of that name below the node; empty when none.
String childText(const XMLNode* node, const char* name) {
    const XMLNode* child = node->getChild(name, "*", true);
    return child ? child->text : String();
}

}  // namespace

DutyEntry::DutyEntry(const XMLNode* duty) {
    // A null node leaves the texts empty and the height at the bare header's 36.
    if (!duty) return;
    startpos = duty->getAttribute("startpos");
    starttime = duty->getAttribute("starttime");
    endpos = duty->getAttribute("endpos");
    endtime = duty->getAttribute("endtime");
    static const char* const lineNames[5] = {"line1", "line2", "line3", "line4", "line5"};
    for (int i = 0; i < 5; ++i) {
        lines[i] = childText(duty, lineNames[i]);
        // Empty lines add nothing because draw() skips them. Two lines and one split pair give 36
        // + 32 + 16 = 84.
        if (!lines[i].empty()) height += 16;
    }
    static const char* const leftNames[2] = {"split1l", "split2l"};
    static const char* const rightNames[2] = {"split1r", "split2r"};
    for (int i = 0; i < 2; ++i) {
        splitLeft[i] = childText(duty, leftNames[i]);
        splitRight[i] = childText(duty, rightNames[i]);
        if (!splitLeft[i].empty()) height += 16;
    }
}

PlayerDutyScreen::PlayerDutyScreen(Render::RenderEngine* engine, const XMLNode* playerduty)
    : engine(engine), background(nullptr) {
    if (engine) background = engine->getTexture(hashPackFile("Global", "/Textures/Shedule.png"));
    if (!playerduty) {
        // Without the element the card still draws, with a bare dash for the period and no duties.
        period = " - ";
        return;
    }
    title = playerduty->getAttribute("title");
    period = playerduty->getAttribute("starttime") + " - " + playerduty->getAttribute("endtime");
    for (const XMLNode* duty : playerduty->getChildren("duty", "*", true)) duties.push_back(DutyEntry(duty));
}

float PlayerDutyScreen::screenWidth() const { return engine ? float(engine->settings.width) : 0.0f; }

// In a window 1024 wide the edge moves from 1024 (hidden) through 896 at half slide to 768.
float PlayerDutyScreen::left() const { return screenWidth() - WIDTH * slide; }

bool PlayerDutyScreen::inHotArea(const ScreenPoint& pos) const {
    // The 10 pixel strip is what lets a hidden card be called up. At a slide of 0.05 the card
    // measures 12.8 pixels, so the area widens only slightly on the changeover.
    const float w = slide > 0.05f ? WIDTH * slide : 10.0f;
    return float(pos.x) >= screenWidth() - w && pos.y <= 512;
}

uint32_t PlayerDutyScreen::dutyAt(int y) const {
    float top = LIST_TOP;
    for (size_t i = 0; i < duties.size(); ++i) {
        const float bottom = top + float(duties[i].height);
        // The search ends at the first duty that does not fit, even if a later, shorter one would,
        // just as the drawing does.
        if (bottom > LIST_BOTTOM) break;
        // A shared edge belongs to the upper duty: with heights 36 and 52 the rows are 42 to 78
        // and 78 to 130, and y = 78 gives index 0.
        if (top <= float(y) && float(y) <= bottom) return uint32_t(i);
        top = bottom;
    }
    return NONE;
}

void PlayerDutyScreen::update(float dt) {
    if (open && slide < 1.0f) {
        // At 4 per second the full slide takes a quarter of a second; the clamp catches the
        // overshoot of a long frame.
        slide += 4.0f * dt;
        if (slide > 1.0f) slide = 1.0f;
    } else if (!open && slide > 0.0f) {
        slide -= 4.0f * dt;
        if (slide < 0.0f) slide = 0.0f;
    }
}

bool PlayerDutyScreen::onMouseMove(const ScreenPoint& pos, const ScreenPoint&, uint16_t, bool, bool, uint8_t) {
    open = inHotArea(pos) ? 1 : 0;
    return open != 0;
}

bool PlayerDutyScreen::onMouseDown(const ScreenPoint& pos, uint16_t, bool, bool, uint8_t) {
    if (!inHotArea(pos) || duties.empty()) return false;
    const uint32_t hit = dutyAt(pos.y);
    if (hit == NONE) return false;
    // A second click on the highlighted duty clears the highlight.
    selected = selected == hit ? NONE : hit;
    return false;
}

void PlayerDutyScreen::draw() {
    if (!engine) return;
    Render::RenderEngine& e = *engine;
    const float X = left();
    const Color32 black(BLACK);
    // The x values are relative to the card's sliding left edge, the y values to the window's top.
    auto text = [&](float x0, float y0, float x1, float y1, const String& s, unsigned height) {
        e.drawText(Vector2D(X + x0, y0), Vector2D(X + x1, y1), s, height, black, -1);
    };

    e.drawRect(Vector2D(X, 0), Vector2D(X + WIDTH, HEIGHT), Color32(0xFFFFFFFF), Color32(0), background,
               Vector2D(0, 0), Vector2D(1, 1));
    text(131, 2, 254, 18, title, 16);
    text(131, 20, 254, 36, period, 16);

    float Y = LIST_TOP;
    for (size_t i = 0; i < duties.size(); ++i) {
        const DutyEntry& d = duties[i];
        if (Y + float(d.height) > LIST_BOTTOM) break;
        if (uint32_t(i) == selected)
            e.drawRect(Vector2D(X + 1, Y + 1), Vector2D(X + 255, Y + float(d.height) - 1), Color32(HIGHLIGHT),
                       Color32(0), nullptr, Vector2D(0, 0), Vector2D(1, 1));
        text(2, Y + 2, 125, Y + 17, d.startpos, 14);
        text(2, Y + 17, 125, Y + 32, d.starttime, 14);
        text(131, Y + 2, 254, Y + 17, d.endpos, 14);
        text(131, Y + 17, 254, Y + 32, d.endtime, 14);
        e.drawLine(Vector2D(X + 1, Y + 34), Vector2D(X + 256, Y + 34), black, 1.5f);
        e.drawLine(Vector2D(X + 128, Y), Vector2D(X + 128, Y + 35), black, 1.5f);
        // R starts below the header and grows by 16 for each drawn text, so it must end at Y +
        // d.height; otherwise the rows drift away from those dutyAt() tests.
        float R = Y + 36;
        for (const String& line : d.lines) {
            if (line.empty()) continue;
            text(2, R, 254, R + 15, line, 14);
            R += 16;
        }
        for (int s = 0; s < 2; ++s) {
            if (d.splitLeft[s].empty()) continue;
            text(2, R, 125, R + 15, d.splitLeft[s], 14);
            text(131, R, 254, R + 15, d.splitRight[s], 14);
            R += 16;
        }
        e.drawLine(Vector2D(X + 1, R), Vector2D(X + 256, R), black, 3.0f);
        Y = R;
    }
}
