/*
 * Works out the memory layout of texture levels for both backends and creates sprite batches.
 */
#include "platform/gpu/Device.h"
#include "platform/gpu/Sprite.h"

namespace gpu {

static bool isBlockFormat(Format f) { return f == Format::DXT1 || f == Format::DXT3 || f == Format::DXT5; }

uint32_t Texture::levelPitch(uint32_t level) const {
    uint32_t lw = levelWidth(level);
    // Partial blocks count as whole ones: a DXT1 level 10 pixels wide has (10 + 3) / 4 = 3 blocks,
    // 24 bytes.
    if (isBlockFormat(fmt)) return ((lw + 3) / 4) * (fmt == Format::DXT1 ? 8 : 16);
    return lw * 4;
}

uint32_t Texture::levelBytes(uint32_t level) const {
    uint32_t lh = levelHeight(level);
    if (isBlockFormat(fmt)) return levelPitch(level) * ((lh + 3) / 4);
    return levelPitch(level) * lh;
}

Sprite* Device::createSprite() { return new Sprite(this); }

}  // namespace gpu
