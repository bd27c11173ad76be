// Loading meshes through the engine's mesh cache (parse, checks and buffer
// uploads on the recording device) against reading the same files raw.
// Goal: the cache load costs at most 3 times the raw read.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

#include "fixtures/FilesDatWriter.h"
#include "fixtures/MeshWriter.h"
#include "fixtures/TempDir.h"
#include "foundation/DataFiles.h"
#include "foundation/FileKey.h"
#include "foundation/PackIndex.h"
#include "platform/gpu/RecordingDevice.h"
#include "render/DXRenderEngine.h"
#include "render/Mesh.h"

namespace {

const int kMeshes = 200;
const uint32_t kLevels = 3;
const uint32_t kVertices = 20000;
const uint32_t kMaterials = 40;
const uint32_t kTriangles = 10000;

// 200 mesh files in the loose pack "Bench" of a temporary working directory.
struct MeshFiles {
    TempDir dir;
    std::vector<FileKey> keys;
    uint64_t bytes = 0;

    MeshFiles() {
        MeshWriter::Body body;
        MeshWriter::Bytes vertices = MeshWriter::makeVertices(kVertices, 64);
        std::vector<uint16_t> indices(kTriangles * 3);
        for (size_t i = 0; i < indices.size(); ++i) indices[i] = (uint16_t)((i * 7) % kVertices);
        MeshWriter::Bytes indexData = MeshWriter::makeIndices16(indices);
        for (uint32_t l = 0; l < kLevels; ++l) {
            MeshWriter::Level level;
            level.maxDistance = 100.0f * (l + 1);
            level.vertexSize = 64;
            level.vertexData = vertices;
            level.indexSize = 2;
            level.indexData = indexData;
            uint32_t perMaterial = kTriangles / kMaterials;
            for (uint32_t m = 0; m < kMaterials; ++m) {
                MeshWriter::Material material;
                material.name = "material" + std::to_string(m);
                material.diffuse = 0xFFFFFFFF;
                material.ranges.push_back({1, kVertices, 0, perMaterial, m * perMaterial * 3});
                level.materials.push_back(material);
            }
            body.levels.push_back(level);
        }
        FilesDatWriter list;
        for (int i = 0; i < kMeshes; ++i) {
            body.text1 = "mesh" + std::to_string(i);
            MeshWriter::Bytes file = MeshWriter::write(body, 2);
            std::string name = "/m" + std::to_string(i) + ".msh";
            dir.writeFile("Data/Bench" + name, std::string(file.begin(), file.end()));
            list.add(name.c_str(), "Bench" + name);
            keys.push_back(hashPackFile("Bench", name.c_str()));
            bytes += file.size();
        }
        list.save(dir.path() + "/work/Data/Bench/files.dat");
        resetPackIndex();
        buildPackIndex();
        warmHeap();
    }

    // On virtual machines the first touch of fresh memory costs more than
    // the copies measured here. Freed blocks stay in the heap and the heap
    // is touched once, so every run reuses memory that is already mapped.
    void warmHeap() {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 0x7FFFFFFF);
        std::vector<std::vector<uint8_t>> blocks;
        for (uint64_t total = 0; total < 2 * bytes; total += 4 << 20) blocks.emplace_back(4 << 20, 1);
    }
};

MeshFiles& files() {
    static MeshFiles instance;
    return instance;
}

void BM_RawRead(benchmark::State& state) {
    MeshFiles& f = files();
    std::vector<uint8_t> buffer;
    for (auto _ : state) {
        for (FileKey key : f.keys) {
            std::unique_ptr<FileStream> stream(openDataFile(key));
            if (!stream) {
                state.SkipWithError("mesh file missing");
                return;
            }
            buffer.resize((size_t)stream->size());
            stream->read(buffer.data(), (unsigned)buffer.size(), 1);
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)f.bytes);
}

// The same reads, each file into a buffer of its own that is kept until all
// are read, as the loaded meshes keep their bytes in the device's buffers.
// On virtual machines the first touch of fresh memory dominates both.
void BM_RawReadKept(benchmark::State& state) {
    MeshFiles& f = files();
    for (auto _ : state) {
        std::vector<std::vector<uint8_t>> kept;
        kept.reserve(f.keys.size());
        for (FileKey key : f.keys) {
            std::unique_ptr<FileStream> stream(openDataFile(key));
            if (!stream) {
                state.SkipWithError("mesh file missing");
                return;
            }
            kept.emplace_back((size_t)stream->size());
            stream->read(kept.back().data(), (unsigned)kept.back().size(), 1);
        }
        state.PauseTiming();
        kept.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)f.bytes);
}

void BM_CacheLoad(benchmark::State& state) {
    MeshFiles& f = files();
    RenderSettings settings;
    for (auto _ : state) {
        state.PauseTiming();
        auto* device = new gpu::RecordingDevice();
        device->recording = false;
        std::unique_ptr<Render::DXRenderEngine> engine(Render::DXRenderEngine::createHeadless(&settings, device));
        state.ResumeTiming();
        for (FileKey key : f.keys) {
            if (!engine->getMesh(key)) {
                state.SkipWithError("mesh did not load");
                return;
            }
        }
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)f.bytes);
}

BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RawReadKept)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CacheLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
