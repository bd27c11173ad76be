#pragma once
// A set of named controls fed by keys: the owner records key changes as they
// arrive, update() evaluates the bindings read from the set's binding file and
// reports each control that starts or stops being pressed. Controls can also be
// pressed and released by code. One set in the program has the focus.
#include <cstdint>
#include <map>
#include <vector>
#include "foundation/String.h"

enum InputFocus : uint8_t {
    FocusNone = 0,
    FocusOwnCab = 1,    // the camera sits in the vehicle's own cab view
    FocusOtherView = 2  // another view of that vehicle
};

struct ControlState {
    uint8_t pressed = 0;
    uint8_t released = 0;
    float heldTime = 0;      // seconds since the press, while pressed
    float releaseTime = 0;   // seconds since the release, while released
    uint8_t programmatic = 0;
    uint8_t untilReleased = 0;
    float holdTimeLeft = 0;  // remaining time of a programmatic press; 0 = none
    uint8_t latched = 0;
    uint8_t live = 0;        // pressed, or released less than 30 s ago

    // Ends a programmatic press that waits for its release.
    void releaseHold();
    // Consumes a key press: the control cannot fire again before its key has
    // gone up. A programmatic press is not latched.
    void latch();
};

struct ControlBinding {
    enum : uint16_t { HasKey = 1, HasMouse = 2 };
    uint16_t flags = 0;
    uint16_t key = 0;          // virtual-key code
    uint16_t mouseButton = 0;
    int32_t shiftMode = 0;     // 0 either, 1 down, 2 up
    int32_t ctrlMode = 0;
    int32_t controlIndex = -1;
    uint8_t shared = 0;
    uint8_t alwaysAvailable = 0;
};

class InputControl {
public:
    std::map<uint16_t, bool> keyStates;
    std::map<uint16_t, bool> buttonStates;
    // A key or button that goes down and up again between two updates still
    // counts as down in the next update (with the shift and ctrl of its
    // press), so that a tap shorter than a frame is not lost.
    // A key or button that went down since the last update; count is how
    // often it went down (a tap already over and a new press in one frame).
    struct Tap {
        uint16_t code;
        uint8_t mouse, shift, ctrl;
        uint8_t count = 1;
    };
    std::vector<Tap> taps;
    uint8_t inputChanged = 0;
    uint8_t enabled = 1;  // while 0 only the always-available bindings count
    uint8_t focus = FocusNone;
    std::map<uint32_t, ControlState> states;
    int32_t liveCount = 0;
    std::vector<ControlBinding*> bindings;         // owned, in file order
    std::vector<ControlBinding*> alwaysAvailable;  // the same records
    // Scratch of update(), kept so that an update allocates nothing: the
    // controls in first-binding order and whether each one's bindings are met.
    std::vector<int32_t> updateOrder;
    std::vector<uint8_t> updateMet;
    std::vector<uint8_t> updatePresses;  // new presses of a met control's key in this update
    std::vector<uint8_t> updateHeld;     // a key or button of the control is down
    std::vector<int32_t> pressedByTapsOver;  // controls met last update only by keys already up again

    // The focused set, or null.
    static InputControl* focused;

    InputControl();
    InputControl(const InputControl&) = delete;
    InputControl& operator=(const InputControl&) = delete;
    // A focused set gives the focus up when it goes.
    virtual ~InputControl();

    // Status line shown while the set has the focus.
    virtual String getStatusText();
    virtual void update(float dt);
    virtual void drawOverlay();
    // The index of a control name, or -1 after printing "Unknown control - %s\n".
    virtual int controlIndex(const String& name) = 0;
    virtual void onControl(int index, bool pressed);
    virtual void setActive(uint8_t focus);

    // Appends the bindings of a binding file found by openConfigFile. No file:
    // nothing happens. A broken file is reported in one line and adds nothing.
    void loadBindings(const String& fileName);

    // While one lives, each binding file is looked up and read once on this
    // thread and its bindings reused: for placing many vehicles in one go,
    // while the files do not change. Nested ones share the outermost.
    class BindingFileCache {
    public:
        BindingFileCache();
        ~BindingFileCache();
        BindingFileCache(const BindingFileCache&) = delete;
        BindingFileCache& operator=(const BindingFileCache&) = delete;
        struct Files;

    private:
        Files* files;  // owned by the outermost
        bool outermost;
    };

    void keyDown(uint16_t virtualKey);
    void keyUp(uint16_t virtualKey);
    void mouseButtonDown(uint16_t button);
    void mouseButtonUp(uint16_t button);

    // Created all zero when missing.
    ControlState& controlState(uint32_t index);
    void triggerControl(uint16_t index, bool pressed, bool eventOnly, bool untilReleased, float holdSeconds);
    // Every bound control becomes released; the key and button states are forgotten.
    void clearState();
    void setFocus(uint8_t focus);
    bool isFocused() const { return focused == this; }

    // The virtual-key code of a binding file's "key" text: hexadecimal with an
    // optional "0x"; empty or invalid text gives 0; kept in 16 bits.
    static uint16_t parseKey(const String& text);

private:
    void markLive(ControlState& state);
    void setReleased(ControlState& state);
    bool isMet(const ControlBinding& binding) const;
    bool isDown(const std::map<uint16_t, bool>& map, uint16_t code) const;
    const Tap* tapOf(uint16_t code, bool mouse) const;
    void recordTap(uint16_t code, bool mouse);
    // How often the binding's key (or button) went down since the last update.
    uint8_t pressesOf(const ControlBinding& b) const;
    // Reports a release and a press again, n times.
    void repeatPress(int32_t index, int n);
};
