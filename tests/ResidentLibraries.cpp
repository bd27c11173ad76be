// Linked into every test program. Mesa's GL driver (and LLVM with it) is
// unmapped again when the last GL display closes, before the exit-time leak
// check, which then reports the few blocks the driver keeps without a library
// name, so the suppressions of tests/lsan.supp cannot match them. Before any
// library is closed, the driver, when loaded, is made resident for the rest of
// the run: those names stay, and a program that opens no GL context never
// pays for loading the driver.
#include <dlfcn.h>

#include <initializer_list>

extern "C" int dlclose(void* handle) {
    for (const char* name : {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    using Close = int (*)(void*);
    static const Close next = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "dlclose"));
    return next(handle);
}
