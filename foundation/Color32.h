#pragma once
// Colour as four bytes; packs to 0xAARRGGBB. Fields are stored r, g, b, a.
#include <cstdint>

class Color;

class Color32 {
public:
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    Color32() = default;
    Color32(uint32_t argb);
    // alphaScale in [0, 1] scales alpha (truncated); any other value leaves it.
    Color32(uint32_t argb, float alphaScale);
    Color32(const Color& color);
    Color32(const Color32& other) = default;
    Color32& operator=(const Color32& other) = default;

    uint32_t toARGB() const;

    bool operator==(const Color32& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color32& o) const { return !(*this == o); }
};
