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
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr);
}

const std::vector<ShownMessage>& shownMessages() { return shown; }
void clearShownMessages() { shown.clear(); }

}  // namespace Platform
