// "render.cfg" as the start-up reads it from the per-user folder.
#include "fuzz/FuzzSupport.h"
#include "platform/sys/Folders.h"
#include "render/RenderSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepare();
    const String path = RenderSettings::filePath();
    fuzz::putFile(path.c_str(), data, size);
    RenderSettings settings;
    settings.load();
    return 0;
}
