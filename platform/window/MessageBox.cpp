#include "platform/window/MessageBox.h"
#include <SDL2/SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include "platform/sys/TerminationSignal.h"
#include "platform/window/MessageText.h"
#include <X11/Xlib.h>

namespace Platform {

static MessageBoxMode mode() {
    static MessageBoxMode m = std::getenv("ORVANE_NO_MESSAGE_BOX") ? MessageBoxMode::Record : MessageBoxMode::Interactive;
    return m;
}
static MessageBoxMode currentMode = mode();
static std::vector<ShownMessage> shown;
static std::deque<int> answers;

// The box's text with line breaks that keep the box inside the screen. SDL
// draws its box on X in the font named here and makes it as wide as the
// widest line, so lines are measured in that font; without X, lines are kept
// to 100 characters.
static std::string fitToScreen(const char* text) {
    const std::string whole = text ? text : "";
    Display* display = XOpenDisplay(nullptr);
    XFontSet font = nullptr;
    if (display) {
        char** missing = nullptr;
        int missingCount = 0;
        font = XCreateFontSet(display, "-*-*-medium-r-normal--*-120-*-*-*-*-*-*", &missing, &missingCount, nullptr);
        if (missing) XFreeStringList(missing);
    }
    std::string wrapped;
    if (font) {
        int screen = DisplayWidth(display, DefaultScreen(display));
        SDL_Rect bounds;
        if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDisplayBounds(0, &bounds) == 0 && bounds.w > 0)
            screen = std::min(screen, bounds.w);
        wrapped = wrapMessageText(whole, messageTextLimit(screen), [font](const std::string& line) {
            XRectangle ink, logical;
            Xutf8TextExtents(font, line.data(), int(line.size()), &ink, &logical);
            return int(logical.width);
        });
        XFreeFontSet(display, font);
    } else {
        wrapped = wrapMessageText(whole, 100, [](const std::string& line) { return int(line.size()); });
    }
    if (display) XCloseDisplay(display);
    return wrapped;
}

void setMessageBoxMode(MessageBoxMode m) { currentMode = m; }
MessageBoxMode messageBoxMode() { return currentMode; }

void showMessageBox(const char* text, const char* caption) {
    shown.push_back({text ? text : "", caption ? caption : ""});
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    if (currentMode == MessageBoxMode::Record || sys::terminationSignal()) return;
    // The message is on the error output already; say when no box came up
    // (on X, SDL needs a server font it can use).
    const std::string lines = fitToScreen(text);
    sys::modalBoxShown(true);
    const int failed = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, lines.c_str(), nullptr);
    sys::modalBoxShown(false);
    if (failed != 0 && !sys::terminationSignal())
        std::fprintf(stderr, "The message box could not be shown: %s\n", SDL_GetError());
}

int askQuestion(const char* text, const char* caption, const std::vector<std::string>& buttons, int cancelButton) {
    shown.push_back({text ? text : "", caption ? caption : ""});
    const int count = int(buttons.size());
    if (currentMode == MessageBoxMode::Record) {
        if (answers.empty()) return QuestionNotShown;
        std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
        const int answer = answers.front();
        answers.pop_front();
        return answer >= 0 && answer < count ? answer : cancelButton;
    }
    // The program is ending: nothing is asked, and a box that is up closes.
    if (sys::terminationSignal()) return cancelButton;
    std::vector<SDL_MessageBoxButtonData> data(buttons.size());
    for (int i = 0; i < count; ++i) {
        data[size_t(i)].flags = i == cancelButton ? SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT : 0;
        data[size_t(i)].buttonid = i;
        data[size_t(i)].text = buttons[size_t(i)].c_str();
    }
    SDL_MessageBoxData box = {};
    box.flags = SDL_MESSAGEBOX_WARNING | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.title = caption;
    const std::string lines = fitToScreen(text);
    box.message = lines.c_str();
    box.numbuttons = count;
    box.buttons = data.data();
    int pressed = -1;
    sys::modalBoxShown(true);
    const int failed = SDL_ShowMessageBox(&box, &pressed);
    sys::modalBoxShown(false);
    if (sys::terminationSignal()) return cancelButton;
    if (failed != 0) return QuestionNotShown;
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    return pressed >= 0 && pressed < count ? pressed : cancelButton;
}

void queueAnswer(int button) { answers.push_back(button); }

const std::vector<ShownMessage>& shownMessages() { return shown; }
void clearShownMessages() {
    shown.clear();
    answers.clear();
}

}  // namespace Platform
