/*
 * Turns image files into device textures, one for a plain image and up to two for a container.
 * load reads the file and passes the bytes to loadFromMemory, which drops the old images, looks
 * for a container header and sends each image through createFromMemory to be decoded and uploaded.
 * A failed read becomes an empty buffer and so ends in the same error message as bad bytes. A
 * DXTexture releases its own images, while a direct caller of createFromMemory must release the
 * result.
 */
#include "render/DXTexture.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "foundation/DataFiles.h"
#include "foundation/FileKeyName.h"
#include "foundation/ReportOnce.h"
#include "platform/image/Image.h"
#include "render/DXRenderEngine.h"

namespace Render {

DXTexture::DXTexture(gpu::Effect* effect_, gpu::Device* device_) : effect(effect_), device(device_) {}

DXTexture::~DXTexture() {
    if (image) image->release();
    if (secondImage) secondImage->release();
}

static gpu::Format deviceFormat(Platform::PixelFormat format) {
    switch (format) {
    case Platform::PixelFormat::DXT1: return gpu::Format::DXT1;
    case Platform::PixelFormat::DXT3: return gpu::Format::DXT3;
    case Platform::PixelFormat::DXT5: return gpu::Format::DXT5;
    // Pixels in any format but the three compressed ones are uploaded as four 8-bit channels.
    default: return gpu::Format::A8B8G8R8;
    }
}

gpu::Texture* DXTexture::createFromMemory(gpu::Device* device, const uint8_t* data, size_t size) {
    if (!device) return nullptr;
    Platform::Image decoded;
    if (!Platform::loadTextureImage(data, size, device->caps().compressedTextures, COLOUR_KEY, decoded)) return nullptr;
    gpu::Texture* texture = device->createTexture(decoded.width(), decoded.height(), uint32_t(decoded.levels.size()), 0,
                                                  deviceFormat(decoded.format), gpu::Pool::Managed);
    if (!texture) return nullptr;
    for (size_t level = 0; level < decoded.levels.size(); ++level) {
        const std::vector<uint8_t>& pixels = decoded.levels[level].data;
        if (!texture->upload(uint32_t(level), pixels.data(), pixels.size())) {
            // One failed level gives up the whole texture, so no caller gets an incomplete mip
            // chain.
            texture->release();
            return nullptr;
        }
    }
    return texture;
}

void DXTexture::loadFromMemory(const uint8_t* data, size_t size, const String& source) {
    if (image) image->release();
    if (secondImage) secondImage->release();
    // Cleared right after the release, so a load that fails leaves an empty texture and no
    // dangling pointers.
    image = secondImage = nullptr;
    hasSecondImage = false;
    width = height = 0;
    if (size >= 12 && (uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                       uint32_t(data[3]) << 24) == CONTAINER_MAGIC) {
        // Held in 64 bits so that the sum below cannot wrap: sizes 0xFFFFFFF0 and 0x10 plus 12
        // would come to just 12 in 32 bits and pass the check.
        uint64_t size1 = uint32_t(data[4]) | uint32_t(data[5]) << 8 | uint32_t(data[6]) << 16 | uint32_t(data[7]) << 24;
        uint64_t size2 = uint32_t(data[8]) | uint32_t(data[9]) << 8 | uint32_t(data[10]) << 16 | uint32_t(data[11]) << 24;
        // Sizes that run past the file make the whole file unreadable.
        if (12 + size1 + size2 <= size) {
            image = createFromMemory(device, data + 12, size_t(size1));
            secondImage = createFromMemory(device, data + 12 + size1, size_t(size2));
            // Marks the file as a container even if the second image did not decode, so test
            // secondImage itself before using it.
            hasSecondImage = true;
        }
    } else if (size >= 4 && data[0] == 0x43 && data[1] == 0x71 && data[2] == 0xE8 && data[3] == 0x07) {
        // The container's magic without a whole header: unreadable.
    } else {
        image = createFromMemory(device, data, size);
    }
    // The first image alone gives the size and decides whether the load counts as failed.
    if (image) {
        width = uint16_t(image->width());
        height = uint16_t(image->height());
    } else {
        if (source.empty()) std::printf("Texture load error\n");
        else reportOnce("Texture load error %s", source.c_str());
    }
}

void DXTexture::load(FileKey fileKey) {
    std::unique_ptr<FileStream> stream(openDataFile(fileKey));
    if (!stream) {
        reportOnce("Texture not found %s", fileKeyName(fileKey).c_str());
        // Returns before loadFromMemory, so images loaded earlier stay when the file is missing.
        return;
    }
    std::vector<uint8_t> buffer;
    try {
        int size = stream->size();
        buffer.resize(size > 0 ? size_t(size) : 0);
        unsigned got = buffer.empty() ? 0 : stream->read(buffer.data(), 1, unsigned(buffer.size()));
        // A short read keeps just the bytes that arrived.
        buffer.resize(got);
    } catch (const StreamError&) {
        buffer.clear();
    }
    loadFromMemory(buffer.data(), buffer.size(), fileKeyName(fileKey));
}

// The new texture has no image until one of its load methods is called.
Texture* DXRenderEngine::createTexture() { return new DXTexture(effect, device); }

}  // namespace Render
