/*
 * Paints the icon pixel by pixel: each pixel centre becomes a point in unit coordinates, and a
 * chain of shape tests gives it one of six flat colours. The first test that matches wins, so the
 * order of the tests is the layering from front to back. Nothing is blended, so edges are hard at
 * each size.
 */
#include "platform/window/WindowIcon.h"

#include <cmath>

namespace Platform {

namespace {

const uint32_t Clear = 0x00000000u;
const uint32_t Body = 0xFF1F4E8Cu;
const uint32_t Edge = 0xFF0F2A4Fu;
const uint32_t Glass = 0xFFBFD8F0u;
const uint32_t Lamp = 0xFFFFF2A8u;
const uint32_t Rail = 0xFF8A8A8Au;

// Inside a rectangle of unit coordinates with rounded corners of radius r.
bool inRoundedBox(float x, float y, float left, float top, float right, float bottom, float r) {
    if (x < left || x > right || y < top || y > bottom) return false;
    // (cx, cy) is the nearest point of the box shrunk by r. Beside a straight side it differs in
    // one axis, in a corner in both, which rounds the corner.
    const float cx = std::fmin(std::fmax(x, left + r), right - r);
    const float cy = std::fmin(std::fmax(y, top + r), bottom - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// The colour at a pixel centre given in unit coordinates (0..1 both ways).
uint32_t colourAt(float x, float y, float pixel) {
    if (y > 0.88f && y < 0.94f && x > 0.04f && x < 0.96f) return Rail;
    if ((x > 0.24f && x < 0.32f) || (x > 0.68f && x < 0.76f))
        if (y >= 0.80f && y <= 0.88f) return Edge;  // wheels
    if (!inRoundedBox(x, y, 0.14f, 0.06f, 0.86f, 0.82f, 0.14f)) return Clear;
    // The same box, one pixel narrower on each side; points between the two form the outline.
    if (!inRoundedBox(x, y, 0.14f + pixel, 0.06f + pixel, 0.86f - pixel, 0.82f - pixel, 0.14f - pixel))
        return Edge;
    if (inRoundedBox(x, y, 0.24f, 0.16f, 0.76f, 0.46f, 0.05f)) return Glass;
    const float lx = x < 0.5f ? 0.30f : 0.70f;
    if ((x - lx) * (x - lx) + (y - 0.64f) * (y - 0.64f) <= 0.06f * 0.06f) return Lamp;
    return Body;
}

}  // namespace

std::vector<uint32_t> drawWindowIcon(int size) {
    if (size < 8) size = 8;
    std::vector<uint32_t> pixels(size_t(size) * size_t(size));
    const float pixel = 1.0f / float(size);
    for (int row = 0; row < size; ++row)
        for (int column = 0; column < size; ++column)
            pixels[size_t(row) * size_t(size) + size_t(column)] =
                colourAt((float(column) + 0.5f) * pixel, (float(row) + 0.5f) * pixel, pixel);
    return pixels;
}

}  // namespace Platform
