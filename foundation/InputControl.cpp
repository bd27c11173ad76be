/*
 * Turns key and button changes into control presses and releases. The input methods only store the
 * new state, note presses in taps and set inputChanged; update() then folds the bindings into one
 * entry per control, advances the timers, evaluates the bindings and reports changes through
 * onControl(). loadBindings() fills the binding lists, through a per-thread cache of parsed files
 * when one lives. triggerControl() writes the same ControlState records from code, marked
 * programmatic so that input handling leaves them pressed.
 */
#include "foundation/InputControl.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>
#include "foundation/DataFiles.h"
#include "foundation/XMLError.h"
#include "foundation/XMLNode.h"

namespace {

const uint16_t ShiftKey = 0x10;
const uint16_t CtrlKey = 0x11;
const float LiveSeconds = 30.0f;

int modifierMode(const String& text) {
    if (text == "on") return 1;
    if (text == "off") return 2;
    return 0;
}

// Any character other than a digit makes the whole text 0, which loadBindings() takes as no
// button. Only the low 16 bits are kept, so "65537" gives 1.
uint16_t parseDecimal(const String& text) {
    if (text.empty()) return 0;
    uint32_t value = 0;
    for (unsigned i = 0; i < text.length; i++) {
        char c = text[i];
        if (c < '0' || c > '9') return 0;
        value = value * 10 + uint32_t(c - '0');
    }
    return uint16_t(value);
}

// One "event" element of a binding file, its values read.
struct BindingEvent {
    String name;
    uint16_t key = 0, mouseButton = 0;
    int32_t shiftMode = 0, ctrlMode = 0;
    uint8_t shared = 0, alwaysAvailable = 0;
};

// The events of the binding file found under the name, in file order; none
// when there is no readable file.
std::vector<BindingEvent> readBindingEvents(const String& fileName) {
    std::vector<BindingEvent> events;
    // A file that cannot be parsed is reported and the next place is tried.
    XMLNode* document = nullptr;
    unsigned next = 0;
    String where;
    // openConfigFile() gets the same next each round, so a file that fails to parse leads on to
    // another candidate; the loop ends with a document or when no stream is left.
    while (!document) {
        FileStream* stream = openConfigFile(fileName, &next, &where);
        if (!stream) return events;
        try {
            document = XMLNode::fromStream(*stream, true, 0, String());
        } catch (const XMLError& e) {
            std::printf("Binding file %s is not valid XML (line %d, column %d); its bindings are ignored\n",
                        where.c_str(), e.line, e.column);
        } catch (const StreamError& e) {
            std::printf("Binding file %s cannot be read (error %d); its bindings are ignored\n", where.c_str(),
                        e.code);
        }
        delete stream;
    }
    for (XMLNode* element : document->getChildren("event", "*", true)) {
        BindingEvent event;
        event.name = element->getAttribute("name");
        event.key = InputControl::parseKey(element->getAttribute("key"));
        event.mouseButton = parseDecimal(element->getAttribute("mouse"));
        event.shiftMode = modifierMode(element->getAttribute("shift"));
        event.ctrlMode = modifierMode(element->getAttribute("ctrl"));
        event.shared = element->getAttribute("sharedai") == "true";
        event.alwaysAvailable = element->getAttribute("alwaysavailable") == "true";
        events.push_back(std::move(event));
    }
    delete document;
    return events;
}

}  // namespace

struct InputControl::BindingFileCache::Files {
    std::map<String, std::vector<BindingEvent>> events;  // by file name
};

namespace {
thread_local InputControl::BindingFileCache::Files* cachedFiles = nullptr;
}  // namespace

// files and outermost are both taken before the body sets cachedFiles, so a nested cache sees the
// outer one's pointer and neither creates nor later deletes the map.
InputControl::BindingFileCache::BindingFileCache() : files(cachedFiles), outermost(!cachedFiles) {
    if (outermost) cachedFiles = files = new Files;
}

InputControl::BindingFileCache::~BindingFileCache() {
    if (!outermost) return;
    cachedFiles = nullptr;
    delete files;
}

InputControl* InputControl::focused = nullptr;

void ControlState::releaseHold() {
    if (!untilReleased) return;
    pressed = 0;
    released = 1;
    latched = 0;
    releaseTime = 0;
}

// With pressed 0 and latched 1, update() starts no new press while the binding stays met. Once it
// is no longer met, setReleased() clears the latch and the next press counts again.
void ControlState::latch() {
    if (programmatic) return;
    pressed = 0;
    latched = 1;
}

InputControl::InputControl() {}

// alwaysAvailable points at records that bindings owns, so only bindings is deleted.
InputControl::~InputControl() {
    if (focused == this) focused = nullptr;
    for (ControlBinding* b : bindings) delete b;
}

String InputControl::getStatusText() { return String(); }
void InputControl::drawOverlay() {}
void InputControl::onControl(int, bool) {}
void InputControl::setActive(uint8_t) {}

// "41" and "0x41" both give 65, since the text is hexadecimal even without the prefix. A bare "0x"
// gives 0. Of a longer number the last four digits count, so "0x10041" is 65 again.
uint16_t InputControl::parseKey(const String& text) {
    unsigned i = 0;
    if (text.length >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) i = 2;
    if (i >= text.length) return 0;
    uint32_t value = 0;
    for (; i < text.length; i++) {
        char c = text[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return 0;
        value = (value << 4) | uint32_t(digit);
    }
    return uint16_t(value);
}

// Calls the virtual controlIndex(), so it must not run from this class's constructor. Repeated
// calls add to the lists.
void InputControl::loadBindings(const String& fileName) {
    std::vector<BindingEvent> read;
    const std::vector<BindingEvent>* events = nullptr;
    if (cachedFiles) {
        auto found = cachedFiles->events.find(fileName);
        // A file that yields no events is cached too, as an empty list, so it is neither looked up
        // nor reported again while the cache lives.
        if (found == cachedFiles->events.end())
            found = cachedFiles->events.emplace(fileName, readBindingEvents(fileName)).first;
        events = &found->second;
    } else {
        read = readBindingEvents(fileName);
        events = &read;
    }
    for (const BindingEvent& event : *events) {
        int index = controlIndex(event.name);
        if (index < 0) continue;
        ControlBinding* b = new ControlBinding();
        b->key = event.key;
        if (b->key) b->flags |= ControlBinding::HasKey;
        b->mouseButton = event.mouseButton;
        if (b->mouseButton) b->flags |= ControlBinding::HasMouse;
        b->shiftMode = event.shiftMode;
        b->ctrlMode = event.ctrlMode;
        b->controlIndex = index;
        b->shared = event.shared;
        b->alwaysAvailable = event.alwaysAvailable;
        bindings.push_back(b);
        if (b->alwaysAvailable) alwaysAvailable.push_back(b);
    }
}

// The old state is tested before it is overwritten: the repeated key-downs of a held key are then
// no new presses, and only a change from up to down reaches recordTap().
void InputControl::keyDown(uint16_t vk) {
    if (!isDown(keyStates, vk)) recordTap(vk, false);
    keyStates[vk] = true;
    inputChanged = 1;
}

void InputControl::keyUp(uint16_t vk) {
    keyStates[vk] = false;
    inputChanged = 1;
}

void InputControl::mouseButtonDown(uint16_t button) {
    if (!isDown(buttonStates, button)) recordTap(button, true);
    buttonStates[button] = true;
    inputChanged = 1;
}

void InputControl::mouseButtonUp(uint16_t button) {
    buttonStates[button] = false;
    inputChanged = 1;
}

ControlState& InputControl::controlState(uint32_t index) { return states[index]; }

// The test keeps liveCount equal to the number of live states, which update() needs to know when
// it may skip its work.
void InputControl::markLive(ControlState& s) {
    if (s.live) return;
    s.live = 1;
    liveCount++;
}

void InputControl::setReleased(ControlState& s) {
    s.pressed = 0;
    s.released = 1;
    s.latched = 0;
    s.releaseTime = 0;
    markLive(s);
}

bool InputControl::isDown(const std::map<uint16_t, bool>& map, uint16_t code) const {
    auto it = map.find(code);
    return it != map.end() && it->second;
}

// Repeated presses of one code share a record, which keeps the modifiers of the first press; the
// count stops at 255 instead of wrapping to 0.
void InputControl::recordTap(uint16_t code, bool mouse) {
    for (Tap& t : taps)
        if (t.code == code && t.mouse == uint8_t(mouse)) {
            if (t.count < 255) t.count++;
            return;
        }
    taps.push_back(Tap{code, uint8_t(mouse), uint8_t(isDown(keyStates, ShiftKey)), uint8_t(isDown(keyStates, CtrlKey))});
}

uint8_t InputControl::pressesOf(const ControlBinding& b) const {
    const Tap* tap = nullptr;
    if (b.flags & ControlBinding::HasKey) tap = tapOf(b.key, false);
    else if (b.flags & ControlBinding::HasMouse) tap = tapOf(b.mouseButton, true);
    return tap ? tap->count : 0;
}

void InputControl::repeatPress(int32_t index, int n) {
    for (int i = 0; i < n; i++) {
        onControl(index, false);
        onControl(index, true);
    }
}

const InputControl::Tap* InputControl::tapOf(uint16_t code, bool mouse) const {
    for (const Tap& t : taps)
        if (t.code == code && t.mouse == uint8_t(mouse)) return &t;
    return nullptr;
}

// A binding with both a key and a button needs both. Taps are looked up only for a code that is up
// now; while it is still down, the present shift and ctrl count.
bool InputControl::isMet(const ControlBinding& b) const {
    // A key already up again counts as down with the modifiers of its press.
    const Tap* tap = nullptr;
    if (b.flags & ControlBinding::HasKey) {
        if (!isDown(keyStates, b.key) && !(tap = tapOf(b.key, false))) return false;
    }
    if (b.flags & ControlBinding::HasMouse) {
        const Tap* button = nullptr;
        if (!isDown(buttonStates, b.mouseButton) && !(button = tapOf(b.mouseButton, true))) return false;
        if (!tap) tap = button;
    }
    bool shift = isDown(keyStates, ShiftKey), ctrl = isDown(keyStates, CtrlKey);
    if (tap) {
        shift = tap->shift != 0;
        ctrl = tap->ctrl != 0;
    }
    if ((b.shiftMode == 1 && !shift) || (b.shiftMode == 2 && shift)) return false;
    if ((b.ctrlMode == 1 && !ctrl) || (b.ctrlMode == 2 && ctrl)) return false;
    return true;
}

// dt is in seconds. Timers run on every call that passes the first test, while bindings are
// evaluated only after input has changed.
void InputControl::update(float dt) {
    if (liveCount == 0 && !inputChanged) return;
    const std::vector<ControlBinding*>& list = enabled ? bindings : alwaysAvailable;
    // A control is evaluated once per update, however many bindings name it:
    // its timers advance once, and it is met when any of its bindings is met.
    std::vector<int32_t>& order = updateOrder;
    std::vector<uint8_t>& met = updateMet;
    std::vector<uint8_t>& presses = updatePresses;
    std::vector<uint8_t>& held = updateHeld;
    order.clear();
    met.clear();
    presses.clear();
    held.clear();
    for (const ControlBinding* b : list) {
        size_t at = 0;
        while (at < order.size() && order[at] != b->controlIndex) at++;
        if (at == order.size()) {
            order.push_back(b->controlIndex);
            met.push_back(0);
            presses.push_back(0);
            held.push_back(0);
        }
        if (!inputChanged) continue;
        if (!met[at] && isMet(*b)) {
            met[at] = 1;
            presses[at] = pressesOf(*b);
        }
        if (((b->flags & ControlBinding::HasKey) && isDown(keyStates, b->key)) ||
            ((b->flags & ControlBinding::HasMouse) && isDown(buttonStates, b->mouseButton)))
            held[at] = 1;
    }
    for (size_t at = 0; at < order.size(); at++) {
        const int32_t index = order[at];
        ControlState& s = states[uint32_t(index)];
        if (s.pressed) s.heldTime += dt;
        if (s.released) {
            // live is dropped only on the step across the limit: from 29.9 s with dt 0.2 the time
            // becomes 30.1 and liveCount falls by one. Later steps start beyond the limit and do
            // not count down again.
            bool wasLive = s.releaseTime < LiveSeconds;
            s.releaseTime += dt;
            if (wasLive && s.releaseTime >= LiveSeconds && s.live) {
                s.live = 0;
                liveCount--;
            }
        }
        // A hold of 0.5 s with dt 0.2 leaves 0.3, 0.1 and then -0.1, so the third update releases
        // it. A hold of 0 has no time limit.
        if (!s.untilReleased && s.holdTimeLeft > 0) {
            s.holdTimeLeft -= dt;
            if (s.holdTimeLeft <= 0) setReleased(s);
        }
        if (!inputChanged) continue;
        if (met[at]) {
            // The state is complete before onControl() runs, so a handler's latch() is not
            // overwritten. A count of 3 reports press, release, press, release, press; a count of
            // 0, as when only a modifier changed, adds no repeats.
            if (!s.pressed && !s.latched) {
                s.pressed = 1;
                s.released = 0;
                s.heldTime = 0;
                s.programmatic = 0;
                s.untilReleased = 0;
                s.holdTimeLeft = 0;
                markLive(s);
                onControl(index, true);
                // More presses since the last update are not lost: each is
                // reported as a release and a press.
                repeatPress(index, int(presses[at]) - 1);
            } else if (s.pressed && !s.programmatic && presses[at] > 0 &&
                       std::find(pressedByTapsOver.begin(), pressedByTapsOver.end(), index) !=
                           pressedByTapsOver.end()) {
                // Pressed anew while still pressed from a tap in the last
                // update, whose release is reported only now.
                s.heldTime = 0;
                repeatPress(index, presses[at]);
            }
        } else if (s.pressed || s.latched) {
            // A programmatic press keeps its state when the bindings are not met; its hold time,
            // releaseHold() or triggerControl() ends it.
            if (!s.programmatic) setReleased(s);
            onControl(index, false);
        }
    }
    // Example: a key goes down and up before one update, which reports the press and stores the
    // index here. If it goes down again before the next, that update uses the list to report a
    // release and a press.
    if (inputChanged) {
        pressedByTapsOver.clear();
        for (size_t at = 0; at < order.size(); at++)
            if (met[at] && !held[at]) pressedByTapsOver.push_back(order[at]);
    }
    inputChanged = 0;
    // A tap already over is released by the next update.
    for (const Tap& t : taps)
        if (!isDown(t.mouse ? buttonStates : keyStates, t.code)) inputChanged = 1;
    taps.clear();
}

// onControl() runs before the state is written, so what is set here replaces what the handler did
// to this control. eventOnly matters for presses only; a release always updates the state.
void InputControl::triggerControl(uint16_t index, bool pressed, bool eventOnly, bool untilReleased,
                                  float holdSeconds) {
    onControl(index, pressed);
    ControlState& s = states[index];
    if (!pressed) {
        setReleased(s);
        return;
    }
    if (eventOnly) return;
    s.pressed = 1;
    s.released = 0;
    s.heldTime = 0;
    s.programmatic = 1;
    s.untilReleased = untilReleased;
    s.holdTimeLeft = holdSeconds;
    markLive(s);
}

// The states are released without a call to onControl().
void InputControl::clearState() {
    for (const ControlBinding* b : bindings) setReleased(states[uint32_t(b->controlIndex)]);
    keyStates.clear();
    buttonStates.clear();
    taps.clear();
}

// Changing the view of the set that already has the focus keeps its controls as they are. Taking
// the focus from another set first releases that set's bound controls.
void InputControl::setFocus(uint8_t f) {
    if (f == FocusNone) {
        setActive(0);
        focused = nullptr;
        focus = FocusNone;
        return;
    }
    if (focused == this) {
        setActive(f);
        focus = f;
        return;
    }
    if (InputControl* previous = focused) {
        previous->clearState();
        previous->setActive(0);
        previous->focus = FocusNone;
    }
    focused = this;
    setActive(f);
    focus = f;
}
