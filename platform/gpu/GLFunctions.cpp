/*
 * Defines the GL function pointers, null at first, and fills them by name through SDL. load needs
 * a current context and must succeed before any GL call.
 */
#include "platform/gpu/GLFunctions.h"
#include <SDL2/SDL.h>
#include <cstdio>

namespace gpu {
namespace gl {
#define ORVANE_GL_DEFINE(type, name) type name = nullptr;
ORVANE_GL_FUNCTIONS(ORVANE_GL_DEFINE)
#undef ORVANE_GL_DEFINE

bool load() {
    bool ok = true;
#define ORVANE_GL_LOAD(type, name)                                       \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name));         \
    if (!name) {                                                         \
        std::fprintf(stderr, "OpenGL function %s is missing\n", #name);  \
        ok = false;                                                      \
    }
    // A missing function does not stop the loop, so one run reports them all.
    ORVANE_GL_FUNCTIONS(ORVANE_GL_LOAD)
#undef ORVANE_GL_LOAD
    return ok;
}

}  // namespace gl
}  // namespace gpu
