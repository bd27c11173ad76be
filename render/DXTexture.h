#pragma once
// A texture on the device: the image of a texture file, or the colour image
// and the second image (normal map) of a two-image container.
//
// File: any format Platform::decodeImage reads, or the container
//   uint32 magic 0x07E87143, uint32 size1, uint32 size2, first image (size1
//   bytes), second image (size2 bytes), little-endian.
// Each image gets a full mip chain; opaque magenta becomes transparent black.
#include <cstddef>
#include "platform/gpu/Device.h"
#include "platform/gpu/Effect.h"
#include "render/Texture.h"

namespace Render {

class DXTexture : public Texture {
public:
    static constexpr uint32_t CONTAINER_MAGIC = 0x07E87143;
    static constexpr uint32_t COLOUR_KEY = 0xFFFF00FF;

    gpu::Effect* effect;
    gpu::Device* device;
    gpu::Texture* image = nullptr;        // null when not loaded
    gpu::Texture* secondImage = nullptr;  // null unless the file was a container

    DXTexture(gpu::Effect* effect, gpu::Device* device);
    ~DXTexture() override;

    // Reads the data file; prints "Texture not found" or "Texture load error".
    // Does not store the key (the base load does that).
    void load(FileKey key) override;
    // The same from file bytes already in memory (steps 3 to 5 of load);
    // source names the file in the message.
    void loadFromMemory(const uint8_t* data, size_t size, const String& source = String());

    // A device texture with a full mip chain from an image file in memory;
    // null when the bytes are no readable image.
    static gpu::Texture* createFromMemory(gpu::Device* device, const uint8_t* data, size_t size);
};

}  // namespace Render
