#pragma once
// Text written into a picture the sample makes, in a font of the system.
#include <cstdint>
#include <string>

#include "fixtures/ImageWriter.h"

namespace Platform {
class Font;
}

namespace sample {

// Writes the text with its first line's top-left corner at (left, top),
// clipped to the picture: `ink` (0xAARRGGBB, its alpha unused) over what is
// there by the glyphs' coverage. Nothing without a font.
void writeText(ImageWriter::Pixels& p, const Platform::Font* font, const std::string& text, int left, int top,
               uint32_t ink);

}  // namespace sample
