// The signalling editor: modes, panels, pointer mapping and the overlay.
#include "editor/SignalEditor.h"
#include <cmath>
#include <cstdlib>
#include "foundation/Color32.h"
#include "hud/HUDButton.h"
#include "hud/HUDControl.h"
#include "hud/HUDFrame.h"
#include "render/RenderEngine.h"
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/Control.h"
#include "traffic/GridPoint.h"
#include "traffic/Junction.h"
#include "traffic/SchematicDisplay.h"
#include "traffic/SchematicLine.h"
#include "traffic/Signal.h"

namespace TrafficControl {

// Runs the signalling editor as a set of modes, where the current mode decides what a press, a
// move, a release and the overlay mean. A tool change drops the old mode's picks and hides its
// frame before the new panel is bound and shown. Pointer positions become grid points, go to the
// handler for the mode and may then reach the display as well. The handlers share the cursor and
// raw pointers to the picked objects, so a block must be cleared from these through forgetBlock
// before it is deleted.
uint32_t readUnsigned(const String& text) { return (uint32_t)std::strtoul(text.c_str(), nullptr, 10); }
uint32_t readHex(const String& text) { return (uint32_t)std::strtoul(text.c_str(), nullptr, 16); }
int32_t readSigned(const String& text) { return (int32_t)std::strtol(text.c_str(), nullptr, 10); }
float readFloat(const String& text) { return (float)std::strtod(text.c_str(), nullptr); }

SignalEditor::SignalEditor(Display* display_, Control* control_, Render::RenderEngine* engine_,
                           Scene::HUDControl* hudRoot_, const XMLNode* presetDocument)
    : display(display_), control(control_), engine(engine_), hudRoot(hudRoot_) {
    if (presetDocument) loadPresets(presetDocument);
}

// Choosing the current tool again also goes through both steps, so it drops unfinished work and
// rebinds the panel.
void SignalEditor::setTool(uint32_t newMode) {
    leaveMode();
    enterMode(newMode);
}

void SignalEditor::clearTool() {
    // Must run before mode is reset, because the cleanup is chosen by the mode being left.
    leaveMode();
    mode = SignalEditorNone;
}

// Closing a panel by its own button ends the tool too, so no mode stays active without its frame.
void SignalEditor::onFrameClosed(int32_t) { clearTool(); }

void SignalEditor::leaveMode() {
    switch (mode) {
    case SignalEditorDrawBlock:
        if (block && block->elements.empty()) {
            // forgetBlock sets the block member to null, so this local copy is what keeps the
            // pointer for the delete. Only a block that never got an element is discarded; one
            // with elements is merely deselected.
            Block* gone = block;
            forgetBlock(gone);
            delete gone;
        }
        block = nullptr;
        break;
    case SignalEditorMoveBlock:
    case SignalEditorAddCrossing:
    case SignalEditorEditCrossing:
    case SignalEditorSelectCrossing:
        block = nullptr;
        break;
    case SignalEditorConnectBlocks:
        block = nullptr;
        pickedElement = targetElement = nullptr;
        break;
    case SignalEditorAddJunction:
        pickedElement = targetElement = nullptr;
        break;
    case SignalEditorEditJunction:
        junction = nullptr;
        break;
    case SignalEditorJunctionGroups:
        if (display) display->highlightGroup = nullptr;
        break;
    case SignalEditorAddSignal:
        pickedElement = nullptr;
        break;
    case SignalEditorDrawLine:
        // A line without a single point has nothing to show, so it is removed instead of being
        // left behind.
        if (line && line->points.empty()) line->remove();
        line = nullptr;
        break;
    default:
        break;
    }
    // Modes without a panel have a null frame. Clearing the pointer here lets enterMode return
    // early for such modes without keeping the previous frame.
    if (frame) frame->visible = false;
    frame = nullptr;
}

void SignalEditor::enterMode(uint32_t newMode) {
    mode = newMode;
    const char* panel = nullptr;
    switch (mode) {
    case SignalEditorEditBlock: panel = "editblk"; break;
    case SignalEditorEditJunction: panel = "editjun"; break;
    case SignalEditorJunctionGroups: panel = "jungrp"; break;
    case SignalEditorAddSignal: panel = "addsig"; break;
    case SignalEditorEditSignal: panel = "editsig"; break;
    case SignalEditorEditCrossing: panel = "editcrs"; break;
    default: return;
    }
    // The frame is null if the HUD has no such control. Binding still runs in that case, and only
    // the showing below is skipped.
    frame = find<Scene::HUDFrame>(panel);
    switch (mode) {
    case SignalEditorEditBlock: bindBlockPanel(); break;
    case SignalEditorEditJunction: bindJunctionPanel(); break;
    case SignalEditorJunctionGroups: bindGroupPanel(); break;
    case SignalEditorEditSignal: bindSignalPanel(); break;
    case SignalEditorEditCrossing: bindCrossingPanel(); break;
    default: break;
    }
    // Shown only after binding, so a bind that throws does not reach this point, though mode and
    // frame are already set by then.
    if (frame) {
        frame->visible = true;
        frame->setCloseCallback(this, &SignalEditor::onFrameClosed);
    }
}

void SignalEditor::forgetBlock(Block* gone) {
    // Reads the owner through the element, so the block's elements must still be alive when this
    // runs. A null element never matches.
    auto inGone = [gone](BlockElement* e) { return e && e->block == gone; };
    if (block == gone) block = nullptr;
    if (inGone(pickedElement)) pickedElement = nullptr;
    if (inGone(targetElement)) targetElement = nullptr;
    // Junctions and signals are tied to a block only through their element, so they are tested by
    // it and not by a block pointer of their own.
    if (junction && inGone(junction->element)) junction = nullptr;
    if (signal && inGone(signal->element)) signal = nullptr;
    if (display) {
        if (inGone(display->hoveredElement)) display->hoveredElement = nullptr;
        if (display->hoveredSignal && inGone(display->hoveredSignal->element)) display->hoveredSignal = nullptr;
        if (display->selectedSignal && inGone(display->selectedSignal->element)) display->selectedSignal = nullptr;
        if (display->selectedJunction && inGone(display->selectedJunction->element))
            display->selectedJunction = nullptr;
        if (display->pendingBlock == gone) display->pendingBlock = nullptr;
    }
}

// Grid mapping. A display without a grid spacing maps everything to 0.
void SignalEditor::pointerOffset(const ScreenPoint& p, int16_t d[2]) const {
    // Turns a screen position into pixels from the schematic's origin. Pan and corner are rounded
    // separately before subtracting: x 100 with pan 10.6 and corner 20.2 gives 100 - 11 - 20 = 69.
    d[0] = (int16_t)(p.x - (int32_t)std::trunc(display->pan.x + 0.5f) - (int32_t)std::trunc(display->topLeft.x + 0.5f));
    d[1] = (int16_t)(p.y - (int32_t)std::trunc(display->pan.y + 0.5f) - (int32_t)std::trunc(display->topLeft.y + 0.5f));
}

void SignalEditor::pressGridPoint(const ScreenPoint& p, int16_t g[2]) const {
    int16_t d[2];
    pointerOffset(p, d);
    for (int i = 0; i < 2; i++) {
        const int step = display->grid[i];
        // Cells count from 1 right of or below the origin and from -1 on the other side, with 0
        // only for an offset of exactly 0. With step 10, offset 25 gives 35 / 10 = 3, and -5 gives
        // 5 / 10 - 1 = -1. The zero test also prevents a division by zero.
        g[i] = step == 0 ? 0 : (int16_t)((d[i] + step) / step - (d[i] <= 0 ? 1 : 0));
    }
}

// Sets the cursor by the rule of the current mode. In modes without a rule it keeps its last
// value, unless the grid spacing is 0.
void SignalEditor::updateCursor(const ScreenPoint& p) {
    int16_t d[2];
    pointerOffset(p, d);
    for (int i = 0; i < 2; i++) {
        const int step = display->grid[i];
        if (step == 0) {
            cursor[i] = 0;
            continue;
        }
        const int q = (d[i] + step) / step;
        // Drawing uses even grid points only. With step 10, offset 25 gives q = 3 and cursor 2,
        // offset 35 gives 4, and -5 gives 0 - 2 = -2.
        if (mode == SignalEditorDrawBlock || mode == SignalEditorDrawLine)
            cursor[i] = (int16_t)((q / 2) * 2 - (d[i] < 0 ? 2 : 0));
        else if (mode == SignalEditorEditBlock)
            cursor[i] = (int16_t)(q - (d[i] <= 0 ? 1 : 0));
        else if (mode == SignalEditorJunctionGroups)
            cursor[i] = (int16_t)(q - (d[i] < 0 ? 1 : 0));
    }
}

void SignalEditor::onMouseDown(const ScreenPoint& position, uint16_t button, uint8_t shift, uint8_t ctrl, uint8_t) {
    if (!display || !display->contains(position)) return;
    // Stays true for modes without a press handler, so the display then works as it does outside
    // the editor. A handler returns false to keep the press to itself.
    bool passOn = true;
    switch (mode) {
    case SignalEditorDrawBlock:
    case SignalEditorEditBlock:
    case SignalEditorDeleteBlock:
    case SignalEditorMoveBlock:
    case SignalEditorConnectBlocks:
    case SignalEditorDrawLine:
    case SignalEditorDeleteLine: passOn = blockPress(position, button); break;
    case SignalEditorAddSignal:
    case SignalEditorEditSignal:
    case SignalEditorDeleteSignal: passOn = signalPress(position, button); break;
    case SignalEditorAddJunction:
    case SignalEditorEditJunction:
    case SignalEditorJunctionGroups:
    case SignalEditorAddCrossing:
    case SignalEditorEditCrossing: passOn = junctionPress(position, button); break;
    default: break;
    }
    if (passOn) display->onMouseDown(position, button, shift != 0, ctrl != 0);
}

void SignalEditor::onMouseMove(const ScreenPoint& position, const ScreenPoint& delta, uint16_t buttonMask,
                               uint8_t shift, uint8_t ctrl, uint8_t) {
    if (!display || !display->contains(position)) return;
    // Comes before the switch because the drawing cases below narrow the cursor it has just set.
    updateCursor(position);
    switch (mode) {
    case SignalEditorDrawBlock:
        if (block)
            for (int i = 0; i < 2; i++) {
                const int16_t end = i == 0 ? pointX(block->endPoint) : pointY(block->endPoint);
                // Limits the next piece to two grid units from the block's end on each axis
                // separately: with the end at 6, a cursor of 12 becomes 8.
                cursor[i] = (int16_t)std::max<int>(end - 2, std::min<int>(end + 2, cursor[i]));
            }
        break;
    case SignalEditorDrawLine:
        // The first point of a line may go anywhere; later ones stay within two units of the last
        // point, as for blocks.
        if (line && !line->points.empty())
            for (int i = 0; i < 2; i++) {
                const int32_t last = line->points.back();
                const int16_t end = i == 0 ? pointX(last) : pointY(last);
                cursor[i] = (int16_t)std::max<int>(end - 2, std::min<int>(end + 2, cursor[i]));
            }
        break;
    case SignalEditorMoveBlock: blockMove(delta); break;
    case SignalEditorConnectBlocks:
    case SignalEditorAddJunction:
    case SignalEditorAddSignal: junctionMove(position); break;
    case SignalEditorJunctionGroups: groupMove(delta, shift != 0); break;
    default: break;
    }
    display->onMouseMove(position, delta, buttonMask, shift != 0, ctrl != 0);
}

void SignalEditor::onMouseUp(const ScreenPoint& position, const ScreenPoint& dragDelta, uint16_t button,
                             uint8_t shift, uint8_t ctrl, uint8_t) {
    // Unlike a press or a move, a release counts even outside the display, so a drag that ends
    // beyond its edge is still finished.
    if (!display) return;
    if (mode == SignalEditorMoveBlock) blockRelease(button);
    else if (mode == SignalEditorJunctionGroups) groupRelease(button);
    display->onMouseUp(position, dragDelta, button, shift != 0, ctrl != 0);
}

void SignalEditor::cursorSquare(int32_t point) {
    const Vector2D s = display->toScreen(point);
    engine->drawRect(Vector2D(s.x - 2, s.y - 2), Vector2D(s.x + 2, s.y + 2), Color32(0xFFFF0000u), Color32(0u),
                     nullptr, Vector2D(0, 0), Vector2D(0, 0));
}

void SignalEditor::redLine(const Vector2D& a, const Vector2D& b) { engine->drawLine(a, b, Color32(0xFFFF0000u), 1.0f); }

void SignalEditor::drawOverlay() {
    if (!display || !engine) return;
    // Order matters here: grid, system, the mode's markings, then texts, so that each is drawn
    // over the ones before it.
    display->drawGrid();
    display->drawSystem();
    switch (mode) {
    case SignalEditorDrawBlock:
    case SignalEditorDrawLine:
    case SignalEditorEditBlock: drawBlockOverlay(); break;
    case SignalEditorConnectBlocks:
    case SignalEditorAddJunction: drawPickOverlay(); break;
    case SignalEditorJunctionGroups: drawGroupOverlay(); break;
    case SignalEditorAddSignal: drawSignalOverlay(); break;
    default: break;
    }
    display->drawTexts(1);
}

} // namespace TrafficControl
