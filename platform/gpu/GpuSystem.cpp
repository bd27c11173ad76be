/*
 * Holds the process-wide backend choice and the two systems it leads to: one answers with fixed
 * values and makes a RecordingDevice, the other asks SDL and OpenGL and makes a GLDevice.
 * selectBackend has to run before createSystem, and before windows are made if they depend on
 * windowNeedsOpenGL. The OpenGL system takes its capability answers from a report probed once on a
 * hidden window, while its createDevice reads the caps again from the context it hands over.
 * Simulated faults are shared by both systems.
 */
#include "platform/gpu/GpuSystem.h"
#include <SDL2/SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include "platform/gpu/GLDevice.h"
#include "platform/gpu/RecordingDevice.h"
#include "platform/window/Window.h"

namespace gpu {

static Backend chosenBackend = Backend::OpenGL;
// The systems read this at the time of each call, so a fault set after createSystem still takes
// effect. Nothing here clears it; whoever sets a field through faults() has to reset it.
static Faults currentFaults;

void selectBackend(Backend backend) { chosenBackend = backend; }
Backend selectedBackend() { return chosenBackend; }
bool windowNeedsOpenGL() { return chosenBackend == Backend::OpenGL; }
Faults& faults() { return currentFaults; }

// ---------------------------------------------------------------- recording

namespace {

// Has a single adapter, index 0, and refuses any other index. Apart from the size of a window
// passed to createDevice, its answers don't depend on the machine.
class RecordingSystem : public System {
public:
    Backend backend() const override { return Backend::Recording; }
    uint32_t adapterCount() override { return 1; }
    bool adapterIdentifier(uint32_t adapter, AdapterIdentifier* out) override {
        if (adapter != 0 || !out) return false;
        std::snprintf(out->description, sizeof(out->description), "%s", "Recording device");
        return true;
    }
    bool currentDisplayMode(uint32_t adapter, DisplayMode* out) override {
        if (adapter != 0 || currentFaults.noDisplayMode) return false;
        *out = DisplayMode{1280, 1024, 60, Format::X8R8G8B8};
        return true;
    }
    std::vector<DisplayMode> displayModes(uint32_t adapter) override {
        if (adapter != 0) return {};
        return {{1280, 1024, 60, Format::X8R8G8B8}, {1024, 768, 60, Format::X8R8G8B8},
                {800, 600, 60, Format::X8R8G8B8}, {640, 480, 60, Format::X8R8G8B8}};
    }
    bool deviceCaps(uint32_t adapter, DeviceCaps* out) override {
        if (adapter != 0) return false;
        // A throwaway 1x1 device supplies the caps, so the numbers are kept only in the
        // RecordingDevice code.
        RecordingDevice probe(1, 1);
        *out = probe.caps();
        return true;
    }
    bool checkMultiSample(uint32_t adapter, uint32_t samples, uint32_t* quality) override {
        // The limit of 4 has to agree with maxMultiSample in the RecordingDevice constructor.
        if (adapter != 0 || samples > 4) return false;
        if (quality) *quality = 1;
        return true;
    }
    Device* createDevice(uint32_t adapter, Platform::Window* window, PresentParameters& p) override {
        if (adapter != 0 || currentFaults.noDevice) return nullptr;
        // One zero dimension replaces both: a request for 0x600 becomes the window's client size,
        // or 1000x950 without a window.
        if (p.backBufferWidth == 0 || p.backBufferHeight == 0) {
            int w = 1000, h = 950;
            if (window) window->clientSize(&w, &h);
            // Clamped before the cast, because a negative int would turn into a huge unsigned
            // size.
            p.backBufferWidth = uint32_t(w > 0 ? w : 1);
            p.backBufferHeight = uint32_t(h > 0 ? h : 1);
        }
        RecordingDevice* device = new RecordingDevice(p.backBufferWidth, p.backBufferHeight);
        device->parameters = p;
        return device;
    }
};

// ---------------------------------------------------------------- OpenGL

// What one GL context reports; asked once from a hidden window.
struct GLReport {
    // Set before the probe starts, so a failed probe is remembered as well and not repeated.
    bool probed = false;
    bool available = false;
    std::string renderer;
    int major = 0, minor = 0;
    DeviceCaps caps;
};

// SDL applies these attributes to contexts created afterwards, so this has to run before
// SDL_GL_CreateContext. They ask for a minimum; the driver may return a newer version, which is
// why readCaps queries the real one.
static void setContextAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
}

// Needs a current context and loaded GL functions. Leaves probed and available to the caller.
static void readCaps(GLReport& r) {
    using namespace gl;
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    r.renderer = renderer ? renderer : "OpenGL";
    r.caps.softwareRasteriser = r.renderer.find("llvmpipe") != std::string::npos ||
                                r.renderer.find("softpipe") != std::string::npos ||
                                r.renderer.find("swrast") != std::string::npos;
    glGetIntegerv(GL_MAJOR_VERSION, &r.major);
    glGetIntegerv(GL_MINOR_VERSION, &r.minor);
    // Shader model from the GL version: 3.x contexts run model 4 shaders, 4.x model 5.
    uint32_t model = r.major >= 4 ? 5 : r.major == 3 ? 4 : r.major == 2 ? 3 : 2;
    // The major version goes in bits 8..15: a 3.3 context gives model 4, stored as 0x400, and a
    // 4.6 context gives 0x500.
    r.caps.vertexShaderVersion = model << 8;
    r.caps.pixelShaderVersion = model << 8;
    GLint samples = 0, size = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &samples);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    r.caps.maxMultiSample = uint32_t(samples);
    r.caps.maxTextureSize = uint32_t(size);
    GLint extensions = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    bool aniso = false;
    // A core profile has no single extension string, so the names are fetched by index.
    for (GLint i = 0; i < extensions; i++) {
        const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
        if (!e) continue;
        if (!std::strcmp(e, "GL_EXT_texture_compression_s3tc")) r.caps.compressedTextures = true;
        if (!std::strcmp(e, "GL_EXT_texture_filter_anisotropic") || !std::strcmp(e, "GL_ARB_texture_filter_anisotropic"))
            aniso = true;
    }
    if (aniso) {
        float maxAniso = 0;
        glGetFloatv(0x84FF, &maxAniso);
        r.caps.anisotropicFilter = maxAniso >= 1.0f;
        r.caps.maxAnisotropy = uint32_t(maxAniso);
    }
    // Empties the GL error queue, so that an error raised by these queries is not blamed on later
    // code.
    while (glGetError() != GL_NO_ERROR) {}
}

static GLReport& report() {
    static GLReport r;
    if (r.probed) return r;
    r.probed = true;
    std::string error;
    if (!Platform::Window::initVideo(&error)) return r;
    // Creating the probe context makes it current, so the caller's window and context are
    // remembered here and restored at the end.
    SDL_Window* current = SDL_GL_GetCurrentWindow();
    SDL_GLContext currentContext = SDL_GL_GetCurrentContext();
    setContextAttributes();
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!probe) return r;
    SDL_GLContext context = SDL_GL_CreateContext(probe);
    if (context && gl::load()) {
        readCaps(r);
        // 3.3 and 4.0 pass, 3.2 does not.
        r.available = r.major > 3 || (r.major == 3 && r.minor >= 3);
    }
    if (context) SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(probe);
    if (current && currentContext) SDL_GL_MakeCurrent(current, currentContext);
    return r;
}

class GLSystem : public System {
public:
    Backend backend() const override { return Backend::OpenGL; }
    // The first call may create the hidden probe window; later ones read the cached report.
    uint32_t adapterCount() override { return report().available ? 1 : 0; }
    bool adapterIdentifier(uint32_t adapter, AdapterIdentifier* out) override {
        if (adapter != 0 || !report().available || !out) return false;
        std::snprintf(out->description, sizeof(out->description), "%s", report().renderer.c_str());
        return true;
    }
    bool currentDisplayMode(uint32_t adapter, DisplayMode* out) override {
        if (adapter != 0 || currentFaults.noDisplayMode) return false;
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
        *out = DisplayMode{uint32_t(mode.w), uint32_t(mode.h), uint32_t(mode.refresh_rate), Format::X8R8G8B8};
        return true;
    }
    std::vector<DisplayMode> displayModes(uint32_t adapter) override {
        std::vector<DisplayMode> modes;
        if (adapter != 0) return modes;
        // SDL returns a negative count on failure; the loop then doesn't run and the list comes
        // back empty.
        int n = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < n; i++) {
            SDL_DisplayMode m;
            if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
            // Drops modes such as 16-bit ones; those that remain are reported as X8R8G8B8 whatever
            // their exact SDL format.
            if (SDL_BITSPERPIXEL(m.format) < 24) continue;
            modes.push_back(DisplayMode{uint32_t(m.w), uint32_t(m.h), uint32_t(m.refresh_rate), Format::X8R8G8B8});
        }
        return modes;
    }
    bool deviceCaps(uint32_t adapter, DeviceCaps* out) override {
        if (adapter != 0 || !report().available) return false;
        *out = report().caps;
        return true;
    }
    bool checkMultiSample(uint32_t adapter, uint32_t samples, uint32_t* quality) override {
        if (adapter != 0 || !report().available || samples > report().caps.maxMultiSample) return false;
        if (quality) *quality = 1;
        return true;
    }
    Device* createDevice(uint32_t adapter, Platform::Window* window, PresentParameters& p) override {
        // SDL can create a context only on a window made with the OpenGL flag.
        if (adapter != 0 || currentFaults.noDevice || !window || !window->openGL()) return nullptr;
        setContextAttributes();
        SDL_GLContext context = SDL_GL_CreateContext(window->handle());
        if (!context) {
            std::fprintf(stderr, "OpenGL context: %s\n", SDL_GetError());
            return nullptr;
        }
        SDL_GL_MakeCurrent(window->handle(), context);
        if (!gl::load()) {
            SDL_GL_DeleteContext(context);
            return nullptr;
        }
        // A local report rather than the cached one, so the device gets the caps of its own
        // context.
        GLReport r;
        readCaps(r);
        if (r.major < 3 || (r.major == 3 && r.minor < 3)) {
            SDL_GL_DeleteContext(context);
            return nullptr;
        }
        int w = 0, h = 0;
        // The drawable size is in pixels and can exceed the client size on a high-DPI display. It
        // replaces the requested size even when that was not zero, unlike in RecordingSystem.
        SDL_GL_GetDrawableSize(window->handle(), &w, &h);
        p.backBufferWidth = uint32_t(w > 0 ? w : 1);
        p.backBufferHeight = uint32_t(h > 0 ? h : 1);
        return new GLDevice(window->handle(), context, p, r.caps);
    }
};

}  // namespace

// The caller owns the result and ends it with release(). The recording path returns before
// initVideo, so it works without a display.
System* createSystem() {
    if (currentFaults.noSystem) return nullptr;
    if (chosenBackend == Backend::Recording) return new RecordingSystem();
    std::string error;
    if (!Platform::Window::initVideo(&error)) return nullptr;
    return new GLSystem();
}

}  // namespace gpu
