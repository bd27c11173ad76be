// Map files as a game mode loads them: header, camera, the world body with
// every kind of terrain object and track record, the traffic-control files
// it names, joints resolved; then written back as the editor saves.
#include <memory>

#include "foundation/DataFiles.h"
#include "fuzz/FuzzSupport.h"
#include "game/MapFile.h"
#include "render/DXRenderEngine.h"
#include "scene/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Render::DXRenderEngine* engine = fuzz::engine();
    static Scene::World* world = new Scene::World(engine, nullptr);
    fuzz::putDataFile("Maps/fuzz.map", data, size);
    std::unique_ptr<FileStream> stream(openDataFile(fuzz::kPack, "Maps/fuzz.map"));
    if (!stream) return 0;
    MapFile map(world, nullptr);
    map.load(*stream);
    world->update(0.05f);
    DataStream out(true);
    out.mode = 3;
    world->write(out);
    return 0;
}
