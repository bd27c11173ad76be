/*
 * Shows rows of text, scrolls them and keeps their selection. Drawing, pressing and dragging share
 * one mapping: the whole part of scroll is the first row shown, and a row sits 14 pixels below the
 * one before. Arrow presses and thumb drags change scroll and then call clampScroll to keep it
 * within the rows. The selection lives in two places, the index selected for single selection and
 * a flag in the item for multiple selection, and the MultiSelect bit decides which one is used.
 */
#include "hud/HUDList.h"

#include <algorithm>
#include <cstring>

#include "foundation/Color32.h"
#include "hud/HUDPressGuard.h"
#include "render/RenderEngine.h"

namespace Scene {

HUDList::HUDList(Render::RenderEngine* engine_, HUDControl* parent_, const Vector2D& position_, const Vector2D& size_,
                 uint32_t flags_)
    : HUDControl(engine_, parent_) {
    position = position_;
    // The qualifier is needed because the method size(), the number of items, hides the base
    // class's rectangle size.
    HUDControl::size = size_;
    flags = flags_;
}

HUDList::~HUDList() { HUDPressGuard::destroyed(this); }

HUDList* HUDControl::addList(const Vector2D& relPos, const Vector2D& extent, uint32_t listFlags) {
    return adopt(new HUDList(engine, this, position + relPos, extent, listFlags));
}

int HUDList::visibleRows() const {
    // A height of 100 gives 7 rows, which take 98 pixels; the last 2 stay empty.
    const float h = HUDControl::size.y;
    // Out-of-range heights (negative, NaN, huge) show no rows rather than overflow.
    if (!(h >= 0.0f) || h > 1e9f) return 0;
    return int(h) / RowHeight;
}

void HUDList::clampScroll() {
    // The last scroll position still fills the box: 10 items with 7 visible rows allow scroll 0 to
    // 3. When the items all fit, the maximum is 0.
    const float most = float(std::max(0, int(items.size()) - visibleRows()));
    // Written as a negated test because NaN fails each comparison and would slip past scroll < 0.
    if (!(scroll >= 0.0f)) scroll = 0.0f;  // also NaN
    if (scroll > most) scroll = most;
}

void HUDList::draw(float opacity) {
    if (!visible) return;
    if (engine) {
        const float x = position.x, y = position.y, w = HUDControl::size.x, h = HUDControl::size.y;
        const Color32 none(0), border(borderColor), font(fontColor);
        const Vector2D uv0(0, 0), uv1(1, 1);
        if (flags & Outline) engine->drawRect({x, y}, {x + w, y + h}, none, border, nullptr, uv0, uv1);
        engine->drawRect({x, y}, {x + w, y + h}, Color32(backgroundColor), none, nullptr, uv0, uv1);
        const int n = int(items.size());
        if (flags & ScrollColumn) {
            engine->drawLine({x + w - 12, y + 12}, {x + w - 12, y}, border, 1.0f);
            engine->drawLine({x + w, y + 12}, {x + w - 12, y + 12}, border, 1.0f);
            engine->drawLine({x + w - 12, y + h}, {x + w - 12, y + h - 12}, border, 1.0f);
            engine->drawLine({x + w, y + h - 12}, {x + w - 12, y + h - 12}, border, 1.0f);
            const Color32 thumb(thumbColor);
            engine->drawRect({x + w - 12, y}, {x + w, y + 12}, thumb, none, nullptr, uv0, uv1);
            engine->drawRect({x + w - 13, y + 12}, {x + w, y + h - 12}, Color32(trackColor), none, nullptr, uv0, uv1);
            engine->drawRect({x + w - 12, y + h - 12}, {x + w, y + h}, thumb, none, nullptr, uv0, uv1);
            engine->drawTriangle({x + w - 10, y + 10}, {x + w - 2, y + 10}, {x + w - 6, y + 2}, font, none);
            engine->drawTriangle({x + w - 2, y + h - 10}, {x + w - 10, y + h - 10}, {x + w - 6, y + h - 2}, font,
                                 none);
            // An empty list has a thumb that fills the track.
            const float track = h - 26;
            // The thumb covers the same share of the track as the visible rows do of the items.
            // With height 166 the track is 140 and 11 rows fit; 22 items give a thumb of 70, and
            // scroll 11 moves it down by 70, exactly to the end of the track.
            const int rows = visibleRows();
            const float length = rows < n ? track * float(rows) / float(n) : track;
            const float offset = n > 0 ? track * scroll / float(n) : 0.0f;
            engine->drawRect({x + w - 13, y + 13 + offset}, {x + w, y + 13 + offset + length}, thumb, none, nullptr,
                             uv0, uv1);
        }
        const int first = int(scroll);
        for (int i = 0; i < n; ++i) {
            const float r = float(RowHeight * (i - first));
            // Rows above the top or cut by the bottom edge are left out entirely, so text never
            // spills over the box.
            if (r < 0 || r + RowHeight > h) continue;
            const bool shown = i == selected || items[size_t(i)].selected;
            if (shown)
                engine->drawRect({x, y + r}, {x + w - 13, y + r + RowHeight}, Color32(selectionColor), none, nullptr,
                                 uv0, uv1);
            engine->drawText({x + 5, y + r}, {x + w - 13, y + r + RowHeight}, items[size_t(i)].text, RowHeight,
                             Color32(shown ? selectedFontColor : fontColor), -1);
        }
    }
    // The opacity reaches the children only; the list's own colours are drawn with the alpha they
    // have.
    HUDControl::draw(opacity);
}

bool HUDList::onMouseDown(const ScreenPoint& pos, uint16_t, bool, bool, uint8_t) {
    if (!visible || !contains(position, HUDControl::size, pos)) return false;
    setFocus();
    const float x = position.x, y = position.y, w = HUDControl::size.x, h = HUDControl::size.y;
    const float px = float(pos.x), py = float(pos.y);
    // The right-hand 10 pixels belong to the scroll column, and a press there never selects a row.
    // Between the arrows it changes nothing; dragging the thumb is handled by onMouseMove.
    if ((flags & ScrollColumn) && px >= x + w - 10) {
        if (py <= y + 10) scroll -= 1.0f;
        if (py >= y + h - 10) scroll += 1.0f;
        clampScroll();
        return true;
    }
    // Same mapping as in draw: with scroll 3.6 the first row is 3, and a press 30 pixels below the
    // top falls in the band from 28 to 42, which is row 5.
    const int first = int(scroll);
    for (int i = 0; i < int(items.size()); ++i) {
        const float top = y + float(RowHeight * (i - first));
        if (top <= py && py < top + RowHeight) {
            if (multiple())
                items[size_t(i)].selected = !items[size_t(i)].selected;
            else
                selected = i;
            // Called after the selection has changed, so the receiver sees the new state. Pressing
            // the row that is already selected reports it again. No member is used after this
            // call.
            selectCallback(id, i);
            break;
        }
    }
    return true;
}

void HUDList::onMouseMove(const ScreenPoint& pos, const ScreenPoint& delta, uint16_t buttonMask, bool, bool, uint8_t) {
    if (!visible || !contains(position, HUDControl::size, pos) || !(buttonMask & 1) || !(flags & ScrollColumn)) return;
    const float y = position.y, h = HUDControl::size.y;
    const float track = h - 26;
    // The track is the divisor below, and a height of 26 or less would make it zero or negative.
    if (!(track > 0)) return;  // no track to drag along
    const int n = int(items.size());
    const int rows = visibleRows();
    const float length = rows < n ? track * float(rows) / float(n) : track;
    const float offset = n > 0 ? track * scroll / float(n) : 0.0f;
    const float py = float(pos.y);
    if (y + 13 + offset <= py && py <= y + 13 + offset + length) {
        // The inverse of the thumb offset, so the thumb keeps up with the pointer: with 22 items
        // on a track of 140, a move of 7 pixels scrolls by 1.1 rows.
        scroll += float(n) * float(delta.y) / track;
        clampScroll();
    }
}

void HUDList::clearCallbacks() {
    selectCallback.clear();
    HUDControl::clearCallbacks();
}

void HUDList::clear() {
    items.clear();
    selected = -1;
    scroll = 0.0f;
}

int32_t HUDList::addItem(const String& text, uint32_t valueLow, uint32_t valueHigh) {
    HUDListItem entry;
    entry.text = text;
    entry.valueLow = valueLow;
    entry.valueHigh = valueHigh;
    items.push_back(entry);
    return int32_t(items.size() - 1);
}

uint32_t HUDList::size() const { return uint32_t(items.size()); }

int32_t HUDList::selectedIndex() const { return selected; }

void HUDList::setSelected(int32_t index, bool on) {
    if (!multiple()) {
        // There is no range check here, so -1 clears the selection.
        selected = index;
        return;
    }
    if (index >= 0 && size_t(index) < items.size()) items[size_t(index)].selected = on;
}

bool HUDList::isSelected(int32_t index) const {
    // With nothing selected, index -1 answers true.
    if (!multiple()) return index == selected;
    return index >= 0 && size_t(index) < items.size() && items[size_t(index)].selected;
}

uint64_t HUDList::itemData(uint32_t index) const {
    if (index >= items.size()) return 0;
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // Low 2 and high 1 give 4294967298.
    return uint64_t(items[index].valueLow) | (uint64_t(items[index].valueHigh) << 32);
}

HUDListItem& HUDList::item(uint32_t index) {
    if (index >= items.size()) throw 1;
    return items[index];
}

void HUDList::setItemText(uint32_t index, const String& text) { item(index).text = text; }

void HUDList::sort() {
    // Values and selection flags move with their items. Rows with equal text may come out in a
    // different order, because std::sort is not stable.
    std::sort(items.begin(), items.end(), [](const HUDListItem& a, const HUDListItem& b) {
        return std::strcmp(a.text.c_str(), b.text.c_str()) < 0;
    });
}

}  // namespace Scene
