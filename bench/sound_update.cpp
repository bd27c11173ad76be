// World updates with 1000 registered sounds: half looping, half played once,
// alternately in and out of hearing range. One iteration is one frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "fixtures/TempDir.h"
#include "fixtures/WavWriter.h"
#include "scene/Sound3D.h"
#include "scene/SoundManager.h"
#include "scene/World.h"

namespace {

void worldUpdateWithSounds(benchmark::State& state) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    TempDir dir;
    dir.writeFile("Data/Bench/engine.wav", WavWriter::tone(3.0f));
    Scene::World world(nullptr, nullptr);
    for (int i = 0; i < 1000; ++i) {
        Sound::Sound3D* sound = world.sound->createSound3D("Bench", "engine.wav");
        sound->range = 100.0f;
        const float distance = (i / 2) % 2 ? 1000.0f : 50.0f;
        sound->position = Vector3D(distance, 0.0f, (float)(i % 7));
        sound->play(i % 2 == 0);
    }
    world.update(0.02f); // the first frame hands the sources out
    for (auto _ : state) world.update(0.02f);
    state.counters["sources"] = (double)world.sound->sources.size();
}
BENCHMARK(worldUpdateWithSounds)->Iterations(100)->Repetitions(10)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
