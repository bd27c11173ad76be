// Mouse and keyboard input of the schematic display: tools, hit tests and
// the command field.
#include <algorithm>
#include <cmath>

#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/Control.h"
#include "traffic/GridPoint.h"
#include "traffic/Junction.h"
#include "traffic/SchematicDisplay.h"
#include "traffic/Signal.h"

namespace TrafficControl {

namespace {

// Turns mouse and key events into changes of the panel's fields and calls on Control; drawing
// later reads those fields. Moves refresh what is hovered, and a left click acts for the current
// tool: the track cursor tool commits what the last move found, while the route, junction and
// signal tools run a hit test at the click. Hit tests walk the blocks in map order through the
// same mapping as the drawing, and the first hit wins. Handlers that reach a hit test need a
// control that is not null.
bool between(float v, float a, float b) { return std::min(a, b) <= v && v <= std::max(a, b); }

// Box of S-E widened by 5 px across the track.
bool inBox(ScreenPoint p, Vector2D S, Vector2D E, double c, double s) {
    // Here c and s belong to an angle measured from the y axis. A track from (100, 50) to (180,
    // 50) has c = 0 and s = 1, so x runs from 100 to 180 and y from 55 down to 45; sorting the
    // limits in between is what makes that work. For a slanting track this is the upright box
    // spanned by its ends, not a strip along it.
    return between(p.x, (float)(S.x - 5 * c), (float)(E.x + 5 * c)) &&
           between(p.y, (float)(S.y + 5 * s), (float)(E.y - 5 * s));
}

} // namespace

bool Display::contains(ScreenPoint p) const {
    return topLeft.x <= p.x && p.x <= bottomRight.x && topLeft.y <= p.y && p.y <= bottomRight.y;
}

void Display::setTool(int value) {
    tool = value;
    hoverCursor = TrackCursor();
    cursor = TrackCursor();
    cursorReversed = 0;
    candidateIndex = 0;
    selectedJunction = nullptr;
    previewPosition = 0;
    selectedSignal = nullptr;
    commandActive = 0;
    // A first block already picked survives a change to another tool and is dropped only on
    // entering the route tool, so a route starts afresh there. The typed command is kept through
    // each change.
    if (tool == ToolSetRoute) pendingBlock = nullptr;
    if (tool == ToolCommand) commandActive = 1;
}

bool Display::onMouseDown(ScreenPoint p, uint16_t button, bool, bool) {
    if (!contains(p)) return false;
    // Buttons 8 and 16 step through track positions that lie close together, within 0 to 9. The
    // new index is used when placeCursorAt next runs, on a mouse move.
    if (button == 8 && candidateIndex <= 8) ++candidateIndex;
    if (button == 16 && candidateIndex > 0) --candidateIndex;
    if (button != 1) return true;
    // The command box is the last 150 by 20 px of the panel: with its corner at (1280, 720), x
    // from 1130 and y from 700. A left click elsewhere in the panel takes the keyboard away from
    // it.
    commandActive = (bottomRight.x - 150 <= p.x && p.x <= bottomRight.x && bottomRight.y - 20 <= p.y &&
                     p.y <= bottomRight.y)
                        ? 1
                        : 0;
    if (!commandActive) ++clicks;
    switch (tool) {
    case ToolSetRoute:
        if (BlockElement* e = elementAt(p)) {
            // The first click stores the block and the second sends both names to Control, then
            // clears the store for the next route. A click beside the track changes neither.
            if (!pendingBlock) {
                pendingBlock = e->block;
            } else {
                control->setRoute(pendingBlock->name, e->block->name);
                pendingBlock = nullptr;
            }
        }
        break;
    case ToolCancelRoute:
        if (BlockElement* e = elementAt(p)) control->cancelRouteAt(e->block);
        break;
    case ToolTrackCursor:
        // A click where no track position lies keeps the cursor.
        if (!hoverCursor.isValid()) break;
        cursor = hoverCursor;
        // The orientation is set again because the hover cursor gets its own only when it is
        // drawn, and a click can come before that.
        cursor.orientation = cursorReversed == 1 ? (uint8_t)-1 : 1;
        ++picks;
        break;
    case ToolJunction: {
        BlockElement* e = elementAt(p);
        // A click that finds no junction clears the selection, unlike the signal tool, which keeps
        // its signal until a right click.
        selectedJunction = e ? e->junction : nullptr;
        if (selectedJunction) ++picks;
        break;
    }
    case ToolSignal:
        if (Signal* s = signalAt(p)) {
            selectedSignal = s;
            ++picks;
        }
        break;
    default:
        break;
    }
    return true;
}

bool Display::onMouseUp(ScreenPoint p, ScreenPoint drag, uint16_t button, bool, bool) {
    if (!contains(p)) return false;
    // A right button drag pans the schematic, so only a release without movement counts as a
    // click.
    if (button == 4 && drag.x == 0 && drag.y == 0) {
        if (tool == ToolTrackCursor) {
            // Turns the hover cursor only; the committed one keeps its direction until the next
            // left click.
            cursorReversed = cursorReversed ? 0 : 1;
            ++flips;
        } else if (tool == ToolJunction) {
            previewPosition = previewPosition ? 0 : 1;
            ++flips;
        } else if (tool == ToolSignal) {
            selectedSignal = nullptr;
        }
    }
    return true;
}

bool Display::onMouseMove(ScreenPoint p, ScreenPoint delta, uint16_t mask, bool, bool) {
    if (!contains(p)) {
        hoveredSignal = nullptr;
        hoveredElement = nullptr;
        hoverCursor = TrackCursor();
        return false;
    }
    // Cleared before the drag test, so no hover box stays on screen while the schematic is being
    // panned.
    hoveredSignal = nullptr;
    hoveredElement = nullptr;
    mouse = Vector2D(p.x, p.y);
    if (mask & 4) {
        pan += Vector2D(delta.x, delta.y);
        if (keepsLineInView) keepLineInView();
        return true;
    }
    if (tool == ToolTrackCursor) hoverCursor = placeCursorAt(p);
    hoveredSignal = signalAt(p);
    // Signals stand close to the track, so they are tried first; the element is looked up only
    // when there is none, and at most one hover box is shown.
    if (!hoveredSignal) hoveredElement = elementAt(p);
    return true;
}

void Display::keepLineInView() {
    if (!control) return;
    bool any = false;
    Vector2D low, high;  // the line's extent, relative to the panel's corner and pan
    for (auto& entry : control->blocks)
        for (BlockElement* e : entry.second->elements)
            for (int32_t point : {e->startPoint, e->endPoint}) {
                // Taking the corner and pan off again leaves the scaled grid point, so the extent
                // does not depend on where the schematic now stands.
                const Vector2D q = toScreen(point) - topLeft - pan;
                low = any ? Vector2D(std::min(low.x, q.x), std::min(low.y, q.y)) : q;
                high = any ? Vector2D(std::max(high.x, q.x), std::max(high.y, q.y)) : q;
                any = true;
            }
    if (!any) return;
    const Vector2D size = bottomRight - topLeft;
    auto keep = [](float value, float from, float to, float room) {
        const float margin = std::min({LineInView, room / 2, to - from});
        // The line's far end at least `margin` inside the near edge, its near
        // end at least `margin` inside the far edge.
        return std::max(margin - to, std::min(value, room - margin - from));
    };
    pan = Vector2D(keep(pan.x, low.x, high.x, size.x), keep(pan.y, low.y, high.y, size.y));
}

void Display::onChar(char c) {
    if (commandActive != 1) return;
    if (c == 8) {
        if (!command.empty()) command = command.substr(0, command.length - 1);
    } else if (c == ' ' || (c >= '0' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
        // The range from '0' to 'Z' also admits the characters between the digits and the
        // capitals, such as ':', '=' and '?'. Others, such as '-' and '.', are dropped.
        command += c;
    } else if (c == 13) {
        if (control) control->executeCommand(command);
        // The field is emptied but stays active, so the next command can be typed without another
        // click.
        command = String();
    }
}

Signal* Display::signalAt(ScreenPoint p) const {
    const ScreenPoint scale(grid[0], grid[1]);
    for (auto& entry : control->blocks)
        for (BlockElement* e : entry.second->elements)
            for (Signal* s : {e->backwardSignal, e->forwardSignal}) {
                if (!s) continue;
                // The target is the full 10 px square around the 4 px lamp. A signal is found here
                // even when the style does not draw it.
                const Vector2D o = topLeft + pan + s->symbolOffset(scale);
                if (o.x <= p.x && p.x <= o.x + 10 && o.y <= p.y && p.y <= o.y + 10) return s;
            }
    return nullptr;
}

BlockElement* Display::elementAt(ScreenPoint p) const {
    for (auto& entry : control->blocks)
        for (BlockElement* e : entry.second->elements) {
            const Vector2D S = toScreen(e->startPoint), E = toScreen(e->endPoint);
            const double a = std::atan2((double)(E.x - S.x), (double)(E.y - S.y));
            // Only the line from start to end is tested, so a click on a junction's branch counts
            // only where it falls in that box.
            if (inBox(p, S, E, std::cos(a), std::sin(a))) return e;
        }
    return nullptr;
}

BlockElement* Display::elementSideAt(ScreenPoint p, int8_t* side) const {
    for (auto& entry : control->blocks)
        for (BlockElement* e : entry.second->elements) {
            const Vector2D S = toScreen(e->startPoint), E = toScreen(e->endPoint);
            const double a = std::atan2((double)(E.x - S.x), (double)(E.y - S.y));
            const double c = std::cos(a), s = std::sin(a);
            const int16_t mx = (int16_t)((pointX(e->startPoint) + pointX(e->endPoint)) / 2);
            const int16_t my = (int16_t)((pointY(e->startPoint) + pointY(e->endPoint)) / 2);
            const Vector2D M = toScreen(makePoint(mx, my));
            // The start half is tested first and so wins where the two boxes meet in the middle.
            // When nothing is hit, the caller's side value is left as it was.
            if (inBox(p, S, M, c, s)) {
                if (side) *side = 1;
                return e;
            }
            if (inBox(p, M, E, c, s)) {
                if (side) *side = -1;
                return e;
            }
        }
    return nullptr;
}

TrackCursor Display::placeCursorAt(ScreenPoint p) {
    BlockElement* lastElement = nullptr;
    uint8_t lastPoint = 0;
    unsigned number = 0;
    auto near = [&](int32_t point) {
        const Vector2D q = toScreen(point);
        const double dx = q.x - p.x, dy = q.y - p.y;
        return std::sqrt(dx * dx + dy * dy) < 10.0;
    };
    for (auto& entry : control->blocks)
        for (BlockElement* e : entry.second->elements) {
            // The 0 in the third place is only a filler: without a junction the loop below stops
            // after two points.
            const int32_t points[3] = {e->startPoint, e->endPoint, e->junction ? e->junction->junctionPoint : 0};
            for (uint8_t k = 0; k < (e->junction ? 3 : 2); ++k) {
                if (!near(points[k])) continue;
                // Here number counts the near points already passed. With two of them, index 0
                // returns the first and index 1 the second.
                if (number == candidateIndex) {
                    TrackCursor c;
                    c.place(e, k);
                    return c;
                }
                lastElement = e;
                lastPoint = k;
                ++number;
            }
        }
    TrackCursor c;
    if (!lastElement) return c;
    // The index lies past the points found: with two points and index 2, this call returns the
    // second and the next one starts again from the first. When no point is near, the index is
    // left alone.
    candidateIndex = 0;
    c.place(lastElement, lastPoint);
    return c;
}

} // namespace TrafficControl
