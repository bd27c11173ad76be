#pragma once
// The program's window icon, drawn in code: the front of a metro car on its
// rails.
#include <cstdint>
#include <vector>

namespace Platform {

// size x size pixels, rows from the top, each 0xAARRGGBB; corners outside
// the car body are transparent. Sizes below 8 are drawn at 8.
std::vector<uint32_t> drawWindowIcon(int size);

}  // namespace Platform
