// Signalling editor: drawing, editing, moving, linking and deleting blocks,
// and the schematic's drawing lines.
#include <cmath>
#include <cstdio>
#include <set>
#include "editor/SignalEditor.h"
#include "foundation/Color32.h"
#include "hud/HUDButton.h"
#include "hud/HUDControl.h"
#include "hud/HUDText.h"
#include "render/RenderEngine.h"
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/Control.h"
#include "traffic/GridPoint.h"
#include "traffic/SchematicDisplay.h"
#include "traffic/SchematicLine.h"

namespace TrafficControl {

namespace {

// The order of these names is shared: index 0, 1 and 2 must stay matched to the callbacks in
// bindBlockPanel, the label pointers in blockPress and the three previews in drawBlockOverlay.
const char* const labelButtons[3] = {"editblk_codepos", "editblk_trainpos", "editblk_dirpos"};

// Whether the half of an element is a free-standing end of its block: the
// start half of the first element or the end half of the last.
bool atBlockEnd(BlockElement* e, int8_t side) {
    // front() and back() are undefined on an empty container, so a block without elements has to
    // be turned away first.
    if (!e || e->block->elements.empty()) return false;
    // In a block of one element both comparisons find the same element, and only the sign of side
    // tells its two ends apart. A side of 0 matches neither end.
    return (side > 0 && e == e->block->elements.front()) || (side < 0 && e == e->block->elements.back());
}

} // namespace

// Fetches all eight controls before touching any, so a missing one leaves the panel wholly unbound
// instead of half bound. The five text fields share one callback, which rereads all of them.
void SignalEditor::bindBlockPanel() {
    Scene::HUDText* fields[5];
    Scene::HUDButton* buttons[3];
    const char* fieldNames[5] = {"editblk_code", "editblk_station", "editblk_platform", "editblk_direction",
                                 "editblk_crossing"};
    try {
        for (int i = 0; i < 5; i++) fields[i] = hudRoot->getControl<Scene::HUDText>(fieldNames[i]);
        for (int i = 0; i < 3; i++) buttons[i] = hudRoot->getControl<Scene::HUDButton>(labelButtons[i]);
    } catch (int) {
        return; // a panel without all its controls binds nothing
    }
    for (Scene::HUDText* f : fields) f->setChangeCallback(this, &SignalEditor::onBlockFieldChanged);
    fields[0]->marked = false;
    buttons[0]->setCallback(this, &SignalEditor::onCodePositionClicked);
    buttons[1]->setCallback(this, &SignalEditor::onTrainPositionClicked);
    buttons[2]->setCallback(this, &SignalEditor::onDirectionPositionClicked);
    // With no button active, the next press in edit mode selects a block instead of placing a
    // label.
    for (Scene::HUDButton* b : buttons) b->active = false;
}

// Copies the selected block into the panel. The block member must be set before the call, as it is
// read without a check; fields the panel lacks are skipped.
void SignalEditor::showBlock() {
    auto set = [this](const char* name, const String& value) {
        if (auto* f = find<Scene::HUDText>(name)) f->value = value;
    };
    set("editblk_code", block->name);
    if (auto* f = find<Scene::HUDText>("editblk_code")) f->marked = false;
    set("editblk_station", block->stationName);
    set("editblk_platform", block->platformName);
    set("editblk_direction", String::format("%d", (int)block->mode));
    set("editblk_crossing", block->linkedBlockName);
    // Showing another block cancels a label placement that was still waiting for its press.
    for (const char* name : labelButtons)
        if (auto* b = find<Scene::HUDButton>(name)) b->active = false;
}

// Handles a press according to the current mode. The state it leaves in block, line, pickedElement
// and targetElement decides what the next press means. It returns false in one case only: an edit
// press meant to select a block that hits no element.
bool SignalEditor::blockPress(const ScreenPoint& position, uint16_t button) {
    switch (mode) {
    case SignalEditorDrawBlock:
        if (button == 1) {
            // The first press starts a block at the cursor, and each later press appends an
            // element to it.
            if (!block) {
                String name;
                block = control->createBlock(name, makePoint(cursor[0], cursor[1]));
            } else {
                // addElement takes an offset from the block's current end, not a grid position.
                // With the end at (10, 4) and the cursor at (14, 5), the new element gets (4, 1).
                block->addElement((int16_t)(cursor[0] - pointX(block->endPoint)),
                                  (int16_t)(cursor[1] - pointY(block->endPoint)));
                // Once the new end carries a link, drawing stops, and the next press starts
                // another block.
                if (block->endLink.kind != 0) block = nullptr;
            }
        } else if (button == 4) {
            // A block that was started but got no elements is deleted when drawing ends. The local
            // pointer keeps it reachable for delete whatever forgetBlock does to the member, and
            // forgetBlock has to run while the object still exists.
            if (block && block->elements.empty()) {
                Block* gone = block;
                forgetBlock(gone);
                delete gone;
            }
            block = nullptr;
        }
        return true;
    case SignalEditorEditBlock: {
        Scene::HUDButton* buttons[3];
        bool allButtons = true;
        // The &= does not short-circuit, so every array entry is assigned even after one lookup
        // has failed.
        for (int i = 0; i < 3; i++) allButtons &= (buttons[i] = find<Scene::HUDButton>(labelButtons[i])) != nullptr;
        // Index of the active label button, or -1 when none is active. toggleLabelButton keeps at
        // most one active, so taking the first is enough.
        int focused = -1;
        if (allButtons)
            for (int i = 0; i < 3 && focused < 0; i++)
                if (buttons[i]->active) focused = i;
        // Pointers into the selected block, in the order of labelButtons, so that one index serves
        // for both clearing and placing a label.
        int32_t* labels[3] = {nullptr, nullptr, nullptr};
        if (block) labels[0] = &block->nameLabelPoint, labels[1] = &block->trainLabelPoint,
                   labels[2] = &block->arrowLabelPoint;
        if (button == 4) {
            // Button 4 removes the chosen label by storing unsetPoint, the value drawBlockOverlay
            // tests to skip a train label. It also ends the placement.
            if (allButtons && block && focused >= 0) {
                *labels[focused] = unsetPoint;
                buttons[focused]->active = false;
            }
            return true;
        }
        if (button != 1 || !allButtons) return true;
        // Without a selected block or an active label button the press selects; otherwise it
        // places the label. A press that hits nothing keeps the earlier selection.
        if (!block || focused < 0) {
            BlockElement* e = display->elementAt(position);
            if (!e) return false; // empty space selects nothing and stays here
            block = e->block;
            showBlock();
            return true;
        }
        int16_t g[2];
        pressGridPoint(position, g);
        *labels[focused] = makePoint(g[0], g[1]);
        // Each button click is good for one placement, so the following press selects again.
        buttons[focused]->active = false;
        return true;
    }
    case SignalEditorDeleteBlock:
        if (button == 1)
            if (BlockElement* e = display->elementAt(position)) {
                // The element belongs to the block being deleted, so the block pointer is taken
                // first and e is not used afterwards. linkBlocks runs only once the block is gone.
                Block* gone = e->block;
                forgetBlock(gone);
                delete gone;
                control->linkBlocks();
            }
        return true;
    case SignalEditorMoveBlock:
        if (button == 1)
            if (BlockElement* e = display->elementAt(position)) {
                // The press picks the block and clears the leftover drag distance. blockMove then
                // shifts it, and blockRelease connects it and lets it go.
                block = e->block;
                dragOffset = Vector2D(0, 0);
            }
        return true;
    case SignalEditorConnectBlocks:
        if (button != 1) return true;
        // While there is no target, a press picks the first end, or picks again. junctionMove sets
        // the target as the pointer moves, and the press after that makes the connection.
        if (!targetElement) {
            int8_t side = 0;
            pickedElement = display->elementSideAt(position, &side);
            pickedSide = side;
            // Only the outer halves of a block's first and last elements can be linked, so a pick
            // anywhere else is dropped.
            if (!atBlockEnd(pickedElement, pickedSide)) pickedElement = nullptr;
        } else if (pickedElement) {
            // connectEnd takes the opposite sign to the picking code, where a start half is
            // positive. Joining a picked end half (-1) to a target start half (1) therefore passes
            // 1 for the picked block and -1 for the target.
            pickedElement->block->connectEnd((int8_t)-pickedSide, targetElement->block, (int8_t)-targetSide);
            pickedElement = targetElement = nullptr;
        }
        return true;
    case SignalEditorDrawLine:
        if (button == 1) {
            if (!line) {
                line = control->createSchematicLine(makePoint(cursor[0], cursor[1]));
            } else if (!line->points.empty()) {
                const int32_t last = line->points.back();
                const int16_t dx = (int16_t)(cursor[0] - pointX(last)), dy = (int16_t)(cursor[1] - pointY(last));
                // A second press on the last point would add a segment of no length, so it changes
                // the line's style instead.
                if (dx == 0 && dy == 0) {
                    line->cycleStyle();
                } else if (!line->addPoint(dx, dy)) {
                    std::printf("A schematic line holds at most %zu points; the line is finished\n",
                                SchematicLine::maxPoints);
                    // The refused point is not stored. The points already in the line stay, and
                    // the next press begins a new line.
                    line = nullptr;
                }
            }
        } else if (button == 4) {
            if (line && line->points.empty()) line->remove();
            line = nullptr;
        }
        return true;
    case SignalEditorDeleteLine:
        if (button == 1) {
            // The loop runs over a copy, so its iterators stay valid if remove() changes the
            // control's own list.
            const std::vector<SchematicLine*> lines = control->schematicLines;
            const float w = 0.5f * display->lineWidth;
            for (SchematicLine* l : lines) {
                for (size_t i = 1; i < l->points.size(); i++) {
                    const Vector2D a = display->toScreen(l->points[i - 1]), b = display->toScreen(l->points[i]);
                    // phi is measured from the Y axis, so (ox, oy) is half the line width at right
                    // angles to the segment. For a horizontal segment running right, phi is pi/2
                    // and the offset is (0, -w), which widens the segment above and below.
                    const float phi = std::atan2(b.x - a.x, b.y - a.y);
                    const float ox = w * std::cos(phi), oy = -w * std::sin(phi);
                    const float xs[4] = {a.x + ox, a.x - ox, b.x + ox, b.x - ox};
                    const float ys[4] = {a.y + oy, a.y - oy, b.y + oy, b.y - oy};
                    const float left = std::min(std::min(xs[0], xs[1]), std::min(xs[2], xs[3]));
                    const float right = std::max(std::max(xs[0], xs[1]), std::max(xs[2], xs[3]));
                    const float top = std::min(std::min(ys[0], ys[1]), std::min(ys[2], ys[3]));
                    const float bottom = std::max(std::max(ys[0], ys[1]), std::max(ys[2], ys[3]));
                    // The hit area is the upright rectangle around the four widened corners, so
                    // for a slanted segment it reaches beyond the drawn stroke.
                    if (position.x >= left && position.x <= right && position.y >= top && position.y <= bottom) {
                        // The editor drops its own pointer before the line is removed, so a line
                        // still being drawn leaves nothing dangling.
                        if (line == l) line = nullptr;
                        l->remove();
                        // Leaves the segment loop because l may not be used after remove(). The
                        // outer loop goes on, so one press removes every line whose hit area
                        // contains the position.
                        break;
                    }
                }
            }
        }
        return true;
    default:
        return true;
    }
}

// Turns pointer travel into grid moves of two cells. With a grid width of 8 the step is 16: a drag
// of 20 moves the block by 2 cells and keeps 4 for later. One call moves at most one step per
// axis.
void SignalEditor::blockMove(const ScreenPoint& delta) {
    if (!block) return;
    dragOffset.x += delta.x;
    dragOffset.y += delta.y;
    const float stepX = 2.0f * display->grid[0], stepY = 2.0f * display->grid[1];
    auto move = [this](int16_t dx, int16_t dy) {
        // Each step gets its own empty set, so blocks recorded during an X step do not affect a Y
        // step in the same call.
        std::set<Block*> visited;
        block->translate(dx, dy, true, visited);
    };
    if (dragOffset.x > stepX) move(2, 0), dragOffset.x -= stepX;
    if (dragOffset.x < -stepX) move(-2, 0), dragOffset.x += stepX;
    if (dragOffset.y > stepY) move(0, 2), dragOffset.y -= stepY;
    if (dragOffset.y < -stepY) move(0, -2), dragOffset.y += stepY;
}

void SignalEditor::blockRelease(uint16_t button) {
    if (button != 1) return;
    // The block is connected at the place where it was dropped, and this must come before the
    // selection is cleared.
    if (block) block->autoConnect();
    block = nullptr;
}

// Runs for a change in any of the five fields and copies them all to the selected block. If a
// control is missing it returns before anything is changed.
void SignalEditor::onBlockFieldChanged(int32_t) {
    if (!block) return;
    Scene::HUDText *code, *station, *platform, *direction, *crossing;
    try {
        code = hudRoot->getControl<Scene::HUDText>("editblk_code");
        station = hudRoot->getControl<Scene::HUDText>("editblk_station");
        platform = hudRoot->getControl<Scene::HUDText>("editblk_platform");
        direction = hudRoot->getControl<Scene::HUDText>("editblk_direction");
        crossing = hudRoot->getControl<Scene::HUDText>("editblk_crossing");
    } catch (int) {
        return;
    }
    // Blocks are stored under their names, so the map key and the name must change together. An
    // empty or used name leaves both alone and marks the field, while the other four fields are
    // still applied.
    if (block->name != code->value) {
        if (!code->value.empty() && !control->findBlock(code->value)) {
            auto found = control->blocks.find(block->name);
            // The old entry is erased only if it really points to this block, so another block
            // stored under that name keeps its place.
            if (found != control->blocks.end() && found->second == block) control->blocks.erase(found);
            block->name = code->value;
            control->blocks[block->name] = block;
            code->marked = false;
        } else {
            code->marked = true;
        }
    }
    block->stationName = station->value;
    block->platformName = platform->value;
    block->mode = (uint8_t)readUnsigned(direction->value);
    block->linkedBlockName = crossing->value;
}

// Makes the three buttons exclusive: the named one flips and the others go off, so clicking an
// active button cancels the placement. Nothing changes without a selected block, since there would
// be no label to place.
void SignalEditor::toggleLabelButton(const char* name) {
    if (!block) return;
    Scene::HUDButton* buttons[3];
    for (int i = 0; i < 3; i++)
        if (!(buttons[i] = find<Scene::HUDButton>(labelButtons[i]))) return;
    for (Scene::HUDButton* b : buttons) {
        if (b->name == name) b->active = !b->active;
        else b->active = false;
    }
}

void SignalEditor::onCodePositionClicked(int32_t) { toggleLabelButton(labelButtons[0]); }
void SignalEditor::onTrainPositionClicked(int32_t) { toggleLabelButton(labelButtons[1]); }
void SignalEditor::onDirectionPositionClicked(int32_t) { toggleLabelButton(labelButtons[2]); }

void SignalEditor::drawBlockOverlay() {
    if (mode == SignalEditorDrawBlock || mode == SignalEditorDrawLine) {
        const int32_t here = makePoint(cursor[0], cursor[1]);
        cursorSquare(here);
        int32_t from = 0;
        bool drawing = false;
        // The rubber line starts at the block's current end, the same point from which blockPress
        // measures the next element.
        if (mode == SignalEditorDrawBlock && block) from = block->endPoint, drawing = true;
        if (mode == SignalEditorDrawLine && line && !line->points.empty()) from = line->points.back(), drawing = true;
        if (drawing) {
            cursorSquare(from);
            redLine(display->toScreen(from), display->toScreen(here));
        }
        return;
    }
    Scene::HUDButton* buttons[3];
    for (int i = 0; i < 3; i++)
        if (!(buttons[i] = find<Scene::HUDButton>(labelButtons[i]))) return;
    const Vector2D at = display->toScreen(makePoint(cursor[0], cursor[1]));
    const float X = at.x, Y = at.y;
    const Color32 white(0xFFFFFFFFu);
    // Placeholder text at the cursor shows where the label would go while its button is active.
    if (buttons[0]->active) engine->drawText(Vector2D(X, Y + 0.5f), Vector2D(X + 50, Y + 15.5f), "######", 14, white, -1);
    if (buttons[1]->active) engine->drawText(Vector2D(X, Y + 0.5f), Vector2D(X + 50, Y + 15.5f), "####", 14, white, -1);
    if (buttons[2]->active && block && !block->elements.empty()) {
        // Element angles count from the Y axis, so pi/2 is subtracted to get the usual angle from
        // the X axis. An element with angle pi/2 gives theta 0, and the arrow's tip lies 5 to the
        // right of the cursor.
        const float theta = block->elements.front()->angle() - (float)M_PI / 2;
        const float c = std::cos(theta), s = std::sin(theta);
        // Direction 1 flips the arrow left to right, which moves that same tip from X + 5 to X -
        // 5.
        const float mirror = block->direction == 1 ? -1.0f : 1.0f;
        auto R = [&](float a, float b) { return Vector2D(X + mirror * (a * c - b * s), Y + 0.5f + (a * s + b * c)); };
        const Vector2D tip = R(5, 0), upper = R(-5, 3), notch = R(-4, 0), lower = R(-5, -3);
        // Two triangles sharing the edge from tip to notch form an arrowhead with an indented
        // back.
        engine->drawTriangle(tip, upper, notch, display->blockColor, display->blockColor);
        engine->drawTriangle(tip, notch, lower, display->blockColor, display->blockColor);
    }
    // Every block with a placed train label shows it, not just the selected one, so a new label
    // can be set clear of the others.
    for (auto& entry : control->blocks) {
        const Block* b = entry.second;
        if (b->trainLabelPoint == unsetPoint) continue;
        const Vector2D p = display->toScreen(b->trainLabelPoint);
        engine->drawText(Vector2D(p.x, p.y + 0.5f), Vector2D(p.x + 50, p.y + 15.5f), "######", 14, display->fullColor, -1);
    }
}

void SignalEditor::drawPickOverlay() {
    auto halfLine = [this](BlockElement* e, int8_t side) {
        // The midpoint is found in whole grid units, with the halved difference cut towards zero:
        // from 3 to 8 it is 3 + 5 / 2 = 5.
        const int32_t mid = makePoint((int16_t)(pointX(e->startPoint) + (pointX(e->endPoint) - pointX(e->startPoint)) / 2),
                                      (int16_t)(pointY(e->startPoint) + (pointY(e->endPoint) - pointY(e->startPoint)) / 2));
        if (side > 0) redLine(display->toScreen(e->startPoint), display->toScreen(mid));
        else redLine(display->toScreen(mid), display->toScreen(e->endPoint));
    };
    if (pickedElement) halfLine(pickedElement, pickedSide);
    if (targetElement) halfLine(targetElement, targetSide);
    // Previews the link between the two chosen ends. Only the sign of a side counts here, so the
    // values 2 and -2 set by junctionMove also pick the right end.
    if (pickedElement && targetElement)
        redLine(display->toScreen(pickedSide > 0 ? pickedElement->startPoint : pickedElement->endPoint),
                display->toScreen(targetSide > 0 ? targetElement->startPoint : targetElement->endPoint));
}

} // namespace TrafficControl
