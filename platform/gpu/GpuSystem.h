#pragma once
// The device system: the adapters, their display modes and capabilities, and
// the device made on a window. One backend is selected for the process:
// OpenGL (default) or Recording (tests and benchmarks, no GPU).
#include <cstdint>
#include <vector>
#include "platform/gpu/Device.h"

namespace Platform {
class Window;
}

namespace gpu {

enum class Backend { OpenGL, Recording };

class System {
public:
    virtual ~System() {}
    void release() { delete this; }

    virtual Backend backend() const = 0;
    virtual uint32_t adapterCount() = 0;
    virtual bool adapterIdentifier(uint32_t adapter, AdapterIdentifier* out) = 0;
    virtual bool currentDisplayMode(uint32_t adapter, DisplayMode* out) = 0;
    // Display modes of format X8R8G8B8 the adapter offers, as reported.
    virtual std::vector<DisplayMode> displayModes(uint32_t adapter) = 0;
    virtual bool deviceCaps(uint32_t adapter, DeviceCaps* out) = 0;
    // Whether the adapter can multisample with the given sample count, and its quality levels.
    virtual bool checkMultiSample(uint32_t adapter, uint32_t samples, uint32_t* qualityLevels) = 0;
    // A device drawing into the window (null window: an offscreen target of the
    // back-buffer size). The window must have been made for the backend (see
    // windowNeedsOpenGL). Null on failure. Fills in the back-buffer size.
    virtual Device* createDevice(uint32_t adapter, Platform::Window* window, PresentParameters& parameters) = 0;
};

void selectBackend(Backend backend);
Backend selectedBackend();
// Whether windows must carry an OpenGL context for the selected backend.
bool windowNeedsOpenGL();

// Failures to simulate, for tests of the set-up paths.
struct Faults {
    bool noSystem = false;       // createSystem returns null
    bool noDisplayMode = false;  // currentDisplayMode fails
    bool noDevice = false;       // createDevice fails
};
Faults& faults();

// The system of the selected backend; null when it is not available.
System* createSystem();

}  // namespace gpu
