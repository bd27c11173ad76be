// Writes the sample data (tools/sample/) under an output folder; with
// --large also a long line with many automatic trains for benchmarks.
//
//   make_sample_data <output folder> [--large <kilometres> <trains>]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/sample/SampleData.h"

int main(int argc, char** argv) {
    // The maps are built in a scene world, whose sound goes nowhere here: no
    // sound device is opened.
    setenv("ALSOFT_DRIVERS", "null", 1);
    sample::LargeLine large;
    const bool withLarge = argc == 5 && std::strcmp(argv[2], "--large") == 0;
    if (withLarge) {
        char* end = nullptr;
        large.kilometres = std::strtof(argv[3], &end);
        const bool kmOk = end && *end == 0 && large.kilometres > 0 && large.kilometres <= 200;
        large.trains = int(std::strtol(argv[4], &end, 10));
        if (!kmOk || !end || *end != 0 || large.trains < 1 || large.trains > 1000) {
            std::fprintf(stderr, "--large takes kilometres (up to 200) and a number of trains (1 to 1000)\n");
            return 2;
        }
    }
    if (argc != 2 && !withLarge) {
        std::fprintf(stderr, "Usage: %s <output folder> [--large <kilometres> <trains>]\n", argv[0]);
        return 2;
    }
    const int result = sample::makeSampleData(argv[1], withLarge ? &large : nullptr);
    if (result == 0) std::printf("Sample pack written to %s/Data/Sample\n", argv[1]);
    return result;
}
