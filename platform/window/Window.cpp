#include "platform/window/Window.h"
#include <SDL2/SDL.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "platform/window/WindowIcon.h"

namespace Platform {

static Window* theWindow = nullptr;
bool Window::failCreation = false;

namespace {

void setIcon(SDL_Window* window) {
    const int size = 32;
    std::vector<uint32_t> pixels = drawWindowIcon(size);
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), size, size, 32, size * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

// Fills the client area with the background colour until the first frame.
// An OpenGL window is cleared through a context of its own that is dropped
// again; the caller's current context is kept.
void paintBackground(SDL_Window* window, bool openGL) {
    const uint8_t grey = Window::BackgroundGrey;
    if (!openGL) {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (!surface) return;
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, grey, grey, grey));
        SDL_UpdateWindowSurface(window);
        return;
    }
    typedef void (*ClearColor)(float, float, float, float);
    typedef void (*Clear)(unsigned);
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return;
    auto clearColor = reinterpret_cast<ClearColor>(SDL_GL_GetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<Clear>(SDL_GL_GetProcAddress("glClear"));
    if (clearColor && clear) {
        clearColor(grey / 255.0f, grey / 255.0f, grey / 255.0f, 1.0f);
        clear(0x00004000u);  // the colour buffer
        SDL_GL_SwapWindow(window);
    }
    SDL_GL_MakeCurrent(previousWindow, previous);
    SDL_GL_DeleteContext(context);
}

}  // namespace

bool Window::initVideo(std::string* error) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        if (error) *error = "no display found";
        return false;
    }
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // SIGINT and SIGTERM are the program's own when sys::catchTerminationSignals
    // ran before (SDL installs its handlers, which turn them into a quit event,
    // a close request, only where none is installed). Telling SDL to install
    // none instead makes LeakSanitizer's tracer crash at the exit of programs
    // that open a GL window.
    // An X server that is busy refuses a connection while its queue of new
    // ones is full; that passes, so with DISPLAY set the connection is tried
    // again for a few seconds before the display counts as unreachable. The
    // retries ask X alone, so that the other drivers do not report again.
    const bool driverNamed = std::getenv("SDL_VIDEODRIVER") != nullptr;
    bool opened = false;
    std::string failure;
    for (int wait = 0; wait == 0 || (std::getenv("DISPLAY") && wait <= 800); wait += 100) {
        if (wait > 0) {
            SDL_Delay(Uint32(wait));
            if (!driverNamed) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            failure = SDL_GetError();
            continue;
        }
        // Without a display SDL falls back to a driver that shows nothing;
        // that is only wanted when asked for by name.
        const char* driver = SDL_GetCurrentVideoDriver();
        opened = !driver || driverNamed || (std::strcmp(driver, "offscreen") && std::strcmp(driver, "dummy"));
        if (opened) break;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        failure = "no display found";
    }
    if (!driverNamed) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!opened && error) *error = failure;
    return opened;
}

Window* Window::current() { return theWindow; }

Window* Window::create(const char* title, int x, int y, int width, int height, bool maximised, bool openGL,
                       Procedure procedure, std::string* error) {
    if (!initVideo(error)) return nullptr;
    uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN;
    if (maximised) flags |= SDL_WINDOW_MAXIMIZED;
    if (openGL) {
        flags |= SDL_WINDOW_OPENGL;
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    }
    SDL_Window* sdl = failCreation ? nullptr : SDL_CreateWindow(title, x, y, width, height, flags);
    if (failCreation) SDL_SetError("window creation refused");
    if (!sdl) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    setIcon(sdl);
    paintBackground(sdl, openGL);
    Window* w = new Window();
    w->sdlWindow = sdl;
    w->windowId = SDL_GetWindowID(sdl);
    w->withOpenGL = openGL;
    w->proc = procedure;
    theWindow = w;
    SDL_StartTextInput();
    return w;
}

Window::~Window() {
    if (sdlWindow) SDL_DestroyWindow(sdlWindow);
    if (theWindow == this) theWindow = nullptr;
}

void Window::clientSize(int* width, int* height) const {
    int w = 0, h = 0;
    if (sdlWindow) SDL_GetWindowSize(sdlWindow, &w, &h);
    if (width) *width = w;
    if (height) *height = h;
}

void Window::clientOrigin(int* x, int* y) const {
    int px = 0, py = 0;
    if (sdlWindow) SDL_GetWindowPosition(sdlWindow, &px, &py);
    if (x) *x = px;
    if (y) *y = py;
}

void Window::cursorPosition(int* x, int* y) const {
    int ox = 0, oy = 0, mx = 0, my = 0;
    clientOrigin(&ox, &oy);
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_GetMouseState(&mx, &my);
    if (x) *x = ox + mx;
    if (y) *y = oy + my;
}

bool Window::minimised() const { return sdlWindow && (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_MINIMIZED); }

bool Window::setFullscreen(int width, int height) {
    if (!sdlWindow) return false;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
    mode.w = width;
    mode.h = height;
    SDL_DisplayMode closest;
    if (!SDL_GetClosestDisplayMode(0, &mode, &closest)) return false;
    if (SDL_SetWindowDisplayMode(sdlWindow, &closest) != 0) return false;
    // Without a window manager the X window keeps its size when made full
    // screen, so give it the mode's size first: the back buffer and the mouse
    // then share one coordinate system.
    SDL_SetWindowSize(sdlWindow, closest.w, closest.h);
    SDL_SetWindowPosition(sdlWindow, 0, 0);
    return SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN) == 0;
}

void Window::destroy() {
    if (isDestroyed) return;
    isDestroyed = true;
    if (proc) proc(this, WM_DESTROY, 0, 0);
    if (sdlWindow) SDL_HideWindow(sdlWindow);
}

}  // namespace Platform
