/*
 * Gives a dialog its own SDL window, software renderer and font texture. create sets these up, the
 * drawing calls add to the current frame, and present makes it visible. waitEvent takes one SDL
 * event at a time and reduces it to a DialogEvent, also reporting a termination signal as Close.
 * The drawing calls and waitEvent use the window and renderer directly, which a surface returned
 * by create has; the font and its texture may be absent.
 */
#include "platform/window/DialogSurface.h"
#include <SDL2/SDL.h>
#include <algorithm>
#include "platform/sys/TerminationSignal.h"
#include "platform/text/Font.h"
#include "platform/window/Window.h"

namespace Platform {

// The texture belongs to the renderer and the renderer to the window, so the destructor releases
// them in that order.
struct DialogSurface::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* atlas = nullptr;
    std::unique_ptr<Font> font;
};

std::unique_ptr<DialogSurface> DialogSurface::create(const char* title, int width, int height) {
    std::string error;
    if (!Window::initVideo(&error)) return nullptr;
    SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_SHOWN);
    if (!window) return nullptr;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        SDL_DestroyWindow(window);
        return nullptr;
    }
    std::unique_ptr<DialogSurface> surface(new DialogSurface());
    surface->impl = new Impl();
    surface->impl->window = window;
    surface->impl->renderer = renderer;
    surface->impl->font = Font::create("Arial", 15);
    // A missing font does not make create fail: the surface still draws rectangles, and text
    // returns without drawing.
    if (Font* font = surface->impl->font.get()) {
        std::vector<uint8_t> rgba = font->atlasRGBA();
        // On a little-endian machine ABGR8888 is stored as the bytes R, G, B, A, the order
        // atlasRGBA produces. Its white pixels let the colour modulation in text set the final
        // colour.
        SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                           int(font->atlasWidth()), int(font->atlasHeight()));
        if (t) {
            SDL_UpdateTexture(t, nullptr, rgba.data(), int(font->atlasWidth()) * 4);
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        }
        surface->impl->atlas = t;
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_RaiseWindow(window);
    return surface;
}

DialogSurface::~DialogSurface() {
    if (!impl) return;
    if (impl->atlas) SDL_DestroyTexture(impl->atlas);
    SDL_DestroyRenderer(impl->renderer);
    SDL_DestroyWindow(impl->window);
    // Closing the only window also posted a quit request meant for this dialog.
    SDL_PumpEvents();
    // Flushing removes only events already queued, hence the pump before it.
    SDL_FlushEvent(SDL_QUIT);
    delete impl;
}

static void setColour(SDL_Renderer* r, uint32_t c) {
    // 0x80FF0000 is split into red 255, green 0, blue 0 and alpha 128.
    SDL_SetRenderDrawColor(r, Uint8(c >> 16), Uint8(c >> 8), Uint8(c), Uint8(c >> 24));
}

void DialogSurface::fill(int left, int top, int right, int bottom, uint32_t colour) {
    setColour(impl->renderer, colour);
    SDL_Rect rect{left, top, right - left, bottom - top};
    SDL_RenderFillRect(impl->renderer, &rect);
}

void DialogSurface::frame(int left, int top, int right, int bottom, uint32_t colour) {
    setColour(impl->renderer, colour);
    SDL_Rect rect{left, top, right - left, bottom - top};
    SDL_RenderDrawRect(impl->renderer, &rect);
}

void DialogSurface::text(int left, int top, int right, int bottom, const std::string& text, uint32_t colour,
                         int align) {
    Font* font = impl->font.get();
    if (!font || !impl->atlas) return;
    // A 15-pixel line in a 40-pixel box starts 12 pixels down. If the line is taller than the box
    // the offset is held at 0, so the bottom is clipped rather than the top. Only one line's
    // height counts, even for text with line breaks.
    int offset = ((bottom - top) - font->lineHeight()) / 2;
    TextBox box{left, top + (offset > 0 ? offset : 0), right, bottom};
    TextAlign a = align < 0 ? TextAlign::Left : align > 0 ? TextAlign::Right : TextAlign::Centre;
    SDL_SetTextureColorMod(impl->atlas, Uint8(colour >> 16), Uint8(colour >> 8), Uint8(colour));
    float w = float(font->atlasWidth()), h = float(font->atlasHeight());
    for (const GlyphQuad& q : font->layout(text.data(), text.size(), box, a)) {
        // SDL wants the source in whole pixels, so the 0..1 coordinates are scaled back; adding
        // 0.5 stops a value such as 11.9999 from being cut to 11.
        SDL_Rect src{int(q.u0 * w + 0.5f), int(q.v0 * h + 0.5f), int((q.u1 - q.u0) * w + 0.5f),
                     int((q.v1 - q.v0) * h + 0.5f)};
        SDL_FRect dst{q.x0, q.y0, q.x1 - q.x0, q.y1 - q.y0};
        SDL_RenderCopyF(impl->renderer, impl->atlas, &src, &dst);
    }
}

void DialogSurface::present() { SDL_RenderPresent(impl->renderer); }

DialogEvent DialogSurface::waitEvent(int timeoutMs) {
    DialogEvent result;
    // SIGINT, SIGTERM or SIGHUP closes the dialog as its close box does. A signal
    // does not wake SDL's wait: it is looked for every 50 ms.
    SDL_Event e;
    bool event = false;
    // The last slice is shortened to fit: a timeout of 120 waits 50, 50 and 20 ms. A timeout of 0
    // polls once, and a negative one does not look at the queue.
    for (int waited = 0; !event && !sys::terminationSignal() && waited <= timeoutMs; waited += 50)
        event = SDL_WaitEventTimeout(&e, std::min(50, timeoutMs - waited)) != 0;
    // Tested again after the loop, so a signal takes precedence over an event fetched at the same
    // time.
    if (sys::terminationSignal()) {
        result.kind = DialogEvent::Close;
        return result;
    }
    // None does not always mean the timeout has passed: events of other windows and unhandled
    // types are also consumed and returned as None.
    if (!event) return result;
    uint32_t id = SDL_GetWindowID(impl->window);
    switch (e.type) {
    case SDL_QUIT:
        result.kind = DialogEvent::Close;
        break;
    case SDL_WINDOWEVENT:
        if (e.window.windowID != id) break;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) result.kind = DialogEvent::Close;
        else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                 e.window.event == SDL_WINDOWEVENT_RESTORED)
            result.kind = DialogEvent::Expose;
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.windowID == id && e.button.button == SDL_BUTTON_LEFT) {
            result.kind = DialogEvent::Click;
            result.x = e.button.x;
            result.y = e.button.y;
        }
        break;
    case SDL_KEYDOWN:
        if (e.key.windowID == id) {
            result.kind = DialogEvent::Key;
            result.key = e.key.keysym.sym;
        }
        break;
    default:
        break;
    }
    return result;
}

}  // namespace Platform
