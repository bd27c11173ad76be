#include "platform/window/Messages.h"
#include <SDL2/SDL.h>
#include <deque>
#include <vector>
#include "platform/sys/Clock.h"
#include "platform/window/EventTranslator.h"
#include "platform/window/Window.h"

namespace Platform {

static std::deque<Message>& queue() {
    static std::deque<Message> q;
    return q;
}

// Queues the messages of one SDL event. The close box of the last window
// gives SDL_WINDOWEVENT_CLOSE and right after it SDL_QUIT: that is one close
// request, not two, so a close the program declines stays declined. SDL_QUIT
// on its own (the desktop asking the program to quit) is a close request of
// its own; termination signals do not come this way.
static void queueEvent(const SDL_Event& e) {
    static bool afterWindowClose = false;
    const bool sameClose = e.type == SDL_QUIT && afterWindowClose;
    afterWindowClose = e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE;
    if (sameClose) return;
    std::vector<Message> translated;
    translateEvent(e, Window::current(), translated);
    for (const Message& m : translated) queue().push_back(m);
}

bool peekMessage(Message& out) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_Event e;
        while (queue().empty() && SDL_PollEvent(&e)) queueEvent(e);
    }
    if (queue().empty()) return false;
    out = queue().front();
    queue().pop_front();
    return true;
}

// Drivers whose events can be waited for without polling.
static bool driverCanWait() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (SDL_strcmp(driver, "x11") == 0 || SDL_strcmp(driver, "wayland") == 0);
}

void waitMessage(int timeoutMs) {
    if (!queue().empty()) return;
    if (timeoutMs < 0) timeoutMs = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO) && driverCanWait()) {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, timeoutMs)) queueEvent(e);
        return;
    }
    sys::sleepMilliseconds(timeoutMs);
}

void postMessage(const Message& message) { queue().push_back(message); }

void postQuitMessage(int code) {
    Message m;
    m.message = WM_QUIT;
    m.wParam = uint64_t(int64_t(code));
    queue().push_back(m);
}

int64_t dispatchMessage(const Message& m) {
    if (!m.window) return 0;
    if (m.window->procedure()) return m.window->procedure()(m.window, m.message, m.wParam, m.lParam);
    return defWindowProc(m.window, m.message, m.wParam, m.lParam);
}

int64_t defWindowProc(Window* window, uint32_t message, uint64_t, int64_t) {
    if (message == WM_CLOSE && window) window->destroy();
    return 0;
}

void clearMessages() { queue().clear(); }

}  // namespace Platform
