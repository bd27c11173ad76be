// Lists: drawing of rows, selection and the scroll column; clicks, arrows and
// thumb drags; the item operations.
#include <gtest/gtest.h>

#include <cmath>

#include "HUDScreen.h"
#include "hud/HUDList.h"

using Scene::HUDControl;
using Scene::HUDList;

namespace {

// Each test gets one log and the list it made last. The lists are children of root and are never
// deleted here.
struct ListTest : HUDScreen {
    HUDList* list = nullptr;
    Log log;

    // A list at (100, 50), w x h, with count items "item 0", "item 1", ...
    HUDList* make(float w, float h, uint32_t flags, int count) {
        list = root->addList({100, 50}, {w, h}, flags);
        list->id = 9;
        // Each item carries its own index as the low half of its data.
        for (int i = 0; i < count; ++i) list->addItem(String::format("item %d", i), uint32_t(i), 0);
        list->setSelectCallback(&log, &Log::row);
        return list;
    }
};

}  // namespace

TEST_F(ListTest, DrawsScrollColumnThumbAndTheVisibleRows) {
    make(200, 70, 0x10001, 10);
    // Rows start at the whole part, 2, while the thumb is placed from the unrounded 2.7.
    list->scroll = 2.7f;  // shows from row 2
    list->setSelected(3, true);
    const float x = 100, y = 50, w = 200, h = 70;
    // A row is 14 high, so 70 / 14 = 5 rows are visible. The track is 70 - 26 = 44 long, the thumb
    // 44 * 5 / 10 = 22, and its top lies at 50 + 13 + 11.88 = 74.88.
    const float track = h - 26, thumbLength = track * 5 / 10, thumbTop = y + 13 + track * 2.7f / 10;
    std::vector<Shape> expected = {
        outline(x, y, x + w, y + h, 0xff000000),
        fill(x, y, x + w, y + h, 0xeeffffff),
        line(x + w - 12, y + 12, x + w - 12, y, 0xff000000),
        line(x + w, y + 12, x + w - 12, y + 12, 0xff000000),
        line(x + w - 12, y + h, x + w - 12, y + h - 12, 0xff000000),
        line(x + w, y + h - 12, x + w - 12, y + h - 12, 0xff000000),
        fill(x + w - 12, y, x + w, y + 12, 0xee999999),
        fill(x + w - 13, y + 12, x + w, y + h - 12, 0xeecccccc),
        fill(x + w - 12, y + h - 12, x + w, y + h, 0xee999999),
        triangle(x + w - 10, y + 10, x + w - 2, y + 10, x + w - 6, y + 2, 0xff000000),
        triangle(x + w - 2, y + h - 10, x + w - 10, y + h - 10, x + w - 6, y + h - 2, 0xff000000),
        fill(x + w - 13, thumbTop, x + w, thumbTop + thumbLength, 0xee999999),
        text("item 2", x + 5, y, x + w - 13, y + 14, 14, 0xff000000),
        fill(x, y + 14, x + w - 13, y + 28, 0xff0000ff),
        text("item 3", x + 5, y + 14, x + w - 13, y + 28, 14, 0xffffffff),
        text("item 4", x + 5, y + 28, x + w - 13, y + 42, 14, 0xff000000),
        text("item 5", x + 5, y + 42, x + w - 13, y + 56, 14, 0xff000000),
        text("item 6", x + 5, y + 56, x + w - 13, y + 70, 14, 0xff000000),
    };
    // The shapes come in drawing order: the selected row's blue fill must come before its white
    // text, or it would cover it.
    EXPECT_EQ(render(list, 0.3f), expected);  // the opacity is not applied

    list->visible = false;
    EXPECT_TRUE(render(list).empty());
}

TEST_F(ListTest, RowsCutByTheBottomAreNotDrawnAndTheTextAreaAlwaysStopsShortOfTheEdge) {
    // 40 / 14 is about 2.9, so the third row would cross the bottom edge and is left out. The text
    // area ends at 200 - 13 = 187 although no scroll column is drawn.
    make(100, 40, 0, 5);  // no outline, no scroll column; 2 whole rows, a third cut
    // Writes the item's flag directly and goes round setSelected, so selectedIndex plays no part
    // in the highlight.
    list->item(1).selected = true;  // a set flag shows in a single-selection list too
    std::vector<Shape> drawn = render(list);
    EXPECT_EQ(drawn, (std::vector<Shape>{fill(100, 50, 200, 90, 0xeeffffff),
                                         text("item 0", 105, 50, 187, 64, 14, 0xff000000),
                                         fill(100, 64, 187, 78, 0xff0000ff),
                                         text("item 1", 105, 64, 187, 78, 14, 0xffffffff)}));
}

TEST_F(ListTest, EmptyListThumbFillsTheTrack) {
    make(100, 70, 0x10001, 0);
    std::vector<Shape> fills = only(render(list), Shape::Fill);
    ASSERT_FALSE(fills.empty());
    // With no rows to fill, the thumb is the last filled shape. It covers the whole track from 50
    // + 13 = 63 to 120 - 13 = 107, so the empty list must not lead to a division by zero items.
    EXPECT_EQ(fills.back(), fill(187, 63, 200, 107, 0xee999999));
}

TEST_F(ListTest, ClicksSelectAndReportRows) {
    make(200, 70, 0x10001, 4);
    // 17 pixels below the top, 17 / 14 gives row 1. In the same way 42 / 14 is exactly 3, so a
    // shared edge belongs to the lower row.
    EXPECT_TRUE(press(150, 50 + 14 + 3));
    EXPECT_EQ(list->selectedIndex(), 1);
    EXPECT_EQ(HUDControl::focused(), list);
    EXPECT_TRUE(press(150, 50 + 42));  // top edge of row 3
    EXPECT_EQ(list->selectedIndex(), 3);
    EXPECT_EQ(log.rows, (std::vector<std::pair<int, int>>{{9, 1}, {9, 3}}));

    // Below the last row: taken, nothing changes.
    EXPECT_TRUE(press(150, 50 + 60));
    EXPECT_EQ(list->selectedIndex(), 3);
    EXPECT_EQ(log.rows.size(), 2u);

    // The scroll column does not select.
    EXPECT_TRUE(press(295, 80));
    EXPECT_EQ(log.rows.size(), 2u);

    EXPECT_FALSE(press(99, 60));
    list->visible = false;
    EXPECT_FALSE(press(150, 60));
}

TEST_F(ListTest, MultipleSelectionTogglesTheClickedRowOnly) {
    // Bit 0x20000 turns on multiple selection. Row 2 is switched on and off again, row 1 stays on,
    // and every click is reported, including the one that deselects.
    make(200, 70, 0x30001, 4);
    press(150, 50 + 28 + 1);
    press(150, 50 + 14 + 1);
    press(150, 50 + 28 + 1);
    EXPECT_EQ(log.rows, (std::vector<std::pair<int, int>>{{9, 2}, {9, 1}, {9, 2}}));
    EXPECT_EQ(list->selectedIndex(), -1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(list->isSelected(i), i == 1) << i;
}

TEST_F(ListTest, ArrowsAndThumbKeepScrollInRange) {
    make(200, 70, 0x10001, 10);  // 5 visible rows
    const int upX = 295, upY = 55, downY = 115;
    // Eight clicks are more than the 10 - 5 = 5 steps possible, so the limit is reached and held.
    for (int i = 0; i < 8; ++i) press(upX, downY);
    EXPECT_EQ(list->scroll, 5.0f);
    press(upX, upY);
    EXPECT_EQ(list->scroll, 4.0f);
    for (int i = 0; i < 8; ++i) press(upX, upY);
    EXPECT_EQ(list->scroll, 0.0f);

    // Thumb at 63..85 (track 44, length 22): dragging by 11 pixels moves 2.5 rows.
    moveTo(150, 70, 0, 11, 1);
    EXPECT_FLOAT_EQ(list->scroll, 2.5f);
    moveTo(150, 70, 0, 11, 1);  // thumb now at 74..96: missed
    EXPECT_FLOAT_EQ(list->scroll, 2.5f);
    // The thumb now covers 74 to 96, so y = 80 grips it and another 2.5 rows bring the scroll to
    // its limit of 5.
    moveTo(150, 80, 0, 11, 1);
    EXPECT_FLOAT_EQ(list->scroll, 5.0f);
    moveTo(150, 100, 0, -44, 2);  // not the left button
    moveTo(150, 64, 0, -44, 1);   // above the thumb
    EXPECT_FLOAT_EQ(list->scroll, 5.0f);
    // 100 pixels upwards would be almost 23 rows, far below 0, so the result is held at 0.
    moveTo(150, 100, 0, -100, 1);
    EXPECT_FLOAT_EQ(list->scroll, 0.0f);

    // Fewer items than rows: nothing scrolls.
    list->clear();
    // One item against five visible rows would make the upper limit 1 - 5 = -4, so the scroll must
    // not follow it below 0.
    list->addItem("only", 0, 0);
    press(upX, downY);
    moveTo(150, 80, 0, 20, 1);
    EXPECT_EQ(list->scroll, 0.0f);
}

TEST_F(ListTest, ThumbDragOnAListWithoutTrackLeavesScrollAlone) {
    // 20 - 26 = -6, so the arrows overlap and there is no track by which to divide a drag
    // distance.
    make(100, 20, 0x10001, 10);  // track length -6
    moveTo(150, 60, 0, 5, 1);
    moveTo(150, 40, 0, 5, 1);
    EXPECT_EQ(list->scroll, 0.0f);
    // The upper arrow covers 50 to 62 and the lower one 58 to 70, so y = 60 lies in both.
    press(195, 60);  // both arrows at once
    EXPECT_EQ(list->scroll, 0.0f);
    EXPECT_FALSE(std::isnan(list->scroll));
}

TEST_F(ListTest, SelectionAndItemOperations) {
    HUDList* single = make(100, 70, 0x10001, 2);
    // A single-selection list stores the index without comparing it with its two items, so callers
    // must check it before using it to fetch an item.
    single->setSelected(3, true);  // beyond the items
    EXPECT_EQ(single->selectedIndex(), 3);
    EXPECT_TRUE(single->isSelected(3));
    // In a single-selection list even a call with false selects the row; it cannot be used to
    // deselect.
    single->setSelected(1, false);  // the flag is ignored
    EXPECT_TRUE(single->isSelected(1));

    HUDList* multiple = root->addList({0, 0}, {100, 70}, 0x30001);
    multiple->addItem("a", 0, 0);
    multiple->setSelected(0, true);
    // A multiple selection lives in the items themselves, so an index without an item, 5 or -1, is
    // dropped.
    multiple->setSelected(5, true);
    multiple->setSelected(-1, true);
    EXPECT_TRUE(multiple->isSelected(0));
    EXPECT_FALSE(multiple->isSelected(5));
    EXPECT_FALSE(multiple->isSelected(-1));
    EXPECT_EQ(multiple->selectedIndex(), -1);

    HUDList* values = root->addList({0, 0}, {100, 70}, 0);
    // The first value becomes the low 32 bits and the second the high 32 bits of itemData. The
    // return value is the new item's index.
    EXPECT_EQ(values->addItem("k", 0x89abcdef, 0x01234567), 0);
    EXPECT_EQ(values->itemData(0), 0x0123456789abcdefull);
    // Reading data past the end gives 0, whereas item and setItemText throw 1 for the same index.
    EXPECT_EQ(values->itemData(1), 0u);
    EXPECT_EQ(values->size(), 1u);
    auto thrown = [](auto call) {
        try {
            call();
        } catch (int code) {
            return code;
        }
        return 0;
    };
    EXPECT_EQ(thrown([&] { values->item(1); }), 1);
    EXPECT_EQ(thrown([&] { values->setItemText(1, "x"); }), 1);
    values->setItemText(0, "renamed");
    EXPECT_EQ(values->item(0).text, "renamed");
}

TEST_F(ListTest, SortOrdersByBytesAndKeepsTheSelectedPosition) {
    make(100, 70, 0, 0);
    // The bytes compare as unsigned: B is 0x42, Z 0x5a, a 0x61, and 0xe9 comes last. With signed
    // characters 0xe9 would be negative and sort first.
    for (const char* t : {"b", "Z", "a", "\xe9t\xe9", "B"}) list->addItem(t, 0, 0);
    list->setSelected(0, true);  // "b"
    // A scroll other than 0 makes the reset by clear visible at the end.
    list->scroll = 1;
    list->sort();
    std::vector<std::string> order;
    for (uint32_t i = 0; i < list->size(); ++i) order.push_back(list->item(i).text.c_str());
    EXPECT_EQ(order, (std::vector<std::string>{"B", "Z", "a", "b", "\xe9t\xe9"}));
    // The selection is kept as a position and does not follow its item: index 0 meant "b" before
    // the sort and means "B" after it. A caller that needs the same item must look it up again.
    EXPECT_EQ(list->selectedIndex(), 0);
    EXPECT_EQ(list->item(0).text, "B");

    list->clear();
    EXPECT_EQ(list->size(), 0u);
    EXPECT_EQ(list->selectedIndex(), -1);
    EXPECT_EQ(list->scroll, 0.0f);
}
