// SDL events through the translation to window messages and on to the calls
// the window makes on its children.
#include <gtest/gtest.h>
#include <SDL2/SDL.h>
#include <cstring>
#include <string>
#include <vector>
#include "platform/window/EventTranslator.h"
#include "platform/window/KeyMap.h"
#include "render/RenderWindow.h"
#include "render/RenderWindowChild.h"

using namespace Platform;

namespace {

// Every call a child receives, as text.
struct RecordingChild : Render::RenderWindowChild {
    // Kept in order of arrival; the tests compare the whole vector, so a missing, extra or
    // misplaced call fails them.
    std::vector<std::string> calls;
    // Going through uint8_t keeps bytes above 127 positive where char is signed: 0xE9 is recorded
    // as 233, not -23.
    void onChar(char c) override { calls.push_back("char " + std::to_string(int(uint8_t(c)))); }
    void onKeyDown(uint16_t vk, bool shift, bool ctrl) override {
        calls.push_back("down " + std::to_string(vk) + (shift ? " shift" : "") + (ctrl ? " ctrl" : ""));
    }
    void onKeyUp(uint16_t vk) override { calls.push_back("up " + std::to_string(vk)); }
    // The unnamed arguments are not recorded, so no expectation in these tests covers them.
    void onMouseDown(const ScreenPoint& p, uint16_t b, bool, bool, uint8_t) override {
        calls.push_back("press " + std::to_string(b) + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    // The second point, the drag, is what gets recorded; the place of the release is left out.
    void onMouseUp(const ScreenPoint& p, const ScreenPoint& d, uint16_t b, bool, bool, uint8_t) override {
        calls.push_back("release " + std::to_string(b) + " drag " + std::to_string(d.x) + "," + std::to_string(d.y));
    }
    void onMinimize() override { calls.push_back("minimise"); }
    void onActivate() override { calls.push_back("activate"); }
    void onDeactivate() override { calls.push_back("deactivate"); }
    void onClose() override { calls.push_back("close"); }
};

// A RenderWindow built without a real window. deliver() takes one SDL event through both stages,
// translateEvent and then handleMessage, before it returns, so a test can look at the child's
// calls right after it. The message queue is not involved.
struct TestWindow : Render::RenderWindow {
    TestWindow() : RenderWindow(NoWindow{}) {}
    int run() override { return 0; }
    void deliver(const SDL_Event& e) {
        std::vector<Message> messages;
        translateEvent(e, nullptr, messages);
        for (const Message& m : messages) handleMessage(nullptr, m.message, m.wParam, m.lParam);
    }
};

// Scancode (the key's place) and keycode (what the layout puts there) are passed separately
// because the two can differ. The modifiers are only what the caller gives: pressing Shift here
// does not set KMOD_LSHIFT in later events.
SDL_Event keyEvent(bool down, SDL_Scancode scancode, SDL_Keycode keycode, uint16_t mod = 0, bool repeat = false) {
    SDL_Event e;
    // SDL_Event is a union with no initial value; without clearing it, the fields not set below
    // would hold garbage.
    std::memset(&e, 0, sizeof(e));
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = keycode;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event textEvent(const char* utf8) {
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    e.type = SDL_TEXTINPUT;
    // At most size - 1 bytes are copied, so the last byte stays zero from the memset and the text
    // is terminated whatever its length.
    std::strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
    return e;
}

SDL_Event buttonEvent(bool down, uint8_t button) {
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    return e;
}

SDL_Event wheelEvent(int y, uint32_t direction = SDL_MOUSEWHEEL_NORMAL) {
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    // SDL_MOUSEWHEEL_FLIPPED means that the sign of y is reversed, so y = 1 then stands for a turn
    // towards the user.
    e.wheel.direction = direction;
    return e;
}

SDL_Event windowEvent(uint8_t event) {
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

}  // namespace

// Each row is pressed and then released, and both must give the same code, or a receiver would see
// a key go down that never comes up. The two KP_8 rows share a scancode: with KMOD_NUM it is the
// digit, 0x68, and without it the up arrow, 0x26.
TEST(InputMapping, KeysGiveTheirWindowsCodes) {
    struct Case {
        SDL_Scancode scancode;
        SDL_Keycode keycode;
        uint16_t mod;
        uint16_t expected;
    } cases[] = {
        {SDL_SCANCODE_A, SDLK_a, 0, 'A'},
        {SDL_SCANCODE_Z, SDLK_z, 0, 'Z'},
        {SDL_SCANCODE_Q, SDLK_a, 0, 'A'},  // a layout that puts A where Q is
        {SDL_SCANCODE_0, SDLK_0, 0, '0'},
        {SDL_SCANCODE_7, SDLK_7, 0, '7'},
        {SDL_SCANCODE_F1, SDLK_F1, 0, 0x70},
        {SDL_SCANCODE_F12, SDLK_F12, 0, 0x7B},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, 0, 0x25},
        {SDL_SCANCODE_UP, SDLK_UP, 0, 0x26},
        {SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, 0x27},
        {SDL_SCANCODE_DOWN, SDLK_DOWN, 0, 0x28},
        {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 0, 0x10},
        {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 0, 0x10},
        {SDL_SCANCODE_LCTRL, SDLK_LCTRL, 0, 0x11},
        {SDL_SCANCODE_RCTRL, SDLK_RCTRL, 0, 0x11},
        {SDL_SCANCODE_SPACE, SDLK_SPACE, 0, 0x20},
        {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0, 0x21},
        {SDL_SCANCODE_DELETE, SDLK_DELETE, 0, 0x2E},
        {SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, 0x68},
        {SDL_SCANCODE_KP_8, SDLK_UP, 0, 0x26},
        {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, KMOD_NUM, 0x6B},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, 0x0D},
        {SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, 0, 0xBA},
        {SDL_SCANCODE_MINUS, SDLK_MINUS, 0, 0xBD},
        {SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, 0, 0xC0},
        {SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, 0, 0xE2},
    };
    for (const Case& c : cases) {
        std::vector<Message> out;
        translateEvent(keyEvent(true, c.scancode, c.keycode, c.mod), nullptr, out);
        // Must stop the test here, since out[0] on an empty vector is undefined. A press may give
        // further messages after the key message, so only the first is checked; a release must
        // give exactly one.
        ASSERT_FALSE(out.empty()) << SDL_GetScancodeName(c.scancode);
        EXPECT_EQ(out[0].message, uint32_t(WM_KEYDOWN)) << SDL_GetScancodeName(c.scancode);
        EXPECT_EQ(out[0].wParam, c.expected) << SDL_GetScancodeName(c.scancode);
        out.clear();
        translateEvent(keyEvent(false, c.scancode, c.keycode, c.mod), nullptr, out);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].message, uint32_t(WM_KEYUP));
        EXPECT_EQ(out[0].wParam, c.expected);
    }
}

// Walks the scancodes as consecutive integers from A to the keypad's period. The keycode comes
// from SDL's current key map, and a result of 0 means that the key has no code.
TEST(InputMapping, EveryPrintableKeyHasACode) {
    // Letters, digits, punctuation, function and navigation keys: none may be lost.
    for (int s = SDL_SCANCODE_A; s <= SDL_SCANCODE_KP_PERIOD; s++) {
        if (s == SDL_SCANCODE_NONUSHASH) continue;  // shares the backslash code
        EXPECT_NE(virtualKeyFor(s, SDL_GetKeyFromScancode(SDL_Scancode(s)), true), 0) << SDL_GetScancodeName(SDL_Scancode(s));
    }
}

// Three ways to a system key: Alt itself with no modifier set, a letter with Alt held, and F10
// without Alt. All the messages gather in one vector, so the count of three also shows that no
// press adds a second message.
TEST(InputMapping, AltKeysAreSystemKeys) {
    std::vector<Message> out;
    translateEvent(keyEvent(true, SDL_SCANCODE_LALT, SDLK_LALT), nullptr, out);
    translateEvent(keyEvent(true, SDL_SCANCODE_X, SDLK_x, KMOD_LALT), nullptr, out);
    translateEvent(keyEvent(true, SDL_SCANCODE_F10, SDLK_F10), nullptr, out);
    ASSERT_EQ(out.size(), 3u);
    for (const Message& m : out) EXPECT_EQ(m.message, uint32_t(WM_SYSKEYDOWN));
}

TEST(InputMapping, ShiftAndCtrlTravelWithKeysAndRepeatsAreDropped) {
    TestWindow window;
    RecordingChild child;
    window.addChild(&child);
    // The modifier field is 0 here, yet "down 16 shift" is expected: the shift state has to come
    // from the key's own press, not from the event's modifiers.
    window.deliver(keyEvent(true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT));
    window.deliver(keyEvent(true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, true));  // repeat
    window.deliver(keyEvent(true, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LSHIFT));
    // W is code 87. Its press carries both flags, while releases are recorded without any, as
    // onKeyUp takes only the code.
    window.deliver(keyEvent(true, SDL_SCANCODE_W, SDLK_w, KMOD_LSHIFT | KMOD_LCTRL));
    window.deliver(keyEvent(true, SDL_SCANCODE_W, SDLK_w, KMOD_LSHIFT | KMOD_LCTRL, true));  // repeat
    window.deliver(keyEvent(false, SDL_SCANCODE_W, SDLK_w, KMOD_LSHIFT | KMOD_LCTRL));
    window.deliver(keyEvent(false, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LCTRL));
    window.deliver(keyEvent(false, SDL_SCANCODE_LCTRL, SDLK_LCTRL));
    std::vector<std::string> expected = {"down 16 shift", "down 17 shift ctrl", "down 87 shift ctrl", "up 87",
                                         "up 16", "up 17"};
    EXPECT_EQ(child.calls, expected);
    // Both flags have to be clear once the keys are up, or later keys would arrive as if Shift or
    // Ctrl were still held.
    EXPECT_FALSE(window.shift);
    EXPECT_FALSE(window.ctrl);
}

// Dropping a repeat only spares the child the call. The window still takes the shift state from
// it, here with no earlier press and no modifier set.
TEST(InputMapping, RepeatStillSetsShift) {
    TestWindow window;
    RecordingChild child;
    window.addChild(&child);
    window.deliver(keyEvent(true, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 0, true));
    EXPECT_TRUE(window.shift);
    EXPECT_TRUE(child.calls.empty());
}

// These keys give two calls for one press, onKeyDown first and then onChar with the same number,
// and they do so without any text event.
TEST(InputMapping, EditingKeysReachOnChar) {
    TestWindow window;
    RecordingChild child;
    window.addChild(&child);
    window.deliver(keyEvent(true, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE));
    window.deliver(keyEvent(true, SDL_SCANCODE_TAB, SDLK_TAB));
    window.deliver(keyEvent(true, SDL_SCANCODE_RETURN, SDLK_RETURN));
    window.deliver(keyEvent(true, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE));
    std::vector<std::string> expected = {"down 8", "char 8", "down 9", "char 9", "down 13", "char 13", "down 27", "char 27"};
    EXPECT_EQ(child.calls, expected);
}

TEST(InputMapping, TypedTextArrivesAsWindows1252Bytes) {
    TestWindow window;
    RecordingChild child;
    window.addChild(&child);
    // The multi-byte characters come out as single bytes: e-acute (2 bytes) as 233 and the euro
    // sign (3 bytes) as 128. The emoji has no Windows-1252 code and is left out without stopping
    // the Z behind it.
    window.deliver(textEvent("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80Z"));  // a, e-acute, euro sign, an emoji, Z
    std::vector<std::string> expected = {"char 97", "char 233", "char 128", "char 90"};
    EXPECT_EQ(child.calls, expected);
    // Curly quotes are at 0x93 and 0x94 in Windows-1252, not at their Unicode values.
    EXPECT_EQ(toWindows1252("\xE2\x80\x9C" "x" "\xE2\x80\x9D"), std::string("\x93x\x94"));
    EXPECT_EQ(toWindows1252("\xC3"), "");  // cut in the middle of a character
}

// The mask has 1 for left, 2 for middle and 4 for right; wheel turns reach the child as presses of
// 8 (away from the user) and 16 (towards). The mask goes 1, still 1 after the second left press, 1
// | 4 = 5 with right, and 4 once left is released.
TEST(InputMapping, MouseButtonsAndWheel) {
    TestWindow window;
    RecordingChild child;
    window.addChild(&child);
    window.mousePosition = ScreenPoint(10, 20);
    window.deliver(buttonEvent(true, SDL_BUTTON_LEFT));
    window.deliver(buttonEvent(true, SDL_BUTTON_LEFT));  // twice without a release
    EXPECT_EQ(window.buttonMask, 1);
    window.deliver(buttonEvent(true, SDL_BUTTON_RIGHT));
    EXPECT_EQ(window.buttonMask, 5);
    // The drag is the present position less that of the press: 15 - 10 = 5 and 12 - 20 = -8.
    window.mousePosition = ScreenPoint(15, 12);
    window.deliver(buttonEvent(false, SDL_BUTTON_LEFT));
    window.deliver(buttonEvent(false, SDL_BUTTON_MIDDLE));  // not held: mask stays, call still made
    EXPECT_EQ(window.buttonMask, 4);
    window.deliver(wheelEvent(1));
    // Two notches in one event still make a single press of 16: only the sign of the turn counts.
    window.deliver(wheelEvent(-2));
    window.deliver(wheelEvent(1, SDL_MOUSEWHEEL_FLIPPED));
    window.deliver(buttonEvent(true, SDL_BUTTON_X1));  // no Windows message
    std::vector<std::string> expected = {"press 1 at 10,20", "press 1 at 10,20", "press 4 at 10,20",
                                         "release 1 drag 5,-8", "release 2 drag 5,-8", "press 8 at 15,12",
                                         "press 16 at 15,12", "press 16 at 15,12"};
    EXPECT_EQ(child.calls, expected);
    // Wheel presses leave the mask alone, as no release follows them that could clear their bits.
    EXPECT_EQ(window.buttonMask, 4);
}

TEST(InputMapping, WheelDeltaOfZeroIsTowardsTheUser) {
    TestWindow window;
    RecordingChild child;
    window.addChild(&child);
    // Sent straight to handleMessage to fix the delta, the high word of wParam, at 0. Only a delta
    // above zero counts as away from the user, so this gives 16 and not 8.
    window.handleMessage(nullptr, WM_MOUSEWHEEL, 0, 0);
    ASSERT_EQ(child.calls.size(), 1u);
    EXPECT_EQ(child.calls[0], "press 16 at 0,0");
}

TEST(InputMapping, ActivationAndMinimisingAreEdgeTriggeredPerChild) {
    TestWindow window;
    RecordingChild a, b;
    window.addChild(&a);
    window.addChild(&b);
    // With b already inactive, the minimising below owes it no onDeactivate, while a gets one.
    b.active = false;
    window.deliver(windowEvent(SDL_WINDOWEVENT_MINIMIZED));  // minimised and inactive
    EXPECT_TRUE(window.minimised);
    EXPECT_EQ(a.calls, (std::vector<std::string>{"minimise", "deactivate"}));
    EXPECT_EQ(b.calls, (std::vector<std::string>{"minimise"}));
    // Checked by the full lists further down, where a second "minimise" would show.
    window.deliver(windowEvent(SDL_WINDOWEVENT_MINIMIZED));  // nothing changes
    // Restoring has no call of its own: the children's minimised flag is cleared and they get
    // onActivate, b too, though it was inactive before the minimising.
    window.deliver(windowEvent(SDL_WINDOWEVENT_RESTORED));
    EXPECT_FALSE(window.minimised);
    EXPECT_FALSE(a.minimised);
    EXPECT_EQ(a.calls, (std::vector<std::string>{"minimise", "deactivate", "activate"}));
    EXPECT_EQ(b.calls, (std::vector<std::string>{"minimise", "activate"}));
}

// The two ends of closing, tested apart: the SDL event becomes WM_CLOSE, and WM_DESTROY calls
// onClose and posts WM_QUIT.
TEST(InputMapping, CloseGivesOnCloseAndTheQuitCodeZero) {
    std::vector<Message> out;
    translateEvent(windowEvent(SDL_WINDOWEVENT_CLOSE), nullptr, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, uint32_t(WM_CLOSE));
    TestWindow window;
    RecordingChild child;
    window.addChild(&child);
    // Empties the queue first, so that the message peeked below can only come from this
    // WM_DESTROY.
    clearMessages();
    window.handleMessage(nullptr, WM_DESTROY, 0, 0);
    EXPECT_EQ(child.calls, (std::vector<std::string>{"close"}));
    Message quit;
    ASSERT_TRUE(peekMessage(quit));
    EXPECT_EQ(quit.message, uint32_t(WM_QUIT));
    EXPECT_EQ(quit.wParam, 0u);
}

// Letters come back as capitals, since no shift state is passed in; 0 stands for a key without a
// character.
TEST(InputMapping, VirtualKeyToChar) {
    EXPECT_EQ(Render::RenderWindow::virtualKeyToChar('A'), 'A');
    EXPECT_EQ(Render::RenderWindow::virtualKeyToChar('5'), '5');
    EXPECT_EQ(Render::RenderWindow::virtualKeyToChar(VK_OEM_COMMA), ',');
    EXPECT_EQ(Render::RenderWindow::virtualKeyToChar(VK_RETURN), 13);
    EXPECT_EQ(Render::RenderWindow::virtualKeyToChar(0x25), 0);  // left arrow types nothing
}
