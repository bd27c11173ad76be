// Frame time of a whole map on the real OpenGL device: the map is loaded by
// the explore mode through the real loaders, a two-car consist of the first
// vehicle series is placed at each of the first start markers (as a user adds
// trains), then a fixed number of frames is drawn from fixed camera paths (a
// low flight along the trains and a turn above the first one), each finished
// on the device before the clock stops.
// Beside it, in the same run, the reference pass: a clear and one full-window
// quad with one texture and no blending, the floor of what the device draws.
//
//   bench_frame_render <data folder> <pack> <map file> [options]
//     --frames N        frames per camera path (default 120)
//     --size W H        window size (default 1280 1024)
//     --msaa N          multisample N times whatever the renderer (for comparison)
//     --aniso N         cap the samplers' anisotropic filtering at N whatever the renderer (for comparison)
//     --rounds N        measure the map and the reference N times, alternating (default 3)
//     --trains N        consists placed at the first N start markers (default 4; 0: none)
//     --shot FILE       afterwards, write the first frame of each path as FILE-<n>.ppm
// Run it under a display (Xvfb) or with SDL_VIDEODRIVER=offscreen.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/DataFiles.h"
#include "game/Explore.h"
#include "game/Game.h"
#include "game/MapFile.h"
#include "hud/HUDList.h"
#include "platform/gpu/GLFunctions.h"
#include "platform/gpu/GpuSystem.h"
#include "platform/window/Window.h"
#include "render/DXRenderEngine.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "train/Train.h"
#include "train/TrainCar.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Pose {
    Vector3D position;
    float pitch, yaw;
};

// Low flight: behind each train (up to eight) 3 m up, moving along its heading;
// then a full turn 40 m above the first train, looking down at the line.
std::vector<Pose> cameraPath(Game& game, int frames) {
    std::vector<Vector3D> anchors;
    std::vector<float> headings;
    if (game.mode && game.mode->mapFile) {
        for (auto& entry : game.mode->mapFile->trains) {
            Train* t = entry.second;
            if (!t || t->cars.empty()) continue;
            anchors.push_back(t->cars[0]->position);
            headings.push_back(t->cars[0]->angles.y);
            if (anchors.size() == 8) break;
        }
    }
    if (anchors.empty() && game.world) {
        for (Scene::TerrainTile* tile : game.world->tiles) {
            anchors.push_back(tile->centre + Vector3D(0, 2.0f, 0));
            headings.push_back(0.0f);
            if (anchors.size() == 8) break;
        }
    }
    if (anchors.empty()) anchors.push_back(Vector3D(0, 2, 0)), headings.push_back(0.0f);
    std::vector<Pose> path;
    int perAnchor = std::max(1, frames / int(anchors.size()));
    for (size_t a = 0; a < anchors.size() && int(path.size()) < frames; a++) {
        float h = headings[a];
        Vector3D forward(std::sin(h), 0.0f, std::cos(h));
        for (int i = 0; i < perAnchor && int(path.size()) < frames; i++) {
            float along = -20.0f + 0.5f * float(i);
            path.push_back({anchors[a] + forward * along + Vector3D(0, 3.0f, 0), -0.1f, h});
        }
    }
    while (int(path.size()) < frames) path.push_back(path.back());
    for (int i = 0; i < frames; i++) {
        float yaw = 6.2831853f * float(i) / float(frames);
        path.push_back({anchors[0] + Vector3D(0, 40.0f, 0), -0.5f, yaw});
    }
    return path;
}

struct Options {
    std::string folder, pack, map, shot;
    int frames = 120, width = 1280, height = 1024, aniso = -1, rounds = 3, msaa = -1, trains = 4;
};

bool parse(int argc, char** argv, Options& o) {
    if (argc < 4) return false;
    o.folder = argv[1];
    o.pack = argv[2];
    o.map = argv[3];
    for (int i = 4; i < argc; i++) {
        std::string a = argv[i];
        auto next = [&](int& v) {
            if (i + 1 >= argc) return false;
            v = std::atoi(argv[++i]);
            return true;
        };
        if (a == "--frames" && next(o.frames)) continue;
        if (a == "--aniso" && next(o.aniso)) continue;
        if (a == "--rounds" && next(o.rounds)) continue;
        if (a == "--msaa" && next(o.msaa)) continue;
        if (a == "--trains" && next(o.trains)) continue;
        if (a == "--size" && next(o.width) && next(o.height)) continue;
        if (a == "--shot" && i + 1 < argc) {
            o.shot = argv[++i];
            continue;
        }
        return false;
    }
    return o.frames > 0 && o.width > 0 && o.height > 0 && o.rounds > 0 && o.trains >= 0;
}

// Places a consist of two cars of the first vehicle series at each of the
// first `count` start markers, through the add-vehicle frame's own steps.
int placeTrains(Explore* explore, int count) {
    if (!explore || !explore->vehicleList || !explore->spawnList || explore->vehicleList->size() == 0) return 0;
    int placed = 0;
    for (uint32_t row = 0; row < explore->spawnList->size() && placed < count; row++) {
        explore->onCommand(501);  // a new consist
        explore->selectVehicleSeries(0, 0);
        explore->addVehicle(false);
        explore->addVehicle(false);
        explore->spawnList->selected = int32_t(row);
        size_t before = explore->mapFile ? explore->mapFile->trains.size() : 0;
        explore->placeConsist(0);
        if (explore->mapFile && explore->mapFile->trains.size() > before) placed++;
    }
    return placed;
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The reference: clear, one textured quad over the whole target, no blending,
// no depth and no alpha test; presented like a frame.
struct Reference {
    gpu::Device* device;
    gpu::Texture* texture = nullptr;

    explicit Reference(gpu::Device* d) : device(d) {
        texture = device->createTexture(256, 256, 0, 0, gpu::Format::A8B8G8R8, gpu::Pool::Managed);
        for (uint32_t level = 0; texture && level < texture->levelCount(); level++) {
            uint32_t w = texture->levelWidth(level), h = texture->levelHeight(level);
            std::vector<uint8_t> pixels(size_t(w) * h * 4);
            for (uint32_t y = 0; y < h; y++)
                for (uint32_t x = 0; x < w; x++) {
                    uint8_t* p = &pixels[(size_t(y) * w + x) * 4];
                    p[0] = uint8_t(x * 255 / w), p[1] = uint8_t(y * 255 / h), p[2] = uint8_t(((x ^ y) & 8) ? 200 : 60);
                    p[3] = 255;
                }
            texture->upload(level, pixels.data(), pixels.size());
        }
    }
    ~Reference() {
        if (texture) texture->release();
    }
    void frame(uint32_t w, uint32_t h) {
        struct Vertex {
            float x, y, z, rhw;
            uint32_t colour;
            float u, v;
        };
        const float W = float(w), H = float(h);
        const Vertex quad[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0}, {W, 0, 0.5f, 1, 0xFFFFFFFF, 4, 0},
                                {0, H, 0.5f, 1, 0xFFFFFFFF, 0, 4}, {W, H, 0.5f, 1, 0xFFFFFFFF, 4, 4}};
        device->clear(gpu::ClearTarget | gpu::ClearZBuffer, 0xFF448888u, 1.0f, 0);
        device->beginScene();
        device->setRenderState(gpu::RenderState::ZEnable, 0);
        device->setRenderState(gpu::RenderState::AlphaBlendEnable, 0);
        device->setRenderState(gpu::RenderState::AlphaTestEnable, 0);
        device->setRenderState(gpu::RenderState::CullMode, gpu::CullNone);
        for (auto s : {gpu::SamplerState::MinFilter, gpu::SamplerState::MagFilter, gpu::SamplerState::MipFilter})
            device->setSamplerState(0, s, gpu::FilterLinear);
        device->setTexture(0, texture);
        device->setFVF(gpu::FvfXYZRHW | gpu::FvfDiffuse | gpu::FvfTex1);
        device->drawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 2, quad, sizeof(Vertex));
        device->setTexture(0, nullptr);
        device->endScene();
        device->present();
        device->setRenderState(gpu::RenderState::ZEnable, 1);
        device->setRenderState(gpu::RenderState::AlphaTestEnable, 1);
        device->setRenderState(gpu::RenderState::CullMode, gpu::CullCCW);
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: %s <data folder> <pack> <map file> [--frames N] [--size W H] [--aniso N] "
                     "[--rounds N] [--trains N] [--msaa N] [--shot FILE]\n",
                     argv[0]);
        return 2;
    }
    if (chdir(o.folder.c_str()) != 0) {
        std::fprintf(stderr, "cannot enter %s\n", o.folder.c_str());
        return 1;
    }
    gpu::selectBackend(gpu::Backend::OpenGL);
    std::string error;
    Platform::Window* window = Platform::Window::create(
        "frame benchmark", 0, 0, o.width, o.height, false, true,
        [](Platform::Window*, uint32_t, uint64_t, int64_t) -> int64_t { return 0; }, &error);
    if (!window) {
        std::fprintf(stderr, "no window: %s\n", error.c_str());
        return 1;
    }
    RenderSettings settings;
    settings.fullscreen = 0;
    gpu::System* system = gpu::createSystem();
    if (!system) {
        std::fprintf(stderr, "no OpenGL\n");
        return 1;
    }
    gpu::PresentParameters parameters;
    Render::DXRenderEngine::choosePresentation(system, parameters);
    if (o.msaa >= 0) parameters.multiSampleType = uint32_t(o.msaa);
    if (o.aniso >= 0) parameters.maxAnisotropy = uint32_t(o.aniso < 1 ? 1 : o.aniso);
    gpu::Device* device = system->createDevice(0, window, parameters);
    system->release();
    if (!device) {
        std::fprintf(stderr, "no OpenGL 3.3 device\n");
        return 1;
    }
    const gpu::PresentParameters& used = device->presentParameters();
    Game game;
    std::unique_ptr<Render::DXRenderEngine> engine(Render::DXRenderEngine::createHeadless(&settings, device, &game));

    auto loadStart = Clock::now();
    game.mode = new Explore(&game, String(o.pack.c_str()), String(o.map.c_str()));
    double loadMs = msSince(loadStart);
    int consists = placeTrains(dynamic_cast<Explore*>(game.mode), o.trains);
    // The placed vehicles take their world positions in their first update.
    for (int i = 0; i < 2; i++) engine->frame(0.02f);
    std::vector<Pose> path = cameraPath(game, o.frames);

    auto finish = [] { gpu::gl::glFinish(); };
    // Warm-up: every shader and texture is used once before the clock runs.
    for (int i = 0; i < 10; i++) {
        const Pose& p = path[size_t(i) * path.size() / 10];
        engine->cameraPosition = p.position, engine->pitch = p.pitch, engine->yaw = p.yaw, engine->roll = 0;
        engine->frame(0.02f);
    }
    finish();
    Reference reference(device);
    std::vector<double> mapMs, referenceMs;
    for (int round = 0; round < o.rounds; round++) {
        auto start = Clock::now();
        for (const Pose& p : path) {
            engine->cameraPosition = p.position, engine->pitch = p.pitch, engine->yaw = p.yaw, engine->roll = 0;
            engine->frame(0.02f);
        }
        finish();
        mapMs.push_back(msSince(start) / double(path.size()));
        start = Clock::now();
        for (size_t i = 0; i < path.size(); i++) reference.frame(device->targetWidth(), device->targetHeight());
        finish();
        referenceMs.push_back(msSince(start) / double(path.size()));
    }
    double map = median(mapMs), ref = median(referenceMs);
    std::printf("map %s/%s, %ux%u, %u samples, anisotropy cap %u, %d consists, %zu frames x %d rounds\n", o.pack.c_str(),
                o.map.c_str(), device->targetWidth(), device->targetHeight(), used.multiSampleType, used.maxAnisotropy, consists,
                path.size(), o.rounds);
    std::printf("explore load         %8.1f ms\n", loadMs);
    std::printf("map frame            %8.2f ms  (%.1f fps)\n", map, map > 0 ? 1000.0 / map : 0.0);
    std::printf("reference frame      %8.2f ms  (%.1f fps)\n", ref, ref > 0 ? 1000.0 / ref : 0.0);
    std::printf("map / reference      %8.2f\n", ref > 0 ? map / ref : 0.0);
    if (!o.shot.empty()) {
        for (size_t i : {size_t(0), path.size() / 4, path.size() / 2, path.size() * 3 / 4}) {
            const Pose& p = path[i];
            engine->cameraPosition = p.position, engine->pitch = p.pitch, engine->yaw = p.yaw, engine->roll = 0;
            engine->frame(0.02f);
            // Queue and draw the same frame again without presenting, to read it back.
            game.render();
            engine->renderPass(0, true);
            engine->terrainQueue.clear();
            uint32_t w = 0, h = 0;
            std::vector<uint8_t> pixels = device->readPixels(&w, &h);
            std::string name = o.shot + "-" + std::to_string(i) + ".ppm";
            if (FILE* f = std::fopen(name.c_str(), "wb")) {
                std::fprintf(f, "P6\n%u %u\n255\n", w, h);
                for (size_t k = 0; k + 3 < pixels.size(); k += 4) std::fwrite(&pixels[k], 1, 3, f);
                std::fclose(f);
            }
        }
    }
    delete game.mode;
    game.mode = nullptr;
    delete game.world;
    game.world = nullptr;
    engine.reset();
    delete window;
    return 0;
}
