/*
 * Converts colours between packed 0xAARRGGBB values or bytes and floats, dividing by 255 one way
 * and rounding through toByte the other.
 */
#include "foundation/Color.h"

#include "foundation/Color32.h"

Color::Color(uint32_t argb)
    : r(float((argb >> 16) & 0xFF) / 255.0f),
      g(float((argb >> 8) & 0xFF) / 255.0f),
      b(float(argb & 0xFF) / 255.0f),
      a(float((argb >> 24) & 0xFF) / 255.0f) {}

Color::Color(const Color32& c)
    : r(float(c.r) / 255.0f), g(float(c.g) / 255.0f), b(float(c.b) / 255.0f), a(float(c.a) / 255.0f) {}

uint8_t Color::toByte(float v) {
    if (v >= 1.0f) return 255;
    if (!(v > 0.0f)) return 0;  // also NaN
    // Adding a half makes the truncation round to nearest: 0.5 gives 127.5 + 0.5 = 128.
    return uint8_t(static_cast<long double>(v) * 255.0L + 0.5L);
}

uint32_t Color::toARGB() const {
    return (uint32_t(toByte(a)) << 24) | (uint32_t(toByte(r)) << 16) | (uint32_t(toByte(g)) << 8) |
           uint32_t(toByte(b));
}
