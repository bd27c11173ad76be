/*
 * Decodes a binary PNM picture into one RGBA8 level without a library. decodePNM reads three
 * numbers from the header, checks them against the size bounds and the bytes that remain, then
 * scales each sample to 0..255, repeating grey in R, G and B. The checks come before the buffer is
 * allocated, so the sample loop can read without testing for the end of the input.
 */
#include "platform/image/PnmImage.h"

#include <cctype>

#include "platform/image/ImageLimits.h"

namespace Platform {

bool isPNM(const uint8_t* data, size_t size) { return size >= 2 && data[0] == 'P' && (data[1] == '5' || data[1] == '6'); }

bool decodePNM(const uint8_t* data, size_t size, Image& out) {
    out.levels.clear();
    if (!isPNM(data, size)) return false;
    // Width, height and the largest sample value, each after blanks and
    // comments; one blank then ends the header.
    size_t pos = 2;
    uint64_t values[3];
    for (uint64_t& value : values) {
        // Blanks and comments may alternate, so this repeats until neither is next.
        for (;;) {
            while (pos < size && std::isspace(data[pos])) ++pos;
            if (pos < size && data[pos] == '#') {
                while (pos < size && data[pos] != '\n' && data[pos] != '\r') ++pos;
                continue;
            }
            break;
        }
        if (pos >= size || !std::isdigit(data[pos])) return false;
        // Reading stops once the value exceeds 32 bits, so a long run of digits cannot wrap the
        // 64-bit value.
        value = 0;
        while (pos < size && std::isdigit(data[pos]) && value <= 0xFFFFFFFF) value = value * 10 + (data[pos++] - '0');
        if (value > 0xFFFFFFFF) return false;
    }
    if (pos >= size || !std::isspace(data[pos])) return false;
    // Only one blank is skipped: a following byte that looks like a blank is already a sample.
    ++pos;
    const uint64_t width = values[0], height = values[1], maxValue = values[2];
    if (!imageSizeAllowed(width, height) || maxValue == 0 || maxValue > 65535) return false;
    const unsigned channels = data[1] == '6' ? 3 : 1, sampleBytes = maxValue > 255 ? 2 : 1;
    const uint64_t pixels = width * height;
    // A 3x2 P6 picture with maxValue 255 needs 6 * 3 * 1 = 18 bytes; extra bytes at the end are
    // accepted.
    if (pixels * channels * sampleBytes > size - pos) return false;

    ImageLevel level;
    level.width = uint32_t(width);
    level.height = uint32_t(height);
    level.data.resize(size_t(pixels) * 4);
    const uint8_t* in = data + pos;
    for (size_t p = 0; p < pixels; ++p) {
        uint8_t rgb[3];
        for (unsigned c = 0; c < channels; ++c) {
            uint32_t sample = sampleBytes == 2 ? uint32_t(in[0]) << 8 | in[1] : in[0];
            in += sampleBytes;
            // Keeps the scaled result within 255.
            if (sample > maxValue) sample = uint32_t(maxValue);
            // Rounds to nearest: with maxValue 15, sample 7 gives (1785 + 7) / 15 = 119.
            rgb[c] = uint8_t((sample * 255 + maxValue / 2) / maxValue);
        }
        uint8_t* o = &level.data[p * 4];
        o[0] = rgb[0];
        o[1] = channels == 3 ? rgb[1] : rgb[0];
        o[2] = channels == 3 ? rgb[2] : rgb[0];
        o[3] = 255;
    }
    out.format = PixelFormat::RGBA8;
    out.levels.push_back(std::move(level));
    return true;
}

}  // namespace Platform
