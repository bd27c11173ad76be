// The window's own look: the icon drawn in code and the grey background
// shown until the first frame.
#include <gtest/gtest.h>
#include <SDL2/SDL.h>
#include <cstdlib>
#include <set>
#include <string>
#include "platform/window/Window.h"
#include "platform/window/WindowIcon.h"

TEST(WindowIcon, IsTheFrontOfACarOnAClearGround) {
    for (int size : {16, 32, 48}) {
        SCOPED_TRACE(size);
        const std::vector<uint32_t> icon = Platform::drawWindowIcon(size);
        ASSERT_EQ(icon.size(), size_t(size * size));
        // Pixels lie row by row, with alpha in the top 8 bits of each value.
        auto at = [&](int x, int y) { return icon[size_t(y) * size_t(size) + size_t(x)]; };
        EXPECT_EQ(at(0, 0) >> 24, 0u) << "corners are transparent";
        EXPECT_EQ(at(size - 1, 0) >> 24, 0u);
        EXPECT_EQ(at(size / 2, size / 2) >> 24, 0xFFu) << "the body is opaque";
        std::set<uint32_t> colours(icon.begin(), icon.end());
        EXPECT_GE(colours.size(), 5u) << "body, edge, glass, lamps, rails";
        // Column x is held against size - 1 - x, so at size 16 column 0 meets 15 and 7 meets 8.
        // Whole values are compared, alpha included.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size / 2; ++x)
                ASSERT_EQ(at(x, y), at(size - 1 - x, y)) << "symmetric at " << x << "," << y;
    }
    // Very small sizes are raised: asking for 2 gives 64 pixels, not 4.
    EXPECT_EQ(Platform::drawWindowIcon(2).size(), 64u);
}

TEST(WindowLook, ClientAreaIsGreyUntilTheFirstFrame) {
    // The final 0 keeps a driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    for (bool openGL : {false, true}) {
        SCOPED_TRACE(openGL ? "OpenGL" : "plain");
        std::string error;
        Platform::Window* window = Platform::Window::create("look", 0, 0, 64, 48, false, openGL, nullptr, &error);
        ASSERT_NE(window, nullptr) << error;
        if (!openGL) {
            SDL_Surface* surface = SDL_GetWindowSurface(window->handle());
            ASSERT_NE(surface, nullptr);
            uint8_t r = 0, g = 0, b = 0;
            SDL_LockSurface(surface);
            // pitch is the length of a row in bytes, padding included, so this is the pixel at
            // column 30, row 20, with 4 bytes a pixel.
            const uint32_t pixel = *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                                 surface->pitch * 20 + 4 * 30);
            SDL_UnlockSurface(surface);
            // Decoding through the surface's own format makes the check independent of its channel
            // order.
            SDL_GetRGB(pixel, surface->format, &r, &g, &b);
            EXPECT_EQ(r, 150);
            EXPECT_EQ(g, 150);
            EXPECT_EQ(b, 150);
        } else {
            // A context left current here could receive GL calls meant for another one.
            EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr) << "no context of the window's own is left current";
        }
        delete window;
    }
}
