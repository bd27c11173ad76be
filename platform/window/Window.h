#pragma once
// The program's top-level window over SDL2. Its events become messages (see
// Messages.h) that the window procedure answers.
#include <cstdint>
#include <string>
#include "platform/window/Messages.h"

struct SDL_Window;

namespace Platform {

class Window {
public:
    typedef int64_t (*Procedure)(Window*, uint32_t message, uint64_t wParam, int64_t lParam);

    // Red, green and blue of the client area until the first frame is drawn.
    static constexpr uint8_t BackgroundGrey = 150;

    // Creates and shows a window of the given outer size at (x, y), maximised
    // when asked, with the program's icon and the grey background. openGL: the
    // window carries an OpenGL context later. Null when no window can be
    // made; the reason goes to error.
    static Window* create(const char* title, int x, int y, int width, int height, bool maximised, bool openGL,
                          Procedure procedure, std::string* error);
    ~Window();

    SDL_Window* handle() const { return sdlWindow; }
    uint32_t id() const { return windowId; }
    bool openGL() const { return withOpenGL; }
    bool destroyed() const { return isDestroyed; }
    Procedure procedure() const { return proc; }

    void clientSize(int* width, int* height) const;
    // Screen position of the client area's top-left corner.
    void clientOrigin(int* x, int* y) const;
    // The cursor's screen position (the client origin plus the position in the window).
    void cursorPosition(int* x, int* y) const;
    bool minimised() const;

    // Full-screen presentation at the given size; false when refused.
    bool setFullscreen(int width, int height);
    // Raises WM_DESTROY through the procedure and hides the window; once.
    void destroy();

    // The one window of the process (null when none).
    static Window* current();
    // Opens SDL's video subsystem; false with the reason when no display can be opened.
    static bool initVideo(std::string* error);
    // While set, create() fails as if the system refused the window (tests).
    static bool failCreation;

private:
    Window() = default;
    SDL_Window* sdlWindow = nullptr;
    uint32_t windowId = 0;
    bool withOpenGL = false;
    bool isDestroyed = false;
    Procedure proc = nullptr;
};

}  // namespace Platform
