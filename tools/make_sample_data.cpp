// Writes the sample data (tools/sample/) under an output folder.
//
//   make_sample_data <output folder>
#include <cstdio>

#include "tools/sample/SampleData.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const int result = sample::makeSampleData(argv[1]);
    if (result == 0) std::printf("Sample pack written to %s/Data/Sample\n", argv[1]);
    return result;
}
