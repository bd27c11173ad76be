// Moving positions along a large network with switches.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "fixtures/TrackNetwork.h"
#include "track/TrackPosition.h"

namespace {

// 10k pieces (a ring with a passing loop every 10 pieces), switches set
// alternately, and 10k positions spread over it facing both ways.
struct MoveFixture {
    std::unique_ptr<TrackNetwork> net = TrackNetwork::ringWithSwitches(10000, 10);
    std::vector<TrackPosition> positions;

    MoveFixture() {
        auto switches = net->switches();
        for (size_t i = 0; i < switches.size(); ++i) switches[i]->selected = uint8_t(i % 2);
        positions.reserve(10000);
        for (int i = 0; i < 10000; ++i) {
            Scene::Track* t = net->tracks[size_t(i * 7919) % net->tracks.size()].get();
            positions.push_back(TrackPosition::fromParameter(t, float(i % 100) / 100.0f, i % 2 ? 1 : -1));
        }
    }
};

void BM_MoveOneMetre(benchmark::State& state) {
    MoveFixture f;
    size_t lost = 0;
    for (auto _ : state) {
        for (TrackPosition& p : f.positions)
            if (!p.move(1.0f)) ++lost;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(f.positions.size()));
    state.counters["pieces"] = double(f.net->tracks.size());
    state.counters["switches"] = double(f.net->switches().size());
    state.counters["lost"] = double(lost);
    state.counters["ns_per_move"] = benchmark::Counter(
        double(state.iterations()) * double(f.positions.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MoveOneMetre)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
