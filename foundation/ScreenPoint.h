#pragma once
// A pixel position as two 16-bit integers (x right, y down).
#include <cstdint>

struct ScreenPoint {
    int16_t x = 0;
    int16_t y = 0;

    ScreenPoint() = default;
    ScreenPoint(int16_t x_, int16_t y_) : x(x_), y(y_) {}

    bool operator==(const ScreenPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const ScreenPoint& o) const { return !(*this == o); }
};
