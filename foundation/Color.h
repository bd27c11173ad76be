#pragma once
// Colour as four floats, nominally 0..1; out-of-range values are kept and
// clamped only when converted to bytes.
#include <cstdint>

class Color32;

class Color {
public:
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    Color() = default;
    Color(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    Color(uint32_t argb);
    Color(const Color32& color);
    Color(const Color& other) = default;
    Color& operator=(const Color& other) = default;

    uint32_t toARGB() const;

    // >= 1 gives 255, <= 0 gives 0, else trunc(v * 255 + 0.5).
    static uint8_t toByte(float v);
};
