// Signalling editor: junctions, junction groups and level crossings, and the
// element picking shared by the connect, junction and signal modes.
#include <cmath>
#include <cstdlib>
#include "editor/SignalEditor.h"
#include "foundation/Color32.h"
#include "hud/HUDButton.h"
#include "hud/HUDControl.h"
#include "hud/HUDList.h"
#include "hud/HUDText.h"
#include "render/RenderEngine.h"
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/Control.h"
#include "traffic/Crossing.h"
#include "traffic/GridPoint.h"
#include "traffic/Junction.h"
#include "traffic/JunctionGroup.h"
#include "traffic/SchematicDisplay.h"

namespace TrafficControl {

namespace {

// Side is positive for the start half and negative for the end half. The only element of a
// one-element block passes with either sign, while a null element or an empty block fails.
bool atBlockEnd(BlockElement* e, int8_t side) {
    if (!e || e->block->elements.empty()) return false;
    return (side > 0 && e == e->block->elements.front()) || (side < 0 && e == e->block->elements.back());
}

// Junction picking turns away elements for which this is true, both as the first pick and as the
// target.
bool hasSignal(const BlockElement* e) { return e->backwardSignal || e->forwardSignal; }

// Renames an object kept in a name map: refused (and marked) for an empty
// name or one in use.
template <class T>
void rename(std::map<String, T*>& map, T* object, String& name, Scene::HUDText* field) {
    if (field->value == name) return;
    if (!field->value.empty() && map.find(field->value) == map.end()) {
        // name refers to the object's own name, which is still the old key here. The erase must
        // therefore come before the assignment, and it is skipped if that key belongs to another
        // object.
        auto found = map.find(name);
        if (found != map.end() && found->second == object) map.erase(found);
        name = field->value;
        map[name] = object;
        field->marked = false;
    } else {
        field->marked = true;
    }
}

// Position of one point relative to another, in grid units: along and across are measured in the
// first element's direction, and back is the way from the second point to the first in the second
// element's direction.
struct Geometry {
    float along, across, back;
};

// Angles count from the Y axis, so an element's direction is (sin, cos). From (0, 0) to (6, 2)
// with both angles at pi/2, along is 6, across is -2 and back is -6.
Geometry measure(int32_t p1, int32_t p2, float theta1, float theta2) {
    const float dx = (float)(pointX(p2) - pointX(p1)), dy = (float)(pointY(p2) - pointY(p1));
    Geometry g;
    g.along = dx * std::sin(theta1) + dy * std::cos(theta1);
    g.across = dx * std::cos(theta1) - dy * std::sin(theta1);
    g.back = -dx * std::sin(theta2) - dy * std::cos(theta2);
    return g;
}

} // namespace

void SignalEditor::bindJunctionPanel() {
    if (auto* code = find<Scene::HUDText>("editjun_code")) {
        code->setChangeCallback(this, &SignalEditor::onJunctionCodeChanged);
        code->marked = false;
    }
}

void SignalEditor::bindGroupPanel() {
    // Drops any drag left over from before, so the panel starts idle.
    groupDragState = 0;
    auto* groups = find<Scene::HUDList>("jungrp_group");
    if (groups) groups->setSelectCallback(this, &SignalEditor::onGroupSelected);
    if (auto* b = find<Scene::HUDButton>("jungrp_groupadd")) b->setCallback(this, &SignalEditor::onGroupAdd);
    if (auto* b = find<Scene::HUDButton>("jungrp_groupdel")) b->setCallback(this, &SignalEditor::onGroupDelete);
    if (auto* t = find<Scene::HUDText>("jungrp_code")) t->setChangeCallback(this, &SignalEditor::onGroupCodeChanged);
    if (auto* b = find<Scene::HUDButton>("jungrp_pos")) b->setCallback(this, &SignalEditor::onGroupPositionClicked);
    // The rows are rebuilt from the map in key order. Their text serves later as the lookup key
    // for the group, so each row must hold the exact name.
    if (groups) {
        groups->clear();
        for (auto& entry : control->junctionGroups) groups->addItem(entry.first, 0, 0);
    }
}

// getControl throws when a control is missing and nothing is caught here, so the whole panel has
// to be loaded before this call.
void SignalEditor::bindCrossingPanel() {
    using namespace Scene;
    hudRoot->getControl<HUDText>("editcrs_code")->setChangeCallback(this, &SignalEditor::onCrossingCodeChanged);
    hudRoot->getControl<HUDText>("editcrs_timer")->setChangeCallback(this, &SignalEditor::onCrossingTimerChanged);
    HUDList* list1 = hudRoot->getControl<HUDList>("editcrs_blocks1");
    HUDList* list2 = hudRoot->getControl<HUDList>("editcrs_blocks2");
    list1->setSelectCallback(this, &SignalEditor::onApproach1Selected);
    list2->setSelectCallback(this, &SignalEditor::onApproach2Selected);
    hudRoot->getControl<HUDText>("editcrs_blocks1_edit")->setChangeCallback(this, &SignalEditor::onApproach1Edited);
    hudRoot->getControl<HUDText>("editcrs_blocks2_edit")->setChangeCallback(this, &SignalEditor::onApproach2Edited);
    hudRoot->getControl<HUDButton>("editcrs_blocks1_add")->setCallback(this, &SignalEditor::onApproach1Add);
    hudRoot->getControl<HUDButton>("editcrs_blocks2_add")->setCallback(this, &SignalEditor::onApproach2Add);
    hudRoot->getControl<HUDButton>("editcrs_blocks1_remove")->setCallback(this, &SignalEditor::onApproach1Remove);
    hudRoot->getControl<HUDButton>("editcrs_blocks2_remove")->setCallback(this, &SignalEditor::onApproach2Remove);
    // The lists stay empty until a press on a block with a crossing fills them.
    list1->clear();
    list2->clear();
}

// Pointer moves of the connect (5), add-junction (17) and add-signal (33) modes.
void SignalEditor::junctionMove(const ScreenPoint& position) {
    int8_t side = 0;
    // In this mode nothing is linked, so the element under the pointer simply becomes the current
    // pick.
    if (mode == SignalEditorAddSignal) {
        pickedElement = display->elementSideAt(position, &side);
        pickedSide = side;
        return;
    }
    // A target has meaning only after a first element was picked by a press.
    if (!pickedElement) return;
    targetElement = display->elementSideAt(position, &side);
    targetSide = side;
    if (mode == SignalEditorConnectBlocks) {
        if (!atBlockEnd(targetElement, targetSide)) targetElement = nullptr;
        return;
    }
    // Add junction: a crossover to another element, or a branch to a free
    // block end, never a straight continuation.
    if (!targetElement) return;
    // An element with a signal cannot be a target, and neither can the start half of one that
    // already has a junction. junctionPress applies the same rule to the first pick.
    if (hasSignal(targetElement) || (targetSide > 0 && targetElement->junction)) {
        targetElement = nullptr;
        return;
    }
    const int32_t p1 = pickedSide == 1 ? pickedElement->startPoint : pickedElement->endPoint;
    const float theta1 = pickedElement->angle(), theta2 = targetElement->angle();
    // The track must leave the picked end over its own element: from a start point the target lies
    // ahead, from an end point it lies behind.
    auto forward = [this](float along) { return pickedSide > 0 ? along >= 0 : along <= 0; };
    Geometry g = measure(p1, targetSide == 1 ? targetElement->startPoint : targetElement->endPoint, theta1, theta2);
    // First choice is a crossover, where the target's end must face back to the picked one.
    // Picking a start at (0, 0) and an end at (6, 2), both with angle pi/2, gives along 6 and back
    // -6, which passes. The 0.1 limits rule out targets straight ahead or straight beside.
    if (forward(g.along) && (targetSide > 0 ? g.back >= 0 : g.back <= 0) && std::fabs(g.along) >= 0.1f &&
        std::fabs(g.across) >= 0.1f)
        return;
    Block* b = targetElement->block;
    // Second choice is a branch running into the unlinked start of a block. Here back has the
    // opposite sign to the crossover case, because the track continues into the target instead of
    // turning back over it.
    if (targetElement == b->elements.front() && targetSide == 1 && b->startLink.kind == 0) {
        g = measure(p1, b->startPoint, theta1, theta2);
        if (forward(g.along) && g.back < 0 && std::fabs(g.along) > 0.1f && std::fabs(g.across) > 0.1f) {
            // The size 2 tells junctionPress to build a single branch, while the sign still says
            // which end is meant. The end of a block gets -2 in the same way.
            targetSide = 2;
            return;
        }
    } else if (targetElement == b->elements.back() && targetSide == -1 && b->endLink.kind == 0) {
        g = measure(p1, b->endPoint, theta1, theta2);
        if (forward(g.along) && g.back > 0 && std::fabs(g.along) > 0.1f && std::fabs(g.across) > 0.1f) {
            targetSide = -2;
            return;
        }
    }
    // Neither shape fits, so the target is dropped and a press now would pick a new first element.
    targetElement = nullptr;
}

bool SignalEditor::junctionPress(const ScreenPoint& position, uint16_t button) {
    switch (mode) {
    case SignalEditorAddJunction:
        if (button == 4) {
            pickedElement = targetElement = nullptr;
        } else if (button == 1 && !targetElement) {
            int8_t side = 0;
            pickedElement = display->elementSideAt(position, &side);
            pickedSide = side;
            if (pickedElement && (hasSignal(pickedElement) || (pickedSide > 0 && pickedElement->junction)))
                pickedElement = nullptr;
        } else if (button == 1 && pickedElement) {
            const int32_t a = pickedSide > 0 ? pickedElement->startPoint : pickedElement->endPoint;
            const int32_t b = targetSide > 0 ? targetElement->startPoint : targetElement->endPoint;
            const int dx = pointX(b) - pointX(a), dy = pointY(b) - pointY(a);
            String first;
            // A crossover needs a junction on both elements, each covering half the way. For an
            // offset of (8, 2) the first gets (4, 1) and the second (-4, -1), so they meet in the
            // middle.
            if (std::abs(targetSide) == 1) {
                String second;
                pickedElement->createJunction(first, pickedSide, 0, (int16_t)(dx / 2), (int16_t)(dy / 2));
                targetElement->createJunction(second, targetSide, 0, (int16_t)(-dx / 2), (int16_t)(-dy / 2));
            } else {
                // A branch to a free block end uses one junction that spans the full offset, and
                // the target element gets none.
                pickedElement->createJunction(first, pickedSide, 0, (int16_t)dx, (int16_t)dy);
            }
            pickedElement = targetElement = nullptr;
        }
        return false;
    case SignalEditorEditJunction: {
        if (button != 1) return true;
        BlockElement* e = display->elementAt(position);
        if (!e) return false;
        // An element without a junction clears the selection and empties the code field, while a
        // press beside all elements has already returned and leaves both as they were.
        junction = e->junction;
        if (auto* code = find<Scene::HUDText>("editjun_code")) {
            code->value = junction ? junction->name : String();
            code->marked = false;
        }
        return true;
    }
    case SignalEditorJunctionGroups: {
        auto* pos = find<Scene::HUDButton>("jungrp_pos");
        auto* groups = find<Scene::HUDList>("jungrp_group");
        if (!pos || !groups) return true;
        const int32_t row = groups->selectedIndex();
        // With the position button active and a row selected, the press sets the group's label
        // (button 1) or clears it (button 4). In other cases button 1 begins a drag rectangle.
        if (pos->active && row >= 0 && row < (int32_t)groups->size()) {
            JunctionGroup* group = control->findJunctionGroup(groups->item((uint32_t)row).text);
            if (button == 1 || button == 4) {
                if (group) {
                    int16_t g[2];
                    pressGridPoint(position, g);
                    group->labelPoint = button == 1 ? makePoint(g[0], g[1]) : unsetPoint;
                }
                // The placement ends after one press, even if the row's group was not found.
                pos->active = false;
            }
        } else if (button == 1) {
            dragStart = Vector2D(position.x, position.y);
            dragOffset = Vector2D(0, 0);
            // State 1 means pressed but not moved. groupMove raises it to 2, and groupRelease acts
            // only on 2, so a plain click changes no block.
            groupDragState = 1;
        }
        return true;
    }
    case SignalEditorAddCrossing:
        if (BlockElement* e = display->elementAt(position)) {
            block = e->block;
            String name;
            // A block holds one crossing here, so pressing on it again only selects it.
            if (!block->crossing) block->createCrossing(name);
        }
        return true;
    case SignalEditorEditCrossing:
        if (BlockElement* e = display->elementAt(position)) {
            // The block is selected even when it has no crossing. The panel then keeps its old
            // contents, and the crossing handlers do nothing because they check block->crossing
            // first.
            block = e->block;
            if (Crossing* c = block->crossing) {
                if (auto* code = find<Scene::HUDText>("editcrs_code")) {
                    code->value = c->name;
                    code->marked = false;
                }
                if (auto* timer = find<Scene::HUDText>("editcrs_timer"))
                    timer->value = String::format("%.1f", (double)c->warningTime);
                // Both lists read the crossing through the block member, which is why it is set
                // before these calls.
                fillApproaches(1);
                fillApproaches(2);
            }
        }
        return true;
    default:
        return true;
    }
}

void SignalEditor::groupMove(const ScreenPoint& delta, bool shift) {
    if (groupDragState == 1) groupDragState = 2;
    if (groupDragState == 1 || groupDragState == 2) {
        dragOffset.x += delta.x;
        dragOffset.y += delta.y;
        // Taken anew on each move, so the shift state at the last move before release decides
        // between adding and removing.
        groupDragRemove = shift ? 1 : 0;
    }
}

// Applies the drag to the blocks in the rectangle. Adding and removing both need a highlighted
// group, though removal simply passes null to setGroup.
void SignalEditor::groupRelease(uint16_t button) {
    if (button != 1) return;
    if (groupDragState == 2 && display->highlightGroup) {
        const int16_t x0 = (int16_t)std::trunc(dragStart.x + 0.5f), y0 = (int16_t)std::trunc(dragStart.y + 0.5f);
        const int16_t x1 = (int16_t)(x0 + (int16_t)dragOffset.x), y1 = (int16_t)(y0 + (int16_t)dragOffset.y);
        // The corners are sorted so the drag may go in any direction. A start at x 100 with an
        // offset of -40 gives 60 to 100.
        const ScreenPoint a(std::min(x0, x1), std::min(y0, y1)), b(std::max(x0, x1), std::max(y0, y1));
        for (Block* found : display->blocksInRect(a, b)) found->setGroup(groupDragRemove ? nullptr : display->highlightGroup);
    }
    // Reset even when nothing was applied, so that later moves without a press are ignored.
    groupDragState = 0;
}

void SignalEditor::drawGroupOverlay() {
    // The fill colour tells whether releasing now would remove blocks from their group or add
    // them.
    if (groupDragState == 2)
        engine->drawRect(dragStart, Vector2D(dragStart.x + dragOffset.x, dragStart.y + dragOffset.y),
                         Color32(groupDragRemove ? 0x80FF0000u : 0x800000FFu), Color32(0xFFFFFFFFu), nullptr,
                         Vector2D(0, 0), Vector2D(0, 0));
    auto* pos = find<Scene::HUDButton>("jungrp_pos");
    if (!pos || !pos->active) return;
    const Vector2D at = display->toScreen(makePoint(cursor[0], cursor[1]));
    const float X = at.x, Y = at.y + 0.5f;
    const Color32 c = display->blockColor;
    // A frame 44 wide and 24 high with placeholder texts follows the cursor to preview the group
    // label that the next press will place.
    engine->drawLine(Vector2D(X - 22, Y), Vector2D(X + 22, Y), c, 2.0f);
    engine->drawLine(Vector2D(X + 22, Y), Vector2D(X + 22, Y + 24), c, 2.0f);
    engine->drawLine(Vector2D(X + 22, Y + 24), Vector2D(X - 22, Y + 24), c, 2.0f);
    engine->drawLine(Vector2D(X - 22, Y + 24), Vector2D(X - 22, Y), c, 2.0f);
    engine->drawText(Vector2D(X - 18, Y - 20), Vector2D(X + 24, Y - 4), "XXX", 20, c, -1);
    engine->drawText(Vector2D(X - 12, Y + 4), Vector2D(X + 18, Y + 20), "--", 20, c, -1);
}

void SignalEditor::onJunctionCodeChanged(int32_t) {
    auto* code = find<Scene::HUDText>("editjun_code");
    if (junction && code) rename(control->junctions, junction, junction->name, code);
}

// Highlights the group of the selected row, which also makes it the one that a drag assigns blocks
// to. The row is checked first because an index outside the list has no text to look up.
void SignalEditor::onGroupSelected(int32_t, int32_t row) {
    auto* groups = find<Scene::HUDList>("jungrp_group");
    auto* code = find<Scene::HUDText>("jungrp_code");
    if (!groups || !code || row < 0 || row >= (int32_t)groups->size()) return;
    const String text = groups->item((uint32_t)row).text;
    display->highlightGroup = control->findJunctionGroup(text);
    code->value = text;
}

void SignalEditor::onGroupAdd(int32_t) {
    auto* groups = find<Scene::HUDList>("jungrp_group");
    if (!groups) return;
    String name;
    // The row takes its text from the group itself, so it matches the name under which the group
    // is later looked up.
    JunctionGroup* group = control->createJunctionGroup(name);
    display->highlightGroup = group;
    groups->addItem(group->name, 0, 0);
}

void SignalEditor::onGroupDelete(int32_t) {}

void SignalEditor::onGroupPositionClicked(int32_t) {
    if (auto* pos = find<Scene::HUDButton>("jungrp_pos")) pos->active = !pos->active;
}

// Renames the group of the selected row, which is found through the row's present text.
void SignalEditor::onGroupCodeChanged(int32_t) {
    auto* groups = find<Scene::HUDList>("jungrp_group");
    auto* code = find<Scene::HUDText>("jungrp_code");
    if (!groups || !code) return;
    const int32_t row = groups->selectedIndex();
    if (row < 0 || row >= (int32_t)groups->size()) return;
    JunctionGroup* group = control->findJunctionGroup(groups->item((uint32_t)row).text);
    if (!group) return;
    rename(control->junctionGroups, group, group->name, code);
    // Written after the rename from the group's actual name. A refused rename thus leaves the row
    // unchanged, and an accepted one keeps it usable as a lookup key.
    groups->setItemText((uint32_t)row, group->name);
}

void SignalEditor::onCrossingCodeChanged(int32_t) {
    auto* code = find<Scene::HUDText>("editcrs_code");
    if (block && block->crossing && code) rename(control->crossings, block->crossing, block->crossing->name, code);
}

void SignalEditor::onCrossingTimerChanged(int32_t) {
    auto* timer = find<Scene::HUDText>("editcrs_timer");
    if (block && block->crossing && timer) block->crossing->warningTime = readFloat(timer->value);
}

namespace {

// Views one side of a crossing as two parallel vectors in which blocks[i] is the resolved form of
// names[i]. It holds pointers into the crossing, so it must not outlive it.
struct Approach {
    std::vector<String>* names;
    std::vector<Block*>* blocks;
};

// List 1 is the up side and any other number the down side. The control names below follow the
// same split.
Approach approachOf(Crossing* c, int list) {
    return list == 1 ? Approach{&c->approachNamesUp, &c->approachBlocksUp}
                     : Approach{&c->approachNamesDown, &c->approachBlocksDown};
}

const char* listName(int list) { return list == 1 ? "editcrs_blocks1" : "editcrs_blocks2"; }
const char* editName(int list) { return list == 1 ? "editcrs_blocks1_edit" : "editcrs_blocks2_edit"; }

} // namespace

// Rebuilds the rows from the stored names in order, so a row index is also the index into both
// vectors of the approach.
void SignalEditor::fillApproaches(int list) {
    auto* rows = find<Scene::HUDList>(listName(list));
    if (!rows || !block || !block->crossing) return;
    rows->clear();
    for (const String& name : *approachOf(block->crossing, list).names) rows->addItem(name, 0, 0);
}

// Copies the stored name into the edit field. The row is checked against the names, not the list
// control, because the names are what gets indexed.
void SignalEditor::approachSelected(int list, int32_t row) {
    if (!block || !block->crossing) return;
    Approach a = approachOf(block->crossing, list);
    auto* edit = find<Scene::HUDText>(editName(list));
    if (edit && row >= 0 && row < (int32_t)a.names->size()) edit->value = (*a.names)[(size_t)row];
}

// Stores the typed name at the selected row and resolves it at once. The name is kept even when no
// block is found under it.
void SignalEditor::approachEdited(int list) {
    if (!block || !block->crossing) return;
    Approach a = approachOf(block->crossing, list);
    auto* rows = find<Scene::HUDList>(listName(list));
    auto* edit = find<Scene::HUDText>(editName(list));
    if (!rows || !edit) return;
    const int32_t row = rows->selectedIndex();
    if (row < 0 || row >= (int32_t)a.names->size()) return;
    a.blocks->resize(a.names->size(), nullptr); // one resolved entry per name
    (*a.names)[(size_t)row] = edit->value;
    (*a.blocks)[(size_t)row] = control->findBlock(edit->value);
}

void SignalEditor::approachAdd(int list) {
    if (!block || !block->crossing) return;
    Approach a = approachOf(block->crossing, list);
    // Brings both vectors to equal length before appending, so the new name and its null block
    // share an index. With 3 names and no blocks, blocks first grows to 3, and then both reach 4.
    a.blocks->resize(a.names->size(), nullptr);
    a.names->push_back("XXX");
    a.blocks->push_back(nullptr);
    if (auto* rows = find<Scene::HUDList>(listName(list))) rows->addItem("XXX", 0, 0);
}

void SignalEditor::approachRemove(int list) {
    if (!block || !block->crossing) return;
    Approach a = approachOf(block->crossing, list);
    auto* rows = find<Scene::HUDList>(listName(list));
    if (!rows) return;
    const int32_t row = rows->selectedIndex();
    if (row < 0 || row >= (int32_t)a.names->size()) return;
    // blocks may be shorter than names, and erasing at row would then go past its end, so it is
    // padded first.
    a.blocks->resize(a.names->size(), nullptr);
    a.names->erase(a.names->begin() + row);
    a.blocks->erase(a.blocks->begin() + row);
    // Later entries have moved down by one, so the rows are rebuilt to keep the indices in step.
    fillApproaches(list);
}

// The callbacks carry no list number, so each control gets a small handler that supplies 1 or 2 to
// the shared code.
void SignalEditor::onApproach1Selected(int32_t, int32_t row) { approachSelected(1, row); }
void SignalEditor::onApproach2Selected(int32_t, int32_t row) { approachSelected(2, row); }
void SignalEditor::onApproach1Edited(int32_t) { approachEdited(1); }
void SignalEditor::onApproach2Edited(int32_t) { approachEdited(2); }
void SignalEditor::onApproach1Add(int32_t) { approachAdd(1); }
void SignalEditor::onApproach2Add(int32_t) { approachAdd(2); }
void SignalEditor::onApproach1Remove(int32_t) { approachRemove(1); }
void SignalEditor::onApproach2Remove(int32_t) { approachRemove(2); }

} // namespace TrafficControl
