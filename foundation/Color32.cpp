/*
 * Packs and unpacks byte colours as 0xAARRGGBB and takes float colours through Color::toByte,
 * which clamps and rounds them.
 */
#include "foundation/Color32.h"

#include "foundation/Color.h"

Color32::Color32(uint32_t argb)
    : r(uint8_t(argb >> 16)), g(uint8_t(argb >> 8)), b(uint8_t(argb)), a(uint8_t(argb >> 24)) {}

Color32::Color32(uint32_t argb, float alphaScale) : Color32(argb) {
    // Alpha 255 scaled by 0.5 is 127.5, stored as 127; NaN fails both comparisons.
    if (alphaScale >= 0.0f && alphaScale <= 1.0f) a = uint8_t(alphaScale * float(a));
}

Color32::Color32(const Color& c)
    : r(Color::toByte(c.r)), g(Color::toByte(c.g)), b(Color::toByte(c.b)), a(Color::toByte(c.a)) {}

uint32_t Color32::toARGB() const {
    return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}
