// Key binding files ("Explore.control") as an input control loads them.
#include "fuzz/FuzzSupport.h"
#include "game/ExploreInputControl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::putConfigFile("Explore.control", data, size);
    ExploreInputControl control(nullptr);
    control.loadBindings("Explore.control");
    control.update(0.02f);
    return 0;
}
