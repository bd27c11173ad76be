// The main loop's own cost per frame on the recording device: message check,
// mouse movement, clock, update, queue, 3D pass, 2D pass and present, with the
// clock stepped 20 ms per frame so the loop never sleeps.
#include <benchmark/benchmark.h>
#include <memory>
#include "foundation/Clock.h"
#include "platform/gpu/RecordingDevice.h"
#include "platform/sys/Clock.h"
#include "render/DXRenderEngine.h"
#include "render/RenderWindowChild.h"

namespace {

struct CountingChild : Render::RenderWindowChild {
    long frames = 0;
    void update(float) override { frames++; }
};

void runFrames(benchmark::State& state, bool keepCalls) {
    sys::setTestTime(1000);
    RenderSettings settings;
    settings.fullscreen = 0;
    auto* device = new gpu::RecordingDevice(1000, 950);
    CountingChild child;
    std::unique_ptr<Render::DXRenderEngine> engine(Render::DXRenderEngine::createHeadless(&settings, device, &child));
    device->recording = keepCalls;
    engine->lastFrameTime = getTime();
    int code = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10000; i++) {
            sys::advanceTestTime(20);
            engine->loopPass(&code);
            if (keepCalls) device->clearCalls();
        }
    }
    // Seconds per frame (shown with an SI prefix: "5u" is 5 microseconds).
    state.counters["per_frame"] =
        benchmark::Counter(double(state.iterations()) * 10000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (child.frames != long(state.iterations()) * 10000) state.SkipWithError("a pass did not draw a frame");
    engine.reset();
    sys::clearTestTime();
}

void BM_FrameLoop10k(benchmark::State& state) { runFrames(state, false); }
void BM_FrameLoop10kRecorded(benchmark::State& state) { runFrames(state, true); }

}  // namespace

BENCHMARK(BM_FrameLoop10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameLoop10kRecorded)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
