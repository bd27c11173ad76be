// Building the pack index over 3 package archives of 20k entries each and 50
// loose packs with "files.dat", and opening members by key.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

#include "fixtures/FilesDatWriter.h"
#include "fixtures/PackageWriter.h"
#include "fixtures/TempDir.h"
#include "foundation/DataFiles.h"
#include "foundation/PackIndex.h"

namespace {

// The archives give 3 * 20000 = 60000 member keys, and the loose packs list another 50 * 200 =
// 10000 files.
const int archives = 3, entriesPerArchive = 20000, loosePacks = 50, filesPerLoosePack = 200;

// The files are saved under relative paths, so dir must stay the first member: it sets up the
// temporary working directory before the constructor body writes anything.
struct World {
    TempDir dir;
    std::vector<FileKey> memberKeys;

    World() {
        for (int a = 0; a < archives; ++a) {
            std::string pack = "archive" + std::to_string(a);
            PackageWriter writer(2, (uint32_t)a);
            for (int i = 0; i < entriesPerArchive; ++i) {
                std::string path = "/Meshes/m" + std::to_string(i) + ".msh";
                // Every 100th member carries bytes; the others are empty and share a block.
                writer.add(pack.c_str(), path.c_str(), i % 100 == 0 ? std::string(64, 'x') : std::string());
                // Only archive members are recorded, so the open benchmark never asks for a loose
                // file.
                memberKeys.push_back(writer.members.back().key);
                if (i % 1000 == 0) writer.maps.push_back(writer.members.back().key);
            }
            writer.save(pack + ".000");
        }
        for (int p = 0; p < loosePacks; ++p) {
            std::string pack = "Loose" + std::to_string(p);
            FilesDatWriter list;
            for (int i = 0; i < filesPerLoosePack; ++i) {
                std::string path = "Textures/t" + std::to_string(i) + ".dds";
                // Just the list entry is made; no texture is written to disk, as building the
                // index is the only use of these packs here.
                list.add(("/" + path).c_str(), pack + "/" + path);
            }
            list.save("Data/" + pack + "/files.dat");
        }
    }
};

// Built on the first call and then shared, so whichever benchmark runs first pays for writing the
// files, before its timed loop.
World& world() {
    static World instance;
    return instance;
}

void BM_BuildPackIndex(benchmark::State& state) {
    world();
    for (auto _ : state) {
        state.PauseTiming();
        // Resetting is left out of the timing, and each timed build starts from a reset index.
        resetPackIndex();
        state.ResumeTiming();
        buildPackIndex();
        benchmark::DoNotOptimize(packageEntries.size());
    }
    state.counters["entries"] = (double)packageEntries.size();
    state.counters["packs"] = (double)packs.size();
}

void BM_OpenByKey100k(benchmark::State& state) {
    World& w = world();
    // Indexing again here lets this benchmark run alone or in any order.
    resetPackIndex();
    buildPackIndex();
    // The fixed seed repeats the same key sequence in each run. 100000 draws from 60000 keys must
    // contain duplicates.
    std::mt19937 random(7);
    std::vector<FileKey> keys(100000);
    for (FileKey& key : keys) key = w.memberKeys[random() % w.memberKeys.size()];
    for (auto _ : state) {
        int opened = 0;
        for (FileKey key : keys) {
            // The stream closes at the end of each pass, so the time covers opening and closing
            // but no reads.
            std::unique_ptr<FileStream> stream(openDataFile(key));
            opened += stream != nullptr;
        }
        if (opened != (int)keys.size()) state.SkipWithError("a member did not open");
    }
}

}  // namespace

BENCHMARK(BM_BuildPackIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenByKey100k)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
