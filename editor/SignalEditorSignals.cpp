// Signalling editor: adding, editing and deleting signals, their aspect
// states and speed segments.
#include <algorithm>
#include <cmath>
#include "editor/SignalEditor.h"
#include "foundation/Color32.h"
#include "hud/HUDButton.h"
#include "hud/HUDControl.h"
#include "hud/HUDList.h"
#include "hud/HUDText.h"
#include "render/RenderEngine.h"
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/GridPoint.h"
#include "traffic/SchematicDisplay.h"
#include "traffic/Signal.h"
#include "traffic/SignalState.h"

namespace TrafficControl {

namespace {

// The position in this table is the only link between a control and a state's member:
// onStateSelected writes fields[0] to fields[10] in this order, and onStateFieldChanged reads them
// back by the same numbers. Moving or adding a name means changing both methods and the size 11
// with it.
const char* const stateFields[11] = {"editsig_name",       "editsig_code1",    "editsig_code2", "editsig_path",
                                     "editsig_free",       "editsig_color",    "editsig_stateflags",
                                     "editsig_platform",   "editsig_block",    "editsig_target", "editsig_switch"};

// Numbers are rounded for display only: speed 80.4, start 0, end 250 and flags 1 give "80 km/h,
// 0:250 (1)".
String segmentRow(const SpeedSegment& s) {
    return String::format("%.0f km/h, %.0f:%.0f (%d)", (double)s.speed, (double)s.start, (double)s.end, (int)s.flags);
}

} // namespace

// Needs a hudRoot, which is used without a check. The eleven fields of a state are not bound here;
// onStateSelected binds them once a row is chosen. The four speed segment fields share one
// callback, because onSpeedSegmentChanged reads them all whichever was edited.
void SignalEditor::bindSignalPanel() {
    using namespace Scene;
    hudRoot->getControl<HUDText>("editsig_code")->setChangeCallback(this, &SignalEditor::onSignalCodeChanged);
    hudRoot->getControl<HUDText>("editsig_flags")->setChangeCallback(this, &SignalEditor::onSignalFlagsChanged);
    hudRoot->getControl<HUDList>("editsig_states")->setSelectCallback(this, &SignalEditor::onStateSelected);
    hudRoot->getControl<HUDButton>("editsig_add")->setCallback(this, &SignalEditor::onStateAdd);
    hudRoot->getControl<HUDButton>("editsig_del")->setCallback(this, &SignalEditor::onStateDelete);
    hudRoot->getControl<HUDButton>("editsig_up")->setCallback(this, &SignalEditor::onStateUp);
    hudRoot->getControl<HUDButton>("editsig_dn")->setCallback(this, &SignalEditor::onStateDown);
    hudRoot->getControl<HUDList>("editsig_pd_list")->setSelectCallback(this, &SignalEditor::onSpeedSegmentSelected);
    hudRoot->getControl<HUDButton>("editsig_pd_add")->setCallback(this, &SignalEditor::onSpeedSegmentAdd);
    hudRoot->getControl<HUDButton>("editsig_pd_del")->setCallback(this, &SignalEditor::onSpeedSegmentDelete);
    for (const char* name : {"editsig_pd_speed", "editsig_pd_start", "editsig_pd_end", "editsig_pd_flags"})
        hudRoot->getControl<HUDText>(name)->setChangeCallback(this, &SignalEditor::onSpeedSegmentChanged);
    hudRoot->getControl<HUDList>("editsig_states")->clear();
}

// The mode picks the branch, and whatever is neither add nor edit ends in the delete code at the
// bottom. Each branch returns true, also when the press hit no signal or element.
bool SignalEditor::signalPress(const ScreenPoint& position, uint16_t) {
    if (mode == SignalEditorAddSignal) {
        if (pickedElement) {
            String name;
            // The direction is the negated side, so side 1 creates the signal with -1.
            Signal* made = pickedElement->createSignal(name, (int8_t)-pickedSide);
            auto* list = find<Scene::HUDList>("addsig_preset");
            const int32_t row = list ? list->selectedIndex() : -1;
            // Row 0 is the "None" entry that loadPresets puts first, so presets are one behind the
            // rows: row 3 copies the states of presets[2]. With row 0, no selection or no list the
            // new signal gets no preset states.
            if (made && row > 0 && row - 1 < (int32_t)presets.size())
                for (const SignalState& s : presets[(size_t)(row - 1)].states) made->addStateFrom(s);
        }
        return true;
    }
    if (mode == SignalEditorEditSignal) {
        // Assigned before fillStates, which reads it. A press beside all signals stores null here,
        // which turns the panel's handlers into no-ops and empties the state list below.
        signal = display->signalAt(position);
        auto* states = find<Scene::HUDList>("editsig_states");
        if (signal) {
            fillStates(-1);
            if (auto* code = find<Scene::HUDText>("editsig_code")) code->value = signal->name;
            // Shown in hexadecimal because onSignalFlagsChanged parses it that way: 255 appears as
            // "ff".
            if (auto* flags = find<Scene::HUDText>("editsig_flags"))
                flags->value = String::format("%x", (unsigned)signal->fileValue);
        } else if (states) {
            states->clear();
        }
        return true;
    }
    // Delete signal.
    if (Signal* gone = display->signalAt(position)) {
        // The display keeps plain pointers to signals, so both must be cleared before the delete
        // or they would point to freed memory.
        if (display->hoveredSignal == gone) display->hoveredSignal = nullptr;
        if (display->selectedSignal == gone) display->selectedSignal = nullptr;
        delete gone;
    }
    // The panel may have been editing the signal just deleted. It is let go even when the press
    // hit nothing.
    signal = nullptr;
    return true;
}

// Marks the picked end of the element with a 4 by 4 square whose centre lies at the end's screen
// position plus a rotated offset. At angle 0 and side 1, a start point at (100, 100) gives P =
// (100, 100) and a square from (103, 103) to (107, 107), centred on (105, 105).
void SignalEditor::drawSignalOverlay() {
    if (!pickedElement) return;
    const float phi = pickedElement->angle();
    const float c = std::cos(phi), s = std::sin(phi);
    // Turns an offset with the element, so the mark keeps its place relative to the line at
    // whatever angle the line is drawn.
    auto R = [&](float a, float b) { return Vector2D(a * c - b * s, a * s + b * c); };
    Vector2D P;
    if (pickedSide == 1) {
        const Vector2D at = display->toScreen(pickedElement->startPoint), r = R(5, 5);
        P = Vector2D(at.x + r.x - 5, at.y + r.y - 5);
    } else {
        const Vector2D at = display->toScreen(pickedElement->endPoint), r = R(-5, -5);
        P = Vector2D(at.x + r.x - 5, at.y + r.y - 5);
    }
    engine->drawRect(Vector2D(P.x + 3, P.y + 3), Vector2D(P.x + 7, P.y + 7), Color32(0xFFFF0000u), Color32(0u), nullptr,
                     Vector2D(0, 0), Vector2D(0, 0));
}

// Rebuilds the list so that row i is signal->states[i]; selecting, moving and deleting states rest
// on that match. Call it after each change to the vector. With -1 it sets no selection, and
// without a signal the old rows stay.
void SignalEditor::fillStates(int32_t select) {
    auto* list = find<Scene::HUDList>("editsig_states");
    if (!list || !signal) return;
    list->clear();
    for (SignalState* s : signal->states) list->addItem(s->name, 0, 0);
    if (select >= 0) list->setSelected(select, true);
}

// Returns null without a signal, a list or a selection, and for a row past the end. A result that
// is not null therefore also tells the caller that the list exists and that its selected row is a
// valid index into signal->states.
SignalState* SignalEditor::selectedState() {
    auto* list = find<Scene::HUDList>("editsig_states");
    if (!signal || !list) return nullptr;
    const int32_t row = list->selectedIndex();
    return row >= 0 && row < (int32_t)signal->states.size() ? signal->states[(size_t)row] : nullptr;
}

void SignalEditor::onSignalCodeChanged(int32_t) {
    auto* code = find<Scene::HUDText>("editsig_code");
    if (signal && code) signal->name = code->value; // the name map keeps the old entry
}

void SignalEditor::onSignalFlagsChanged(int32_t) {
    auto* flags = find<Scene::HUDText>("editsig_flags");
    if (signal && flags) signal->fileValue = (uint16_t)readHex(flags->value);
}

void SignalEditor::onStateSelected(int32_t, int32_t row) {
    if (!signal) return;
    Scene::HUDText* fields[11];
    if (!find<Scene::HUDList>("editsig_states")) return;
    // All eleven fields are looked up before one is bound or written, so a layout lacking a single
    // field leaves the others as they were.
    for (int i = 0; i < 11; i++)
        if (!(fields[i] = find<Scene::HUDText>(stateFields[i]))) return;
    if (row < 0 || row >= (int32_t)signal->states.size()) return;
    for (Scene::HUDText* f : fields) f->setChangeCallback(this, &SignalEditor::onStateFieldChanged);
    const SignalState* s = signal->states[(size_t)row];
    fields[0]->value = s->name;
    fields[1]->value = String::format("%d", (int)s->signalCode);
    fields[2]->value = String::format("%d", (int)s->trackCode);
    fields[3]->value = String::format("%d", (int)s->minimumSet);
    fields[4]->value = String::format("%d", (int)s->minimumFree);
    fields[5]->value = String::format("%d", (int)s->colour);
    fields[6]->value = String::format("%x", (unsigned)s->flags);
    fields[7]->value = s->platformName;
    fields[8]->value = s->blockName;
    fields[9]->value = s->targetName;
    fields[10]->value = s->junctionName;
    // The segments shown belong to the state, so they change with it. fillSegments takes the state
    // from the list's own selection, not from the row passed here.
    fillSegments(-1);
}

// Writes back the whole state from the eleven fields, not just the edited one. The row is
// remembered first, because fillStates clears the list and must select the same row again.
void SignalEditor::onStateFieldChanged(int32_t) {
    Scene::HUDText* fields[11];
    auto* list = find<Scene::HUDList>("editsig_states");
    if (!list) return;
    for (int i = 0; i < 11; i++)
        if (!(fields[i] = find<Scene::HUDText>(stateFields[i]))) return;
    SignalState* s = selectedState();
    if (!s) return;
    const int32_t row = list->selectedIndex();
    s->name = fields[0]->value;
    s->signalCode = (int16_t)readSigned(fields[1]->value);
    s->trackCode = (int16_t)readSigned(fields[2]->value);
    s->minimumSet = (uint8_t)readUnsigned(fields[3]->value);
    s->minimumFree = (uint8_t)readUnsigned(fields[4]->value);
    s->colour = (uint8_t)readUnsigned(fields[5]->value);
    // The flags are the one hexadecimal number among these fields: "10" means 16 here but 10 in
    // the code, path, free and colour fields.
    s->flags = (uint16_t)readHex(fields[6]->value);
    s->platformName = fields[7]->value;
    s->blockName = fields[8]->value;
    s->targetName = fields[9]->value;
    s->junctionName = fields[10]->value;
    // Comes after the four names are stored, so that linking starts from the new texts.
    s->link(control);
    fillStates(row);
}

void SignalEditor::onStateAdd(int32_t) {
    if (!signal) return;
    hudRoot->getControl<Scene::HUDList>("editsig_states");
    auto* templates = hudRoot->getControl<Scene::HUDList>("editsig_add_templates");
    const int32_t row = templates->selectedIndex();
    SignalState* s;
    // Row 0 is the "Empty" entry, so row 1 stands for stateTemplates[0]. Row 0 or no selection
    // gives a blank "New state".
    if (row <= 0 || row - 1 >= (int32_t)stateTemplates.size()) {
        s = new SignalState(signal, "New state", 0, 0, 0, 0, 0);
    } else {
        s = new SignalState(stateTemplates[(size_t)(row - 1)]);
        // Templates are read with a null signal, so the copy has to be told which signal it
        // belongs to.
        s->signal = signal;
    }
    signal->states.push_back(s);
    fillStates(-1);
}

void SignalEditor::onStateDelete(int32_t) {
    auto* list = find<Scene::HUDList>("editsig_states");
    SignalState* s = selectedState();
    if (!s) return;
    const int32_t row = list->selectedIndex();
    // The signal may be showing this very state; its pointer is cleared while the state still
    // exists. The row is then erased before the delete, so the vector does not keep a freed
    // pointer.
    if (signal->currentState == s) signal->currentState = nullptr;
    signal->states.erase(signal->states.begin() + row);
    delete s;
    fillStates(-1);
}

void SignalEditor::onStateUp(int32_t) {
    auto* list = find<Scene::HUDList>("editsig_states");
    // A selected state proves that list is not null and row is in range, so neither is tested
    // again.
    if (!selectedState()) return;
    const int32_t row = list->selectedIndex();
    if (row <= 0) return;
    // Only the pointers change places, so currentState stays valid. Row 2 swaps with row 1, and
    // the selection follows the state to row 1.
    std::swap(signal->states[(size_t)row], signal->states[(size_t)row - 1]);
    fillStates(row - 1);
}

void SignalEditor::onStateDown(int32_t) {
    auto* list = find<Scene::HUDList>("editsig_states");
    if (!selectedState()) return;
    const int32_t row = list->selectedIndex();
    // The last state has nowhere to go: with three states, row 2 gives 3 >= 3 and returns.
    if (row + 1 >= (int32_t)signal->states.size()) return;
    std::swap(signal->states[(size_t)row], signal->states[(size_t)row + 1]);
    fillStates(row + 1);
}

// The list is cleared even when no state is selected, so the segments of an earlier state do not
// linger. Row i is then s->segments[i].
void SignalEditor::fillSegments(int32_t select) {
    auto* list = hudRoot->getControl<Scene::HUDList>("editsig_pd_list");
    list->clear();
    if (SignalState* s = selectedState())
        for (const SpeedSegment& g : s->segments) list->addItem(segmentRow(g), 0, 0);
    if (select >= 0) list->setSelected(select, true);
}

void SignalEditor::onSpeedSegmentSelected(int32_t, int32_t row) {
    SignalState* s = selectedState();
    if (!s || row < 0 || row >= (int32_t)s->segments.size()) return;
    const SpeedSegment& g = s->segments[(size_t)row];
    hudRoot->getControl<Scene::HUDText>("editsig_pd_speed")->value = String::format("%.0f", (double)g.speed);
    hudRoot->getControl<Scene::HUDText>("editsig_pd_start")->value = String::format("%.0f", (double)g.start);
    hudRoot->getControl<Scene::HUDText>("editsig_pd_end")->value = String::format("%.0f", (double)g.end);
    // Written in decimal and read back by readUnsigned, unlike the state's flags, which are
    // hexadecimal.
    hudRoot->getControl<Scene::HUDText>("editsig_pd_flags")->value = String::format("%d", (int)g.flags);
}

void SignalEditor::onSpeedSegmentChanged(int32_t) {
    SignalState* s = selectedState();
    if (!s) return;
    auto* list = hudRoot->getControl<Scene::HUDList>("editsig_pd_list");
    const int32_t row = list->selectedIndex();
    if (row < 0 || row >= (int32_t)s->segments.size()) return;
    SpeedSegment& g = s->segments[(size_t)row];
    g.speed = readFloat(hudRoot->getControl<Scene::HUDText>("editsig_pd_speed")->value);
    g.start = readFloat(hudRoot->getControl<Scene::HUDText>("editsig_pd_start")->value);
    g.end = readFloat(hudRoot->getControl<Scene::HUDText>("editsig_pd_end")->value);
    g.flags = (uint16_t)readUnsigned(hudRoot->getControl<Scene::HUDText>("editsig_pd_flags")->value);
    // Rebuilds the rows to show the new numbers and selects the same row, so that further edits
    // still reach this segment.
    fillSegments(row);
}

void SignalEditor::onSpeedSegmentAdd(int32_t) {
    SignalState* s = selectedState();
    if (!s) return;
    auto* list = hudRoot->getControl<Scene::HUDList>("editsig_pd_list");
    s->segments.push_back(SpeedSegment());
    // One row is appended instead of refilling the list, which matches push_back: the new segment
    // is last in both, and the earlier rows keep their index.
    list->addItem(segmentRow(s->segments.back()), 0, 0);
}

void SignalEditor::onSpeedSegmentDelete(int32_t) {
    SignalState* s = selectedState();
    if (!s) return;
    auto* list = hudRoot->getControl<Scene::HUDList>("editsig_pd_list");
    const int32_t row = list->selectedIndex();
    if (row < 0 || row >= (int32_t)s->segments.size()) return;
    // Later segments move down by one, so the rows are rebuilt from the vector, with none
    // selected.
    s->segments.erase(s->segments.begin() + row);
    fillSegments(-1);
}

} // namespace TrafficControl
