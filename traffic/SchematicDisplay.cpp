// Panel data, style and drawing of the schematic display.
#include "traffic/SchematicDisplay.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/XMLNode.h"
#include "render/RenderEngine.h"
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/Control.h"
#include "traffic/Crossing.h"
#include "traffic/GridPoint.h"
#include "traffic/Junction.h"
#include "traffic/JunctionGroup.h"
#include "traffic/JunctionGroupMode.h"
#include "traffic/SchematicLine.h"
#include "traffic/Signal.h"
#include "traffic/SignalState.h"
#include "traffic/TrainRecord.h"

namespace TrafficControl {

namespace {

// Reads the panel's colours, widths and grid from XML once, in the constructor, and draws the
// schematic through the engine's 2D calls. The render method clips to the panel, paints the
// background, then lets drawSystem draw the line and drawTexts lay the cursor, hover boxes,
// command field and clock over it, so the order of calls decides what covers what. Grid points
// reach the window through toScreen, which adds topLeft and pan to the scaled point; the hit tests
// use the same mapping, so a change to it moves both. What is selected or hovered is read from
// fields that the mouse handlers fill.
const uint32_t white = 0xFFFFFFFF;
const uint32_t black = 0xFF000000;
const uint32_t cursorBehind = 0xFF00CC00;
const uint32_t cursorAhead = 0xFFCC0000;
const uint32_t noPostColour = 0xFF909090;  // the outline of a signal that no post shows

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Narrows a half-open range from both ends: " 1F " gives a = 1 and b = 3, so two characters are
// kept. For text that is all blanks the first loop stops at b, the second does not run, and the
// result is empty.
String trimmed(const String& s) {
    uint32_t a = 0, b = s.length;
    while (a < b && isBlank(s.c_str()[a])) ++a;
    while (b > a && isBlank(s.c_str()[b - 1])) --b;
    return s.substr(a, b - a);
}

// Hexadecimal with or without "0x"; false when the text is not a number.
bool parseHex(const String& text, uint32_t& out) {
    String t = trimmed(text);
    const char* p = t.c_str();
    // Reading p[1] is in bounds because p[0] was '0' and the text ends in a null character. A bare
    // "0x" leaves nothing after the prefix and is refused by the next test.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
    if (!*p) return false;
    uint64_t value = 0;
    for (; *p; ++p) {
        int d;
        if (*p >= '0' && *p <= '9') d = *p - '0';
        else if (*p >= 'a' && *p <= 'f') d = *p - 'a' + 10;
        else if (*p >= 'A' && *p <= 'F') d = *p - 'A' + 10;
        else return false;
        // The mask keeps the low 32 bits, so surplus leading digits fall away: "1FF00FF00" yields
        // 0xFF00FF00.
        value = ((value << 4) | (uint64_t)d) & 0xFFFFFFFFull;
    }
    out = (uint32_t)value;
    return true;
}

bool parseDecimal(const String& text, long& out) {
    String t = trimmed(text);
    // Blank text needs its own test: strtol would stop at once on the terminating null, and the
    // check of *end below would take that for success.
    if (t.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would make a good number fail.
    errno = 0;
    long v = std::strtol(t.c_str(), &end, 10);
    // A character left over after the digits refuses the whole text, so "12px" is no number. The
    // caller's variable is written only on success.
    if (*end || errno) return false;
    out = v;
    return true;
}

void badValue(const char* element, const char* attribute, const String& value) {
    std::printf("Traffic-control style: %s %s \"%s\" is not a number, read as 0\n", element, attribute,
                value.c_str());
}

const XMLNode* firstElement(const XMLNode* root, const char* name) {
    std::vector<XMLNode*> found = root->getChildren(name, "*", true);
    return found.empty() ? nullptr : found.front();
}

// Returns false (field untouched) when the attribute is missing or empty.
bool readColour(const XMLNode* e, const char* element, const char* attribute, Color32& field) {
    if (!e) return false;
    const String& v = e->getAttribute(attribute);
    if (v.empty()) return false;
    uint32_t value = 0;
    // The comma puts both the message and the zero under the one condition, so an unreadable
    // colour is stored as 0 instead of keeping the old one. Digits are taken as they stand:
    // "FF8000" becomes 0x00FF8000, with a top byte of 0 where the constants above have FF.
    if (!parseHex(v, value)) badValue(element, attribute, v), value = 0;
    field = Color32(value);
    return true;
}

// Block line widths are hexadecimal like the colours, so "10" means 16 pixels. The station width
// in readStyle is an ordinary decimal fraction instead.
void readHexWidth(const XMLNode* e, const char* attribute, float& field) {
    if (!e) return;
    const String& v = e->getAttribute(attribute);
    if (v.empty()) return;
    uint32_t value = 0;
    if (!parseHex(v, value)) badValue("blockline", attribute, v), value = 0;
    field = (float)value;
}

// Multiplies in 32 bits, where two 16-bit factors cannot overflow, then keeps the low 16 bits. A
// grid of 200 and a coordinate of 200 give 40000, which wraps to -25536. Code that places things
// on the schematic must wrap in the same way or it will disagree with toScreen.
int16_t product(int16_t a, int16_t b) { return (int16_t)(uint16_t)((int32_t)a * (int32_t)b); }

// Works on a copy, so the command keeps the case it was typed in and only its picture is in
// capitals. Characters other than a to z pass unchanged.
String upperCased(const String& s) {
    String out = s;
    for (uint32_t i = 0; i < out.length; ++i)
        if (out.data[i] >= 'a' && out.data[i] <= 'z') out.data[i] = (char)(out.data[i] - 'a' + 'A');
    return out;
}

} // namespace

// The fields' defaults from the class are in place before the body runs, so the style only
// overrides what it names. Control and engine are kept as plain pointers and are not deleted here;
// they have to outlive the panel.
Display::Display(Control* control_, Render::RenderEngine* engine_, Vector2D topLeft_, Vector2D bottomRight_,
                 const XMLNode* style)
    : control(control_), engine(engine_), topLeft(topLeft_), bottomRight(bottomRight_) {
    readStyle(style);
}

void Display::alignToWindowBottom(float height) {
    if (!engine) return;
    const float width = engine->settings.width, windowHeight = engine->settings.height;
    // In a window 720 high, a height of 200 puts the top at 520. A height of 900 would give -180,
    // which the maximum turns into 0. As pan is relative to topLeft, the schematic moves along
    // with the panel.
    topLeft = Vector2D(0, std::max(0.0f, windowHeight - height));
    bottomRight = Vector2D(width, windowHeight);
}

void Display::readStyle(const XMLNode* style) {
    if (!style) return;
    if (const XMLNode* view = firstElement(style, "view")) {
        const String& g = view->getAttribute("grid");
        if (!g.empty()) {
            // "16,8" sets 16 across and 8 down. Without a comma the whole text is the x step and y
            // becomes 0, because both steps are written whenever the attribute is not empty.
            const char* comma = std::strchr(g.c_str(), ',');
            String xs = comma ? g.substr(0, (unsigned)(comma - g.c_str())) : g;
            String ys = comma ? String(comma + 1) : String();
            long x = 0, y = 0;
            if (!xs.empty() && !parseDecimal(xs, x)) badValue("view", "grid", g), x = 0;
            if (!ys.empty() && !parseDecimal(ys, y)) badValue("view", "grid", g), y = 0;
            // The cast keeps 16 bits, the width that product works in; 70000 would be stored as
            // 4464.
            grid[0] = (int16_t)x;
            grid[1] = (int16_t)y;
        }
        readColour(view, "view", "background", background);
        readColour(view, "view", "gridcolor", gridColor);
    }
    if (const XMLNode* e = firstElement(style, "blockcolor")) {
        readColour(e, "blockcolor", "block", blockColor);
        readColour(e, "blockcolor", "switch", switchColor);
        readColour(e, "blockcolor", "locked", lockedColor);
        readColour(e, "blockcolor", "full", fullColor);
        readColour(e, "blockcolor", "start", startColor);
        readColour(e, "blockcolor", "highlight", highlightColor);
    }
    if (const XMLNode* e = firstElement(style, "blockline")) {
        readHexWidth(e, "block", blockWidth);
        readHexWidth(e, "locked", lockedWidth);
        readHexWidth(e, "full", fullWidth);
    }
    if (const XMLNode* e = firstElement(style, "style")) {
        // The flags start again from 0 when the element is present, so an attribute that is
        // missing or is not exactly "yes" switches its bit off. Both set to "yes" give 3. Without
        // the element the earlier flags stay.
        styleFlags = 0;
        if (e->getAttribute("buffers") == "yes") styleFlags |= 1;
        if (e->getAttribute("signals") == "yes") styleFlags |= 2;
    }
    if (const XMLNode* e = firstElement(style, "station")) {
        readColour(e, "station", "color1", lineColors[0]);
        readColour(e, "station", "color2", lineColors[1]);
        readColour(e, "station", "color3", lineColors[2]);
        const String& w = e->getAttribute("width");
        if (!w.empty()) {
            String t = trimmed(w);
            char* end = nullptr;
            double v = std::strtod(t.c_str(), &end);
            // strtod accepts "inf" and "nan" as numbers, hence the test for a finite value. Blank
            // text has to be caught separately, as *end is then already the terminating null.
            if (t.empty() || *end || !std::isfinite(v)) badValue("station", "width", w), v = 0.0;
            lineWidth = (float)v;
        }
    }
}

double Display::now() const { return clockSource ? clockSource() : getTime(); }

// Changes every half second: at 3.2 s the doubled time is 6.4, whose floor 6 is even, so off; at
// 3.6 s it is 7, so on. Lamps, the selected signal and the caret all ask this method and so blink
// in step.
bool Display::blinkOn() const { return ((int64_t)std::floor(now() * 2.0)) % 2 != 0; }

// With topLeft (0, 520), pan (30, 0) and a grid of 16 by 8, the grid point (10, 5) lands on (190,
// 560). Only the scaled part wraps at 16 bits; pan and topLeft are added as floats.
Vector2D Display::toScreen(int32_t point) const {
    return Vector2D(topLeft.x + pan.x + product(grid[0], pointX(point)),
                    topLeft.y + pan.y + product(grid[1], pointY(point)));
}

void Display::line(Vector2D a, Vector2D b, Color32 colour, float width) { engine->drawLine(a, b, colour, width); }

void Display::rect(Vector2D a, Vector2D b, Color32 fill, Color32 border) {
    engine->drawRect(a, b, fill, border, nullptr, Vector2D(0, 0), Vector2D(1, 1));
}

void Display::text(Vector2D a, Vector2D b, const String& s, unsigned height, Color32 colour) {
    engine->drawText(a, b, s, height, colour, -1);
}

void Display::render(uint32_t speedFactor) {
    if (!engine || !control) return;
    // Adding 0.5 before the cut to an integer rounds window coordinates to the nearest pixel:
    // 519.6 becomes 520, not 519. Drawing that runs over the panel's edge relies on this rectangle
    // to be cut off.
    engine->setClipRect(ScreenPoint((int16_t)(topLeft.x + 0.5f), (int16_t)(topLeft.y + 0.5f)),
                        ScreenPoint((int16_t)(bottomRight.x + 0.5f), (int16_t)(bottomRight.y + 0.5f)));
    rect(topLeft, bottomRight, background, Color32(0));
    drawSystem();
    drawTexts(speedFactor);
    // The clip rectangle is engine state and would go on cutting whatever is drawn after the
    // panel. Any return added between setting and clearing it must clear it too.
    engine->clearClipRect();
}

String Display::clockText(uint32_t speedFactor) const {
    const uint32_t c = control ? control->clock : 0;
    // Hours do not start again at 24: 90000 seconds show as 25:00:00. The 8-bit cast brings them
    // back to 0 at 256 hours. A clock of 3725 gives 01:02:05, and a factor of 4 adds " x4".
    const int hours = (uint8_t)(c / 3600), minutes = (int)(c % 3600 / 60), seconds = (int)(c % 60);
    if (speedFactor <= 1) return String::format("%.2d:%.2d:%.2d", hours, minutes, seconds);
    return String::format("%.2d:%.2d:%.2d x%d", hours, minutes, seconds, (int)speedFactor);
}

void Display::drawSystem() {
    for (SchematicLine* l : control->schematicLines) {
        // A line needs two points to have a segment, and lineColors has three entries, so a style
        // above 2 would index past its end.
        if (!l || l->points.size() < 2 || l->style > 2) continue;
        for (size_t i = 0; i + 1 < l->points.size(); ++i)
            line(toScreen(l->points[i]), toScreen(l->points[i + 1]), lineColors[l->style], lineWidth);
    }
    for (auto& entry : control->blocks) {
        Block* block = entry.second;
        // The elements of a block come before its labels so that its own track does not cross the
        // text. The next block is drawn after both and can still cover them.
        for (BlockElement* e : block->elements) drawElement(block, e);
        drawBlockLabels(block);
    }
    drawGroups();
}

void Display::drawElement(Block* block, BlockElement* e) {
    const Vector2D S = toScreen(e->startPoint), E = toScreen(e->endPoint);
    // Skips an element only when both ends lie beyond the right edge, and its signals, junction
    // branch and marks go with it. Elements off the other sides are still drawn and left to the
    // clip rectangle.
    if (S.x > bottomRight.x && E.x > bottomRight.x) return;
    // Signals come before the track, so lines drawn later pass over them. The signal tool shows
    // them even when the style leaves them out, as they must be seen to be picked.
    if ((styleFlags & 2) || tool == ToolSignal) {
        if (e->backwardSignal) drawSignal(e->backwardSignal);
        if (e->forwardSignal) drawSignal(e->forwardSignal);
    }
    const bool occupied = block->axleCount != 0;
    Color32 colour = e->lockState ? lockedColor : blockColor;
    float width = e->lockState ? lockedWidth : blockWidth;
    const bool highlighted = highlightGroup && block->group == highlightGroup;
    if (Junction* j = e->junction) {
        // Occupation replaces the base look unless the block has a set route and this element is
        // not locked. In an occupied block with a set route, locked elements therefore show as
        // full while unlocked ones keep the block colour.
        if (occupied && (!block->setRoute || e->lockState)) colour = fullColor, width = fullWidth;
        Color32 other = switchColor;
        float otherWidth = 1.0f;
        if (highlighted) colour = other = highlightColor;
        uint8_t position = j->position;
        // The picked junction is drawn in previewPosition, not in the position it really has. This
        // comes after the highlight so that its two colours win: the first marks the leg that the
        // previewed position selects, the second the other leg.
        if (j == selectedJunction) {
            position = previewPosition;
            colour = Color32(0xFF00CC00), other = Color32(0xFFCC0000);
            width = otherWidth = 2.0f;
        }
        const Vector2D B = toScreen(j->branchPoint), J = toScreen(j->junctionPoint);
        // Position 0 gives the state colour to the element's own line, any other position gives it
        // to the branch. The branch is drawn second in both cases and so lies on top where the two
        // meet.
        if (position == 0) {
            line(S, E, colour, width);
            line(B, J, other, otherWidth);
        } else {
            line(S, E, other, otherWidth);
            line(B, J, colour, width);
        }
    } else {
        // Unlike the junction case, a block without a group shows as full whenever it is occupied,
        // whatever its route says.
        if (occupied && (!block->group || !block->setRoute || e->lockState)) colour = fullColor, width = fullWidth;
        if (highlighted) colour = highlightColor;
        line(S, E, colour, width);
        // Marks the ends of a free block over the outer fifths of its first and last element: on a
        // 100 px element, pixels 0 to 20 and 80 to 100. A block with one element gets both marks.
        // They are drawn after the highlight and keep their own colour.
        if (!occupied) {
            const Vector2D d = E - S;
            if (e == block->elements.front()) line(S, S + d * 0.2f, startColor, width);
            if (e == block->elements.back()) line(S + d * 0.8f, E, startColor, width);
        }
    }
    if (styleFlags & 1) {
        const bool first = e == block->elements.front() && block->startLink.kind == 0;
        const bool last = e == block->elements.back() && block->endLink.kind == 0;
        if (first || last) {
            // The arguments are x first, so the angle is measured from the y axis and the track
            // runs along (sin a, cos a). The vector r, (-5 cos a, 5 sin a), is perpendicular to
            // that. For a track running right, a is 90 degrees and r is (0, 5), which gives an
            // upright bar 10 px long.
            const double a = std::atan2((double)(pointX(e->endPoint) - pointX(e->startPoint)),
                                        (double)(pointY(e->endPoint) - pointY(e->startPoint)));
            const Vector2D r((float)(5.0 * -std::cos(a)), (float)(5.0 * std::sin(a)));
            if (first) line(S + r, S - r, startColor, 1.0f);
            if (last) line(E + r, E - r, startColor, 1.0f);
        }
    }
    if (Crossing* c = block->crossing) {
        const int16_t sx = product(grid[0], pointX(e->startPoint)), sy = product(grid[1], pointY(e->startPoint));
        const int16_t ex = product(grid[0], pointX(e->endPoint)), ey = product(grid[1], pointY(e->endPoint));
        // The half difference is an integer division, which keeps the offset on whole pixels: ends
        // at 10 and 25 give 10 + 7 = 17. This runs once per element, so each element of the block
        // carries a square.
        const Vector2D m(topLeft.x + pan.x + sx + (int16_t)(ex - sx) / 2, topLeft.y + pan.y + sy + (int16_t)(ey - sy) / 2);
        const uint32_t colourOf = c->state == 0 ? 0xFF00FF00 : c->state == 1 ? 0xFFFFFF00 : 0xFFFF0000;
        rect(m - Vector2D(2, 2), m + Vector2D(2, 2), Color32(colourOf), Color32(0));
    }
}

void Display::drawBlockLabels(Block* block) {
    if (block->trainLabelPoint != unsetPoint) {
        // A block without a train returns null here and shows no code, although its label point is
        // set.
        if (TrainRecord* t = block->firstTrain()) {
            const Vector2D p = toScreen(block->trainLabelPoint) + Vector2D(0, 0.5f);
            text(p, p + Vector2D(50, 15), t->code, 14, fullColor);
        }
    }
    if (block->nameLabelPoint != unsetPoint) {
        const Vector2D p = toScreen(block->nameLabelPoint) + Vector2D(0, 0.5f);
        text(p, p + Vector2D(50, 15), block->name, 14, Color32(white));
    }
    if (block->arrowLabelPoint != unsetPoint && !block->elements.empty()) {
        const BlockElement* e = block->elements.front();
        double a = std::atan2((double)(pointX(e->endPoint) - pointX(e->startPoint)),
                              (double)(pointY(e->endPoint) - pointY(e->startPoint)));
        // The tip lies at L - 5u, against u. For a track running right a starts at 90 degrees;
        // direction 1 makes it 180, u becomes (-1, 0), and the tip lands 5 px to the right,
        // towards the block's end. Any other direction points it at the start.
        a += block->direction == 1 ? M_PI / 2 : -M_PI / 2;
        const Vector2D u((float)std::cos(a), (float)-std::sin(a)), v((float)-std::sin(a), (float)-std::cos(a));
        const Vector2D L = toScreen(block->arrowLabelPoint) + Vector2D(0, 0.5f);
        // The arrow is notched at its back, between the barbs at 5u and the notch at 4u, so it is
        // split along its middle into two triangles. Their corners are listed so that both wind
        // the same way round.
        engine->drawTriangle(L - u * 5, L + u * 5 + v * 3, L + u * 4, blockColor, blockColor);
        engine->drawTriangle(L - u * 5, L + u * 4, L + u * 5 - v * 3, blockColor, blockColor);
    }
}

void Display::drawGroups() {
    for (auto& entry : control->junctionGroups) {
        JunctionGroup* g = entry.second;
        if (!g || g->labelPoint == unsetPoint) continue;
        // The label point is the middle of the box's top edge; the box reaches 22 px to either
        // side and 24 px down.
        const Vector2D p = toScreen(g->labelPoint);
        const float x = p.x, y = p.y;
        line(Vector2D(x - 22, y), Vector2D(x + 22, y), blockColor, 2.0f);
        line(Vector2D(x + 22, y), Vector2D(x + 22, y + 24), blockColor, 2.0f);
        line(Vector2D(x + 22, y + 24), Vector2D(x - 22, y + 24), blockColor, 2.0f);
        line(Vector2D(x - 22, y + 24), Vector2D(x - 22, y), blockColor, 2.0f);
        // The name above the box and the mode in it, each centred on the
        // box in a text box that holds it (12 px a letter when the engine
        // cannot measure), and deep enough for the letters' feet: the name's
        // ends just above the box's top line, the mode's just above its bottom.
        auto centred = [&](const String& s, float top) {
            const float measured = engine->textWidth(s, 20);
            // Rounding up and adding a pixel keeps the text box from being narrower than the text.
            // Without a measured width, "--" counts 24 px, so half is 13 and the text box is 26 px
            // wide.
            const float half = std::ceil((measured > 0 ? measured : 12.0f * (float)s.length) / 2) + 1;
            engine->drawText(Vector2D(x - half, top), Vector2D(x + half, top + 19), s, 20, blockColor, 0);
        };
        centred(g->name, y - 20);
        // A group with no current mode shows "--", so the box is not left empty.
        centred(g->currentMode ? g->currentMode->id : String("--"), y + 4);
    }
}

void Display::drawSignal(Signal* signal) {
    // Indexed by the state's colour number. Numbers 3, 5 and 7 repeat the colour before them
    // because they are the blinking forms of 2, 4 and 6.
    static const uint32_t colours[8] = {black,      white,      0xFFFF0000, 0xFFFF0000,
                                        0xFFFFFF00, 0xFFFFFF00, 0xFF00FF00, 0xFF00FF00};
    const uint8_t lamp = signal->currentState ? signal->currentState->colour : 0;
    // Numbers of 8 and above would read past the table and are shown black, as is a signal without
    // a current state.
    uint32_t colour = lamp < 8 ? colours[lamp] : black;
    const bool on = blinkOn();
    if ((lamp == 3 || lamp == 5 || lamp == 7) && !on) colour = 0;
    // A signal that no post shows on the line has no lamp: an empty square.
    uint32_t outline = 0;
    if (!signal->posted) {
        colour = 0;
        outline = noPostColour;
    }
    // Placed after the test for a post so that a picked signal flashes even when it is otherwise
    // an empty square. In the off half it shows what was chosen above.
    if (tool == ToolSignal && signal == selectedSignal && on) colour = 0xFFFF00FF;
    // signalAt takes its 10 px square from this same origin, and the lamp fills the 4 px in its
    // middle. Move both together, or clicks will miss the picture.
    const Vector2D o = topLeft + pan + signal->symbolOffset(ScreenPoint(grid[0], grid[1]));
    rect(o + Vector2D(3, 3), o + Vector2D(7, 7), Color32(colour), Color32(outline));
}

void Display::drawTrackCursor(const TrackCursor& c) {
    if (!c.isValid()) return;
    auto drawPiece = [&](BlockElement* e, uint32_t colour) {
        line(toScreen(e->startPoint), toScreen(e->endPoint), Color32(colour), 3.0f);
        if (Junction* j = e->junction) {
            // Point 2 is the junction point, the third one that placeCursorAt offers. Doubling the
            // branch's width shows that the cursor sits there and not on an end of the element.
            const bool onPoint = c.point == 2 && c.element && c.element->junction == j;
            line(toScreen(j->branchPoint), toScreen(j->junctionPoint), Color32(colour), onPoint ? 6.0f : 3.0f);
        }
    };
    // With orientation 1 the cursor's element and those of lower index lie behind it. In a block
    // with elements 0 to 3 and the cursor on 1, elements 0 and 1 are behind, 2 and 3 ahead, and so
    // is the next block. The other branch mirrors this, counting behind from nextElement upwards.
    if (c.orientation == 1) {
        if (c.block && c.element)
            for (BlockElement* e : c.block->elements) drawPiece(e, e->index <= c.element->index ? cursorBehind : cursorAhead);
        // When both sides of the cursor are in one block, drawing it again would paint the part
        // behind in the colour for ahead.
        if (c.nextBlock && c.nextBlock != c.block)
            for (BlockElement* e : c.nextBlock->elements) drawPiece(e, cursorAhead);
    } else {
        if (c.nextBlock && c.nextElement)
            for (BlockElement* e : c.nextBlock->elements)
                drawPiece(e, e->index >= c.nextElement->index ? cursorBehind : cursorAhead);
        if (c.block && c.block != c.nextBlock)
            for (BlockElement* e : c.block->elements) drawPiece(e, cursorAhead);
    }
    const Vector2D p = toScreen(c.position());
    rect(p - Vector2D(3, 3), p + Vector2D(3, 3), Color32(c.block == c.nextBlock ? 0xFFFF0000 : 0xFF00FF00),
         Color32(0));
}

void Display::drawTexts(uint32_t speedFactor) {
    if (hoverCursor.isValid()) {
        // The orientation is set at drawing time, so a right click that turns the cursor round
        // shows without a mouse move. The reversed value is stored as 255 in the unsigned byte,
        // which is why drawTrackCursor tests for 1 only.
        hoverCursor.orientation = cursorReversed ? (uint8_t)-1 : 1;
        drawTrackCursor(hoverCursor);
    } else if (cursor.isValid()) {
        drawTrackCursor(cursor);
    }
    if (hoveredSignal) {
        // A signal without a post names no aspect: the line shows none.
        const bool posted = hoveredSignal->posted != 0;
        const float w = posted ? 90.0f : 130.0f;
        rect(mouse + Vector2D(15, 15), mouse + Vector2D(w, 45), Color32(0xFFFFFFC0), Color32(black));
        text(mouse + Vector2D(17, 17), mouse + Vector2D(w - 2, 29),
             String::format("Signal %s", hoveredSignal->name.c_str()), 12, Color32(black));
        const SignalState* s = hoveredSignal->currentState ? hoveredSignal->currentState : &emptySignalState;
        text(mouse + Vector2D(17, 31), mouse + Vector2D(w - 2, 43), posted ? s->name : String("No post on the map"), 12,
             Color32(black));
    }
    if (hoveredElement) {
        Block* b = hoveredElement->block;
        rect(mouse + Vector2D(15, 15), mouse + Vector2D(130, 45), Color32(0xFFFFFFC0), Color32(black));
        text(mouse + Vector2D(17, 17), mouse + Vector2D(128, 29),
             String::format("Block %s-%d", b->name.c_str(), (int)hoveredElement->index), 12, Color32(black));
        String second;
        // The second line names the junction if there is one, so a platform is only shown on an
        // element without a junction.
        if (hoveredElement->junction) second = String::format("Junction %s", hoveredElement->junction->name.c_str());
        else if (!b->platformName.empty()) second = String::format("Platform %s", b->platformName.c_str());
        if (!second.empty()) text(mouse + Vector2D(17, 31), mouse + Vector2D(128, 43), second, 12, Color32(black));
    }
    // The clock's box is 55 or 85 px wide; it widens when the clock does not
    // fit it ("x256" at 16 px needs more). The strip is framed on all four
    // sides inside the panel, its last row and column of pixels included.
    const String clock = clockText(speedFactor);
    float W = speedFactor > 1 ? 285.0f : 255.0f;
    // The command part takes 200 px, and 6 px leave room beside the clock's text. A clock
    // measuring 90 px needs 296, more than the 285 for a raised speed.
    if (engine) W = std::max(W, 200.0f + engine->textWidth(clock, 16) + 6.0f);
    const float x1 = bottomRight.x, y1 = bottomRight.y;
    rect(Vector2D(x1 - W, y1 - 20), Vector2D(x1, y1), background, Color32(0));
    rect(Vector2D(x1 - W, y1 - 20), Vector2D(x1 - 1, y1 - 1), Color32(0), blockColor);
    line(Vector2D(x1 - 200, y1 - 20), Vector2D(x1 - 200, y1), blockColor, 1.0f);
    String shown = upperCased(command);
    // The caret is added to the copy being shown, so it does not get into the command itself.
    if (commandActive == 1 && blinkOn()) shown += "|";
    text(Vector2D(x1 - 197, y1 - 17), Vector2D(x1, y1), shown, 16, Color32(white));
    text(Vector2D(x1 - W + 3, y1 - 17), Vector2D(x1 - 200, y1), clock, 16, Color32(white));
}

void Display::drawGrid() {
    if (!engine) return;
    rect(topLeft, bottomRight, background, Color32(0));
    const int gx = grid[0], gy = grid[1];
    if (gx <= 0 || gy <= 0) return; // no grid to draw (and no division by zero)
    auto offset = [](float p, int g) {
        // Lines stand two grid steps apart, so only the remainder of the pan within that period
        // matters. With a step of 16, a pan of 50 gives 18. For a pan of -10 the remainder is
        // negative, and adding a whole period makes it 22.
        const double t = p / (2.0 * g);
        const double f = p > 0 ? t - std::trunc(t) : t - std::trunc(t) + 1.0;
        return (float)(2.0 * g * f);
    };
    const float ox = offset(pan.x, gx), oy = offset(pan.y, gy);
    const float width = bottomRight.x - topLeft.x, height = bottomRight.y - topLeft.y;
    // A width of 640 and a step of 16 give n = 20 and so 21 lines, 32 px apart. That reaches the
    // far edge whatever the offset is.
    const int n = (int)std::trunc(width / gx) / 2, m = (int)std::trunc(height / gy) / 2;
    for (int i = 0; i <= n; ++i) {
        const float x = topLeft.x + ox + 2.0f * gx * i;
        line(Vector2D(x, topLeft.y), Vector2D(x, bottomRight.y), gridColor, 1.0f);
    }
    for (int j = 0; j <= m; ++j) {
        const float y = topLeft.y + oy + 2.0f * gy * j;
        line(Vector2D(topLeft.x, y), Vector2D(bottomRight.x, y), gridColor, 1.0f);
    }
}

// Corner a has to be the upper left and b the lower right; swapped corners match nothing. Points
// on the border count as inside.
std::set<Block*> Display::blocksInRect(ScreenPoint a, ScreenPoint b) const {
    std::set<Block*> out;
    for (auto& entry : control->blocks)
        for (BlockElement* e : entry.second->elements) {
            // The middle is found in whole grid units, so 3 and 6 give 4. elementSideAt rounds the
            // same way.
            const int16_t mx = (int16_t)((pointX(e->startPoint) + pointX(e->endPoint)) / 2);
            const int16_t my = (int16_t)((pointY(e->startPoint) + pointY(e->endPoint)) / 2);
            const Vector2D m = toScreen(makePoint(mx, my));
            if (a.x <= m.x && m.x <= b.x && a.y <= m.y && m.y <= b.y) {
                out.insert(entry.second);
                break;
            }
        }
    return out;
}

} // namespace TrafficControl
