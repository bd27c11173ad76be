#pragma once
// The window messages of the program's one thread: a queue filled from SDL
// events (see EventTranslator.h) and by posted messages, read by the main loop
// and dispatched to the window procedure. Codes and parameter packing follow
// the Win32 messages the window code expects.
#include <cstdint>

namespace Platform {

class Window;

enum : uint32_t {
    WM_NULL = 0x0000,
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MOUSEWHEEL = 0x020A,
};

// WM_ACTIVATE low word.
enum : uint16_t { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };

// Key-message lParam bit of an auto-repeated key-down.
constexpr int64_t KeyRepeatBit = int64_t(1) << 30;
constexpr int16_t WheelDelta = 120;

struct Message {
    Window* window = nullptr;
    uint32_t message = WM_NULL;
    uint64_t wParam = 0;
    int64_t lParam = 0;
};

inline uint16_t loWord(uint64_t v) { return uint16_t(v & 0xFFFF); }
inline uint16_t hiWord(uint64_t v) { return uint16_t((v >> 16) & 0xFFFF); }
inline int64_t makeLParam(int lo, int hi) { return int64_t(uint32_t(uint16_t(lo)) | (uint32_t(uint16_t(hi)) << 16)); }

// Takes the next message, reading pending SDL events first. False when none.
// The close box gives one WM_CLOSE (SDL's SDL_QUIT right after the window's
// close event is the same request); SDL_QUIT alone gives WM_CLOSE too.
// SIGINT, SIGTERM and SIGHUP give no message (see sys::terminationSignal).
bool peekMessage(Message& out);
// Waits until an event arrives or timeoutMs have passed (at once when a
// message is queued). Where the video driver cannot wait for its events
// (offscreen, dummy) this sleeps the whole time.
void waitMessage(int timeoutMs);
// Appends a message to the queue.
void postMessage(const Message& message);
// Posts WM_QUIT with the exit code.
void postQuitMessage(int code);
// Hands a message to its window's procedure.
int64_t dispatchMessage(const Message& message);
// What a window does with a message its procedure does not handle:
// WM_CLOSE destroys the window (its procedure then receives WM_DESTROY).
int64_t defWindowProc(Window* window, uint32_t message, uint64_t wParam, int64_t lParam);
// Drops every queued message (tests).
void clearMessages();

}  // namespace Platform
