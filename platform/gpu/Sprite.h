#pragma once
// A batch of screen-space textured quads, drawn through any Device. Between
// begin and end the device's world, view and projection transforms map client
// pixels (x right, y down) to the screen, so other 2D draws may be issued in
// pixel coordinates too; end restores what begin changed.
#include <cstdint>
#include <vector>
#include "platform/gpu/Device.h"

namespace gpu {

class Sprite : public Resource {
public:
    enum : uint32_t { AlphaBlend = 0x10, ObjectSpace = 0x4, DoNotSaveState = 0x1 };

    explicit Sprite(Device* device);
    ~Sprite() override;

    void begin(uint32_t flags);
    // Draws a texture rectangle (whole texture when source is null) with its
    // top-left at position, tinted by colour (0xAARRGGBB). center is the point
    // of the rectangle placed at position (null = its top-left).
    void draw(Texture* texture, const Rect* source, const float center[3], const float position[3],
              uint32_t colour);
    // Transform applied to the quads' corners (row-vector matrix).
    void setTransform(const float matrix[16]);
    void flush();
    void end();
    bool active() const { return began; }

private:
    struct Vertex {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    Device* device;
    bool began = false;
    uint32_t flags = 0;
    Texture* batchTexture = nullptr;
    std::vector<Vertex> vertices;
    float transform[16];
    float savedWorld[16], savedView[16], savedProjection[16];
    uint32_t savedStates[8];
};

}  // namespace gpu
