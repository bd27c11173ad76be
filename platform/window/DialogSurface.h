#pragma once
// A small modal window of its own for dialogs shown before the main window
// exists: filled rectangles and text drawn in software, and the clicks, keys
// and close requests it receives.
#include <cstdint>
#include <memory>
#include <string>

namespace Platform {

class Font;

struct DialogEvent {
    enum Kind { None, Click, Close, Key, Expose } kind = None;  // Expose: the contents must be drawn again
    int x = 0, y = 0;     // client pixels of a click
    int32_t key = 0;      // SDL key code of a key press
};

class DialogSurface {
public:
    // Null when no window can be made (no display).
    static std::unique_ptr<DialogSurface> create(const char* title, int width, int height);
    ~DialogSurface();

    // colour 0xAARRGGBB
    void fill(int left, int top, int right, int bottom, uint32_t colour);
    void frame(int left, int top, int right, int bottom, uint32_t colour);
    // align -1 left, 0 centred, 1 right; vertically centred in the box.
    void text(int left, int top, int right, int bottom, const std::string& text, uint32_t colour, int align);
    void present();
    // Waits at most timeoutMs for the next event of this window; Close once
    // a termination signal has arrived.
    DialogEvent waitEvent(int timeoutMs);

private:
    DialogSurface() = default;
    struct Impl;
    Impl* impl = nullptr;
};

}  // namespace Platform
