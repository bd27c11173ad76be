#pragma once
// A list box of one-line rows (text and a 64-bit value) with single or
// multiple selection and an optional scroll column. Flags: bit 0 outline,
// bit 16 scroll column, bit 17 multiple selection. Rows are 14 pixels high.
#include <vector>
#include "hud/HUDControl.h"

struct HUDListItem {
    String text;
    uint32_t valueLow = 0;
    uint32_t valueHigh = 0;
    bool selected = false;  // the selection of a multiple-selection list
};

namespace Scene {

class HUDList : public HUDControl {
public:
    enum : uint32_t { Outline = 0x1, ScrollColumn = 0x10000, MultiSelect = 0x20000 };
    static constexpr int RowHeight = 14;

    uint32_t borderColor = 0xff000000;         // outline, inner edges of the arrow boxes
    uint32_t backgroundColor = 0xeeffffff;     // body
    uint32_t fontColor = 0xff000000;           // row texts and arrows
    uint32_t selectionColor = 0xff0000ff;      // band behind selected rows
    uint32_t selectedFontColor = 0xffffffff;   // text of selected rows
    uint32_t trackColor = 0xeecccccc;          // scroll track
    uint32_t thumbColor = 0xee999999;          // arrow boxes and thumb
    std::vector<HUDListItem> items;
    int32_t selected = -1;                     // single selection; -1 for none
    float scroll = 0.0f;                       // first visible row (whole part used)
    HUDRowCallback selectCallback;             // (list id, row)

    HUDList(Render::RenderEngine* engine, HUDControl* parent, const Vector2D& position, const Vector2D& size,
            uint32_t flags);
    ~HUDList() override;

    void draw(float opacity) override;
    bool onMouseDown(const ScreenPoint& pos, uint16_t button, bool shift, bool ctrl, uint8_t reserved) override;
    void onMouseMove(const ScreenPoint& pos, const ScreenPoint& delta, uint16_t buttonMask, bool shift, bool ctrl,
                     uint8_t reserved) override;
    void clearCallbacks() override;

    // All items removed, no selection, scrolled to the top.
    virtual void clear();
    // Appends an unselected item; returns its index.
    virtual int32_t addItem(const String& text, uint32_t valueLow, uint32_t valueHigh);
    template <class R>
    void setSelectCallback(R* receiver, void (R::*function)(int32_t, int32_t)) {
        selectCallback.set(receiver, function);
    }
    // Number of items. (The rectangle is HUDControl::size.)
    virtual uint32_t size() const;
    virtual int32_t selectedIndex() const;
    // Multiple selection: the item's flag (nothing outside the items); single
    // selection: the selected index becomes index, selected is ignored.
    virtual void setSelected(int32_t index, bool selected);
    virtual bool isSelected(int32_t index) const;
    // The item's value; 0 past the end.
    virtual uint64_t itemData(uint32_t index) const;
    // Throw the int 1 past the end.
    virtual HUDListItem& item(uint32_t index);
    virtual void setItemText(uint32_t index, const String& text);
    // By text in byte order; the selected index keeps its position.
    virtual void sort();

    // Rows that fit entirely: the height truncated, divided by the row height.
    int visibleRows() const;

private:
    bool multiple() const { return (flags & MultiSelect) != 0; }
    void clampScroll();
};

}  // namespace Scene
