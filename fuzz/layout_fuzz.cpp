// Widget layouts (menus, menu bars, panels) as the modes load them.
#include <memory>

#include "foundation/DataFiles.h"
#include "fuzz/FuzzSupport.h"
#include "hud/HUDControl.h"
#include "render/DXRenderEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Render::DXRenderEngine* engine = fuzz::engine();
    fuzz::putDataFile("Style/fuzz.xml", data, size);
    std::unique_ptr<FileStream> stream(openDataFile(fuzz::kPack, "Style/fuzz.xml"));
    if (!stream) return 0;
    Scene::HUDControl root(engine, nullptr);
    root.loadLayout(*stream);
    return 0;
}
