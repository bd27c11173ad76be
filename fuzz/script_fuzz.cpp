// The script parser, reading a file of a pack.
#include <memory>

#include "foundation/Script.h"
#include "foundation/Stream.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::putDataFile("Scripts/fuzz.txt", data, size);
    try {
        Script script(String("Data/") + fuzz::kPack + "/Scripts/fuzz.txt");
        script.dump();
    } catch (const StreamError&) {
    }
    return 0;
}
