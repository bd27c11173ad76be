// Linked into every test program. Mesa's GL driver (and LLVM with it) is
// loaded with the first GL context and unmapped again before the exit-time
// leak check, which then reports the few blocks the driver keeps without a
// library name, so the suppressions of tests/lsan.supp cannot match them.
// Loading the driver here, never to be unloaded, keeps those names.
#include <dlfcn.h>

#include <initializer_list>

namespace {

struct ResidentLibraries {
    ResidentLibraries() {
        for (const char* name : {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
            dlopen(name, RTLD_LAZY | RTLD_NODELETE);
    }
} resident;

}  // namespace
