// String path building and readLine over memory and file streams.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "fixtures/TempDir.h"
#include "foundation/DataStream.h"
#include "foundation/FileStream.h"
#include "foundation/String.h"

namespace {

const int streamBytes = 4 << 20;

// 4 MB of lines of the given length (terminator included), mode 3 terminators.
std::string lines(int lineLength) {
    std::string one(lineLength - 1, 'a');
    one += '\0';
    std::string all;
    all.reserve(streamBytes);
    while ((int)all.size() + lineLength <= streamBytes) all += one;
    return all;
}

void pathWithString(benchmark::State& state) {
    String folder("/home/user/Orvane/");
    String pack("MetroLine2");
    String file("Meshes/Vehicles/car_front.msh");
    for (auto _ : state) {
        String path = folder + "Data/" + pack + "/" + file;
        benchmark::DoNotOptimize(path.data);
    }
}
BENCHMARK(pathWithString);

void pathWithStdString(benchmark::State& state) {
    std::string folder("/home/user/Orvane/");
    std::string pack("MetroLine2");
    std::string file("Meshes/Vehicles/car_front.msh");
    for (auto _ : state) {
        std::string path = folder + "Data/" + pack + "/" + file;
        benchmark::DoNotOptimize(path.data());
    }
}
BENCHMARK(pathWithStdString);

// readLine(3) over a 4 MB memory stream; throughput should not depend on the line length.
void readLineMemory(benchmark::State& state) {
    std::string bytes = lines((int)state.range(0));
    for (auto _ : state) {
        DataStream stream((uint8_t*)bytes.data(), (int)bytes.size(), false);
        while (!stream.eof()) benchmark::DoNotOptimize(stream.readLine(3, false).length);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)bytes.size());
}
BENCHMARK(readLineMemory)->Arg(16)->Arg(256)->Arg(4096)->Arg(64 << 10)->Unit(benchmark::kMillisecond);

// The same over a file.
void readLineFile(benchmark::State& state) {
    TempDir dir;
    std::string bytes = lines((int)state.range(0));
    dir.writeFile("lines.bin", bytes);
    for (auto _ : state) {
        FileStream stream("lines.bin", 1);
        while (!stream.eof()) benchmark::DoNotOptimize(stream.readLine(3, false).length);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)bytes.size());
}
BENCHMARK(readLineFile)->Arg(16)->Arg(64 << 10)->Unit(benchmark::kMillisecond);

// One line of the given length: readLine against appending to a String byte by
// byte (one reallocation per byte), whose cost grows with the square of the length.
void readOneLine(benchmark::State& state) {
    std::string bytes = lines((int)state.range(0)).substr(0, state.range(0));
    for (auto _ : state) {
        DataStream stream((uint8_t*)bytes.data(), (int)bytes.size(), false);
        benchmark::DoNotOptimize(stream.readLine(3, false).length);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)bytes.size());
}
BENCHMARK(readOneLine)->RangeMultiplier(4)->Range(1 << 10, 64 << 10);

void appendOneLineByteByByte(benchmark::State& state) {
    std::string bytes = lines((int)state.range(0)).substr(0, state.range(0));
    for (auto _ : state) {
        String text;
        for (size_t i = 0; i + 1 < bytes.size(); ++i) text += bytes[i];
        benchmark::DoNotOptimize(text.length);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)bytes.size());
}
BENCHMARK(appendOneLineByteByByte)->RangeMultiplier(4)->Range(1 << 10, 64 << 10);

} // namespace

BENCHMARK_MAIN();
