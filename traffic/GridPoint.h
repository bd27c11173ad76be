#pragma once
// Schematic grid points: two signed 16-bit coordinates packed into 32 bits,
// x in the low half. 4095 in both halves marks an unset label point.
#include <cstdint>

namespace TrafficControl {

inline int32_t makePoint(int16_t x, int16_t y) { return (int32_t)(((uint32_t)(uint16_t)y << 16) | (uint16_t)x); }
inline int16_t pointX(int32_t point) { return (int16_t)(uint16_t)((uint32_t)point & 0xFFFFu); }
inline int16_t pointY(int32_t point) { return (int16_t)(uint16_t)((uint32_t)point >> 16); }

// The point moved by a grid delta; each coordinate wraps as a 16-bit number.
inline int32_t offsetPoint(int32_t point, int16_t dx, int16_t dy) {
    return makePoint((int16_t)(uint16_t)(pointX(point) + dx), (int16_t)(uint16_t)(pointY(point) + dy));
}

const int32_t unsetPoint = (int32_t)((4095u << 16) | 4095u);

} // namespace TrafficControl
