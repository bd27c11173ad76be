#include "platform/window/MessageBox.h"
#include <SDL2/SDL.h>
#include <cstdio>
#include <cstdlib>

namespace Platform {

static MessageBoxMode mode() {
    static MessageBoxMode m = std::getenv("ORVANE_NO_MESSAGE_BOX") ? MessageBoxMode::Record : MessageBoxMode::Interactive;
    return m;
}
static MessageBoxMode currentMode = mode();
static std::vector<ShownMessage> shown;

void setMessageBoxMode(MessageBoxMode m) { currentMode = m; }
MessageBoxMode messageBoxMode() { return currentMode; }

void showMessageBox(const char* text, const char* caption) {
    shown.push_back({text ? text : "", caption ? caption : ""});
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    if (currentMode == MessageBoxMode::Record) return;
    // The message is on the error output already; say when no box came up
    // (on X, SDL needs a server font it can use).
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr) != 0)
        std::fprintf(stderr, "The message box could not be shown: %s\n", SDL_GetError());
}

const std::vector<ShownMessage>& shownMessages() { return shown; }
void clearShownMessages() { shown.clear(); }

}  // namespace Platform
