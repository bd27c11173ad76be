// One frame of 3D queueing and drawing on the recording device: 10 000
// instances of 50 meshes (one, palette, two and four matrices, some
// selected, some with transparent ranges) queued and drawn by renderPass.
// Counters: draw calls made per frame and the draw calls the batching rules
// require (pieces of 150 or 10 per group and range, one per single-draw
// range, one per sorted item).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "fixtures/MeshWriter.h"
#include "foundation/DataStream.h"
#include "foundation/Matrix4x4.h"
#include "platform/gpu/RecordingDevice.h"
#include "render/DXRenderEngine.h"
#include "render/Mesh.h"
#include "render/MeshBatch.h"
#include "render/MeshInstance.h"
#include "render/MeshLevel.h"
#include "render/MeshMaterial.h"
#include "render/Texture.h"

namespace {

// Each mesh gets 10000 / 50 = 200 instances. The instance indices of one mesh lie 50 apart, so i %
// 4 takes just two values for it: mesh 1 meets draw modes 1 and 3, apart from its selected
// instances. Changing either count changes the group sizes.
const int MeshCount = 50;
const int InstanceCount = 10000;

// The index i alone decides the variant, so every run builds the same mix: 72-byte vertices for
// multiples of 3, and a second material for odd i.
MeshWriter::Body fixtureMesh(int i) {
    MeshWriter::Level level;
    level.vertexSize = i % 3 == 0 ? 72 : 64;
    level.vertexData = MeshWriter::makeVertices(24, level.vertexSize);
    std::vector<uint16_t> indices;
    // The modulo keeps all 36 indices within the 24 vertices: 0 to 23, then 0 to 11.
    for (uint16_t k = 0; k < 36; ++k) indices.push_back(uint16_t(k % 24));
    level.indexData = MeshWriter::makeIndices16(indices);
    level.maxDistance = 1000;
    int materials = 1 + i % 2;
    for (int m = 0; m < materials; ++m) {
        MeshWriter::Material material;
        // Six triangles take 18 indices, so two materials start at 0 and 18 and together use up
        // the 36.
        material.ranges.push_back({1, 24, 0, 6, uint32_t(18 * m)});
        // Multiples of 10 are even, so these meshes have a single material. Two triangles from
        // index 30 end exactly at 36.
        if (i % 10 == 0 && m == 0) material.sortedRanges.push_back({1, 24, 0, 2, 30});
        material.blendMode = 15;
        level.materials.push_back(material);
    }
    MeshWriter::Body body;
    body.radius = 2;
    body.palette[1] = 1;
    body.palette[2] = 2;
    body.palette[3] = 3;
    body.levels.push_back(level);
    return body;
}

struct Scene {
    RenderSettings settings;
    gpu::RecordingDevice* device = new gpu::RecordingDevice(1000, 950);
    std::unique_ptr<Render::DXRenderEngine> engine;
    std::vector<std::unique_ptr<Render::Mesh>> meshes;
    std::vector<std::unique_ptr<Render::Texture>> textures;
    std::vector<float> matrices;  // four per instance, kept for the whole run
    std::vector<MeshState> states;

    Scene() {
        settings.fullscreen = 0;
        engine.reset(Render::DXRenderEngine::createHeadless(&settings, device));
        engine->cameraPosition = Vector3D(0, 0, 0);
        engine->view = Matrix4x4();
        for (int i = 0; i < MeshCount; ++i) {
            MeshWriter::Bytes bytes = MeshWriter::write(fixtureMesh(i), 2);
            uint8_t* copy = new uint8_t[bytes.size()];
            std::memcpy(copy, bytes.data(), bytes.size());
            DataStream stream(copy, int(bytes.size()), true);
            Render::Mesh* mesh = engine->createMesh();
            // Keys run from 1 to 50, so no two meshes share one and none is zero.
            mesh->load(engine.get(), &stream, FileKey(i + 1));
            textures.emplace_back(engine->createTexture());
            for (Render::MeshLevel* level : mesh->levels)
                for (Render::MeshMaterial* material : level->materials) material->colourTexture = textures.back().get();
            meshes.emplace_back(mesh);
        }
        // 64 floats per instance are four matrices of 16. The array is sized once, so pointers
        // into it stay valid from frame to frame.
        matrices.resize(size_t(InstanceCount) * 64);
        states.resize(4);
        for (int mode = 0; mode < 4; ++mode) states[size_t(mode)].drawMode = uint32_t(mode);
        for (int i = 0; i < InstanceCount; ++i) {
            // A grid of 40 columns, 10 rows and 25 layers in front of the camera. Instance 1234
            // lands at x = 34 - 20 = 14, y = 30 % 10 = 0, z = 30 + 3 * 6 = 48. The last layer is
            // at z = 174, well inside the level's maxDistance of 1000.
            Matrix4x4 m = Matrix4x4::translation(float(i % 40) - 20.0f, float(i / 40 % 10), 30.0f + float(i / 400) * 6.0f);
            // Here 64 is the byte size of one matrix, while the offsets count floats.
            for (int k = 0; k < 4; ++k) std::memcpy(&matrices[size_t(i) * 64 + size_t(k) * 16], m.m, 64);
        }
    }
    ~Scene() {
        // The meshes go while the engine that created them still exists.
        meshes.clear();
        engine.reset();
    }

    void queue() {
        MeshState selected;
        selected.flags = MeshState::FlagUnbatched;
        for (int i = 0; i < InstanceCount; ++i) {
            float* m = &matrices[size_t(i) * 64];
            // Indices 0, 97, 194 and so on up to 9991 make 104 selected instances.
            const MeshState& state = i % 97 == 0 ? selected : states[size_t(i % 4)];
            Vector3D position(m[12], m[13], m[14]);
            meshes[size_t(i % MeshCount)]->queueDrawShared(state, uint32_t(i), position, 4, m, nullptr);
        }
    }

    // Draw calls the batching rules require for what is queued now.
    long requiredDraws() const {
        // Sorted ranges are left out here because they are counted through sortedDraws.
        auto ranges = [](const Render::MeshLevel* level) {
            long n = 0;
            for (const Render::MeshMaterial* material : level->materials) n += long(material->ranges.size());
            return n;
        };
        long draws = 0;
        Render::MeshBatch* batch = engine->batches[0];
        for (Render::MeshInstance* head = batch->groupHead; head; head = head->nextBatchGroup) {
            long members = 0;
            for (Render::MeshInstance* i = head; i; i = i->nextInGroup) ++members;
            long limit = (head->flags & Render::MeshInstance::FourMatrices) ? engine->maxConstantInstances
                                                                            : engine->maxHWInstances;
            // Rounds up to whole pieces: 104 members with a limit of 10 give (104 + 9) / 10 = 11
            // pieces, each drawn once per range.
            draws += (members + limit - 1) / limit * ranges(head->level);
        }
        for (Render::MeshInstance* single : batch->singles) draws += ranges(single->level);
        return draws + long(engine->sortedDraws.size());
    }
};

// The draw counters come from one recorded frame before the timed loop, so counting adds nothing
// to the measured time.
void queueAndDraw(benchmark::State& state) {
    Scene scene;
    // One counted frame.
    scene.queue();
    // Must be read between queue() and renderPass(), while the lists hold this frame.
    long required = scene.requiredDraws() + 1;  // and the sky
    scene.device->clearCalls();
    scene.engine->renderPass(0, true);
    long made = long(scene.device->count("drawIndexedPrimitive"));
    // Otherwise the timed frames would pay for storing their calls, and the list would grow with
    // each iteration.
    scene.device->recording = false;
    scene.device->clearCalls();

    for (auto _ : state) {
        scene.queue();
        scene.engine->renderPass(0, true);
    }
    state.counters["draws"] = double(made);
    state.counters["required"] = double(required);
    state.counters["instances"] = InstanceCount;
}
BENCHMARK(queueAndDraw)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void queueOnly(benchmark::State& state) {
    Scene scene;
    scene.device->recording = false;
    for (auto _ : state) {
        scene.queue();
        state.PauseTiming();
        // The pass runs untimed, so queueing and drawing still alternate as in queueAndDraw.
        scene.engine->renderPass(0, true);
        state.ResumeTiming();
    }
}
BENCHMARK(queueOnly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
