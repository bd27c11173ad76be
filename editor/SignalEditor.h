#pragma once
// Editor of a traffic-control system on its schematic panel: draws blocks
// and lines, places junctions, signals, groups and crossings and edits them
// in panel frames found by name under a HUD root. Its owner forwards the
// pointer events that fall on the panel and calls drawOverlay every frame.
#include <cstdint>
#include <vector>
#include "foundation/ScreenPoint.h"
#include "foundation/String.h"
#include "foundation/Vector2D.h"
#include "hud/HUDControl.h"
#include "hud/HUDListener.h"
#include "traffic/SignalPreset.h"
#include "traffic/SignalState.h"

class Control;
class XMLNode;

namespace Render {
class RenderEngine;
}

namespace Scene {
class HUDFrame;
}

namespace TrafficControl {

class Block;
class BlockElement;
class Display;
class Junction;
class SchematicLine;
class Signal;

enum SignalEditorMode : uint32_t {
    SignalEditorNone = 0,
    SignalEditorDrawBlock = 1,
    SignalEditorEditBlock = 2,
    SignalEditorDeleteBlock = 3,
    SignalEditorMoveBlock = 4,
    SignalEditorConnectBlocks = 5,
    SignalEditorAddJunction = 17,
    SignalEditorEditJunction = 18,
    SignalEditorJunctionGroups = 20,
    SignalEditorAddSignal = 33,
    SignalEditorEditSignal = 34,
    SignalEditorDeleteSignal = 35,
    SignalEditorDrawLine = 50,
    SignalEditorDeleteLine = 51,
    SignalEditorAddCrossing = 65,
    SignalEditorEditCrossing = 66,
    SignalEditorSelectCrossing = 67,
};

class SignalEditor : public Scene::HUDListener {
public:
    uint32_t mode = SignalEditorNone;
    Display* display;
    Control* control;
    Render::RenderEngine* engine;
    Scene::HUDControl* hudRoot;
    Scene::HUDFrame* frame = nullptr;
    uint8_t groupDragState = 0; // 0 idle, 1 pressed, 2 dragging
    uint8_t groupDragRemove = 0;
    Vector2D dragStart;
    Vector2D dragOffset;
    std::vector<SignalPreset> presets;
    std::vector<SignalState> stateTemplates;
    BlockElement* pickedElement = nullptr;
    int8_t pickedSide = 0;
    BlockElement* targetElement = nullptr;
    int8_t targetSide = 0;
    int16_t cursor[2] = {0, 0};
    Block* block = nullptr;
    Junction* junction = nullptr;
    Signal* signal = nullptr;
    SchematicLine* line = nullptr;

    // presetDocument may be null; with one, the presets and state templates
    // are read and listed in "addsig_preset" and "editsig_add_templates".
    SignalEditor(Display* display, Control* control, Render::RenderEngine* engine, Scene::HUDControl* hudRoot,
                 const XMLNode* presetDocument);
    SignalEditor(const SignalEditor&) = delete;
    SignalEditor& operator=(const SignalEditor&) = delete;

    // Leaves the current mode, then enters the new one and shows its panel.
    // A control that a panel needs and lacks throws the toolkit's int.
    void setTool(uint32_t mode);
    void clearTool();
    void onFrameClosed(int32_t id);

    void onMouseDown(const ScreenPoint& position, uint16_t button, uint8_t shift, uint8_t ctrl, uint8_t flag);
    void onMouseMove(const ScreenPoint& position, const ScreenPoint& delta, uint16_t buttonMask, uint8_t shift,
                     uint8_t ctrl, uint8_t flag);
    void onMouseUp(const ScreenPoint& position, const ScreenPoint& dragDelta, uint16_t button, uint8_t shift,
                   uint8_t ctrl, uint8_t flag);
    void drawOverlay();

    // Grid of the schematic under a screen position.
    void pointerOffset(const ScreenPoint& position, int16_t d[2]) const;
    void pressGridPoint(const ScreenPoint& position, int16_t g[2]) const;

    // "editblk" panel.
    void onBlockFieldChanged(int32_t id);
    void onCodePositionClicked(int32_t id);
    void onTrainPositionClicked(int32_t id);
    void onDirectionPositionClicked(int32_t id);

    // "editsig" panel.
    void onSignalCodeChanged(int32_t id);
    void onSignalFlagsChanged(int32_t id);
    void onStateFieldChanged(int32_t id);
    void onSpeedSegmentChanged(int32_t id);
    void onStateSelected(int32_t list, int32_t row);
    void onSpeedSegmentSelected(int32_t list, int32_t row);
    void onStateAdd(int32_t id);
    void onStateDelete(int32_t id);
    void onStateUp(int32_t id);
    void onStateDown(int32_t id);
    void onSpeedSegmentAdd(int32_t id);
    void onSpeedSegmentDelete(int32_t id);

    // "editjun", "jungrp" and "editcrs" panels.
    void onJunctionCodeChanged(int32_t id);
    void onGroupCodeChanged(int32_t id);
    void onCrossingCodeChanged(int32_t id);
    void onCrossingTimerChanged(int32_t id);
    void onGroupSelected(int32_t list, int32_t row);
    void onGroupAdd(int32_t id);
    void onGroupDelete(int32_t id);
    void onGroupPositionClicked(int32_t id);
    void onApproach1Selected(int32_t list, int32_t row);
    void onApproach2Selected(int32_t list, int32_t row);
    void onApproach1Edited(int32_t id);
    void onApproach2Edited(int32_t id);
    void onApproach1Add(int32_t id);
    void onApproach2Add(int32_t id);
    void onApproach1Remove(int32_t id);
    void onApproach2Remove(int32_t id);

private:
    void leaveMode();
    void enterMode(uint32_t newMode);
    void updateCursor(const ScreenPoint& position);
    // A control of the panels by name; null when missing or of another kind.
    template <class T>
    T* find(const char* name) const {
        return Scene::findControl<T>(hudRoot, name);
    }
    void cursorSquare(int32_t point);
    void redLine(const Vector2D& a, const Vector2D& b);
    // Forgets every reference into a block that is about to go.
    void forgetBlock(Block* gone);

    // Blocks and lines.
    void bindBlockPanel();
    bool blockPress(const ScreenPoint& position, uint16_t button);
    void blockMove(const ScreenPoint& delta);
    void blockRelease(uint16_t button);
    void toggleLabelButton(const char* name);
    void drawBlockOverlay();
    void drawPickOverlay();
    void showBlock();
    // Signals.
    void bindSignalPanel();
    bool signalPress(const ScreenPoint& position, uint16_t button);
    void drawSignalOverlay();
    void fillStates(int32_t select);
    void fillSegments(int32_t select);
    SignalState* selectedState();
    // Junctions, groups and crossings.
    void bindJunctionPanel();
    void bindGroupPanel();
    void bindCrossingPanel();
    bool junctionPress(const ScreenPoint& position, uint16_t button);
    void junctionMove(const ScreenPoint& position);
    void groupMove(const ScreenPoint& delta, bool shift);
    void groupRelease(uint16_t button);
    void drawGroupOverlay();
    void fillApproaches(int list);
    void approachSelected(int list, int32_t row);
    void approachEdited(int list);
    void approachAdd(int list);
    void approachRemove(int list);
    // Presets.
    void loadPresets(const XMLNode* document);
};

// Number readers of the panels: unsigned decimal (as strtoul, minus sign
// negating modulo 2^32), unsigned hexadecimal with an optional 0x, signed
// decimal and decimal floating point; text that does not parse gives 0.
uint32_t readUnsigned(const String& text);
uint32_t readHex(const String& text);
int32_t readSigned(const String& text);
float readFloat(const String& text);

} // namespace TrafficControl
