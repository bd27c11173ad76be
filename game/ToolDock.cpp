/*
 * Keeps a column of icons that slides in from the left edge and runs commands on a click. Mouse
 * movement only sets goals, the open flag and each icon's target size; update() moves the slide
 * and the sizes towards them over time, and draw() shows the current state. Hit tests use the same
 * current sizes and spacing as the drawing, so the icon that reacts is the one seen under the
 * cursor.
 */
#include "game/ToolDock.h"
#include "foundation/Color32.h"
#include "foundation/Vector2D.h"
#include "render/RenderEngine.h"

ToolDock::ToolDock(Render::RenderEngine* e) : engine(e) {}

ToolDock::~ToolDock() {
    for (ToolDockItem* item : items) delete item;
    items.clear();
}

ToolDockItem* ToolDock::insertItem(const String& label, FileKey icon, const HUDCallback& callback,
                                   int32_t commandId, int position) {
    Render::Texture* texture = engine ? engine->getTexture(icon) : nullptr;
    ToolDockItem* item = new ToolDockItem(label, texture, callback, commandId);
    size_t at = items.size();
    if (position >= 0 && position <= 1) {
        at = 0;
    } else if (position >= 2 && size_t(position - 1) < items.size()) {
        // Positions count from 1: with five items, position 3 inserts at index 2, while position 6
        // fails the test and appends.
        at = size_t(position - 1);
    }
    items.insert(items.begin() + long(at), item);
    return item;
}

float ToolDock::screenHeight() const { return engine ? float(engine->settings.height) : 0.0f; }

// Includes a gap after the last item as well; draw() and itemTop() both centre the column with
// this sum and so agree.
float ToolDock::totalHeight() const {
    float sum = 0;
    for (const ToolDockItem* item : items) sum += item->size + ItemGap;
    return sum;
}

// Hidden, the dock reacts to the outermost 10 pixels; fully out, to 100, which is wider than the
// 68-pixel panel, so the cursor can stray a little past it without closing the dock.
float ToolDock::stripWidth() const { return slide > 0.05f ? 100.0f * slide : 10.0f; }

float ToolDock::itemTop(size_t index) const {
    float y = screenHeight() / 2 - totalHeight() / 2;
    for (size_t i = 0; i < index && i < items.size(); ++i) y += items[i]->size + ItemGap;
    return y;
}

// A full slide takes 1 / 4 = 0.25 s and growing from 48 to 64 takes 16 / 128 = 0.125 s. Each step
// is clamped at its goal, otherwise a long frame would overshoot.
void ToolDock::update(float dt) {
    if (open == 1) {
        slide += SlideRate * dt;
        if (slide > 1) slide = 1;
    } else {
        slide -= SlideRate * dt;
        if (slide < 0) slide = 0;
    }
    const float step = GrowRate * dt;
    for (ToolDockItem* item : items) {
        if (item->size < item->targetSize) {
            item->size += step;
            if (item->size > item->targetSize) item->size = item->targetSize;
        } else if (item->size > item->targetSize) {
            item->size -= step;
            if (item->size < item->targetSize) item->size = item->targetSize;
        }
    }
}

void ToolDock::draw() {
    if (!engine) return;
    const float h = screenHeight() / 2;
    // The panel allows 68 pixels per item, which is a fully grown icon of 64 plus its gap, so its
    // height stays constant while icons grow.
    const float half = PanelWidth / 2 * float(items.size());
    // At slide 0 the panel spans -68 to 0, just outside the window; at 1 it spans 0 to 68.
    const float x0 = PanelWidth * slide - PanelWidth, x1 = PanelWidth * slide;
    const Color32 panel(PanelColor), none(0u);
    if (!items.empty())
        engine->drawRect(Vector2D(x0, h - half), Vector2D(x1, h + half), panel, none, nullptr, Vector2D(0, 0),
                         Vector2D(1, 1));
    engine->drawTriangle(Vector2D(x0, h - half), Vector2D(x0, h - half - 12), Vector2D(x1, h - half), panel, none);
    engine->drawTriangle(Vector2D(x0, h + half), Vector2D(x1, h + half), Vector2D(x0, h + half + 12), panel, none);

    float y = h - totalHeight() / 2;
    const float centre = x0 + PanelWidth / 2;
    for (ToolDockItem* item : items) {
        engine->drawRect(Vector2D(centre - item->size / 2, y + 2), Vector2D(centre + item->size / 2, y + 2 + item->size),
                         Color32(0xFFFFFFFFu), none, item->icon, Vector2D(0, 0), Vector2D(1, 1));
        y += item->size + ItemGap;
    }
}

bool ToolDock::onMouseMove(const ScreenPoint& position, const ScreenPoint&, uint16_t, bool, bool, uint8_t) {
    if (float(position.x) > stripWidth()) {
        if (open == 1) {
            open = 0;
            // The icons shrink back while the dock slides out; this is done once, on the move that
            // closes it.
            for (ToolDockItem* item : items) item->targetSize = ToolDockItem::BaseSize;
        }
        return false;
    }
    float top = itemTop(0);
    for (ToolDockItem* item : items) {
        const float d = float(position.y) - top;
        const float size = item->size;
        // The target ramps by 2 per pixel across 8 pixels at either end of the icon and is flat
        // between. For a 48-pixel icon, d = 6 gives 56, d = 10 to 42 gives 64, and d = 50 is back
        // at 48.
        if (d < 2 || d > size + 2)
            item->targetSize = ToolDockItem::BaseSize;
        else if (d < 10)
            item->targetSize = ToolDockItem::BaseSize + 2 * (d - 2);
        else if (d <= size - 6)
            item->targetSize = HoverSize;
        else
            item->targetSize = HoverSize - 2 * (d - (size - 6));
        top += size + ItemGap;
    }
    open = 1;
    return true;
}

bool ToolDock::onMouseDown(const ScreenPoint& position, uint16_t, bool, bool, uint8_t) {
    if (float(position.x) > stripWidth() || items.empty()) return false;
    const float y = float(position.y);
    float top = itemTop(0);
    for (ToolDockItem* item : items) {
        // The 2-pixel offset matches draw(). A click in the gap between icons hits nothing and
        // returns false.
        if (top + 2 <= y && y <= top + 2 + item->size) {
            item->callback(item->commandId);
            return true;
        }
        top += item->size + ItemGap;
    }
    return false;
}
