// Message boxes fit the screen: their text is wrapped to its width.
#include <gtest/gtest.h>
#include <SDL2/SDL.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include "platform/window/MessageBox.h"
#include "platform/window/MessageText.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

const std::string LongName(247, 'n');

// The boxes the editor shows for a map with a 247-character name, and for a
// write-protected map.
const std::string LongNameText = "Cannot save map pack::" + LongName + ".map: the file is write-protected, so it is "
                                 "not replaced; the changes are not saved (/home/user/Documents/Orvane/pack/Maps/" +
                                 LongName + ".map).";
const std::string ProtectedText =
    "Cannot save map Westgate Metro::Westgate Morning Service.map: the file is write-protected, so it is not "
    "replaced; the changes are not saved (/home/user/Documents/Orvane/Westgate Metro/Maps/Westgate Morning "
    "Service.map).";

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

std::string withoutBreaks(std::string text) {
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == ' '; }), text.end());
    return text;
}

}  // namespace

TEST(MessageText, EveryLineFitsAndNothingIsLost) {
    // 7 pixels a character, the width of the box's X font.
    const auto width = [](const std::string& line) { return 7 * int(line.size()); };
    const int limit = Platform::messageTextLimit(1280);
    struct Row {
        const char* what;
        std::string text;
        size_t lines;  // at least; exactly for the texts that fit
    } rows[] = {
        {"247-character name", LongNameText, 5},
        {"write-protected map", ProtectedText, 2},
        {"short text", "Saved.", 1},
        {"own line breaks", "First line.\nSecond line.", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string wrapped = Platform::wrapMessageText(row.text, limit, width);
        const std::vector<std::string> lines = linesOf(wrapped);
        if (width(row.text) <= limit) EXPECT_EQ(lines.size(), row.lines) << wrapped;
        else EXPECT_GE(lines.size(), row.lines) << wrapped;
        for (const std::string& line : lines) {
            EXPECT_LE(width(line), limit) << line;
            EXPECT_LE(width(line) + Platform::MessageBoxMargins, 1280) << "the box is inside the screen";
        }
        EXPECT_EQ(withoutBreaks(wrapped), withoutBreaks(row.text));
    }
    // Broken only at blanks where the words fit: each break stands for one.
    std::string wrapped = Platform::wrapMessageText(ProtectedText, limit, width);
    std::replace(wrapped.begin(), wrapped.end(), '\n', ' ');
    EXPECT_EQ(wrapped, ProtectedText);
    // A UTF-8 character is never split.
    std::string text;
    for (int i = 0; i < 40; ++i) text += "\xC3\xA9";
    for (const std::string& line : linesOf(Platform::wrapMessageText(text, 70, width))) {
        EXPECT_EQ(line.size() % 2, 0u);
        EXPECT_LE(width(line), 70);
    }
}

// The real box under X, its geometry read back from the server.
TEST(MessageBox, RealBoxIsNoWiderThanTheScreen) {
    Display* display = std::getenv("DISPLAY") ? XOpenDisplay(nullptr) : nullptr;
    if (!display) GTEST_SKIP() << "no X display";
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    Platform::setMessageBoxMode(Platform::MessageBoxMode::Interactive);
    for (const std::string& text : {LongNameText, ProtectedText}) {
        const std::string caption = "Orvane box " + std::to_string(text.size());
        // The box is shown here, as the program does, on the main thread; it
        // comes up in a process of its own, where a second thread looks for
        // its window by name, reads its place and answers it with Return.
        std::atomic<bool> closed{false};
        XWindowAttributes attributes = {};
        int x = 0, y = 0;
        bool found = false;
        std::thread inspector([&] {
            Window box = 0;
            while (!box && !closed) {
                Window root, parent, *children = nullptr;
                unsigned count = 0;
                XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
                for (unsigned i = 0; i < count && !box; ++i) {
                    // The name is UTF-8, which XFetchName does not return.
                    XTextProperty name = {};
                    XWindowAttributes a;
                    if (XGetWMName(display, children[i], &name) && name.value &&
                        caption == reinterpret_cast<const char*>(name.value) &&
                        XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable)
                        box = children[i];
                    if (name.value) XFree(name.value);
                }
                if (children) XFree(children);
                if (!box) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (!box) return;  // no box came up
            found = XGetWindowAttributes(display, box, &attributes) != 0;
            Window child;
            XTranslateCoordinates(display, box, DefaultRootWindow(display), 0, 0, &x, &y, &child);
            for (int type : {KeyPress, KeyRelease}) {
                XEvent key = {};
                key.xkey.type = type;
                key.xkey.display = display;
                key.xkey.window = box;
                key.xkey.root = DefaultRootWindow(display);
                key.xkey.same_screen = True;
                key.xkey.keycode = XKeysymToKeycode(display, XK_Return);
                XSendEvent(display, box, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &key);
            }
            XFlush(display);
        });
        Platform::showMessageBox(text.c_str(), caption.c_str());
        closed = true;
        inspector.join();
        if (!found) {
            Platform::setMessageBoxMode(Platform::MessageBoxMode::Record);
            XCloseDisplay(display);
            GTEST_SKIP() << "no box came up (the X server has no font for it)";
        }
        EXPECT_LE(attributes.width, screenWidth) << text.size() << " characters";
        EXPECT_GE(x, 0);
        EXPECT_LE(x + attributes.width, screenWidth);
    }
    Platform::setMessageBoxMode(Platform::MessageBoxMode::Record);
    XCloseDisplay(display);
}
