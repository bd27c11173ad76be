/*
 * Collects textured quads as triangles in memory and sends them to the device in one draw per run
 * of equal textures. begin saves the device's transforms and some render states and sets up pixel
 * coordinates, draw appends corners already transformed on the CPU, and end sends what is left and
 * puts the saved state back. Quads reach the device when the texture or transform changes, or on
 * flush or end. The device must outlive the sprite.
 */
#include "platform/gpu/Sprite.h"
#include <cstring>

namespace gpu {

static const float identity16[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Saved and restored by index into savedStates, which has room for 8. A render state that begin
// changes must be listed here, or end will not restore it.
static const RenderState savedStateList[] = {RenderState::AlphaBlendEnable, RenderState::SrcBlend,
                                             RenderState::DestBlend,        RenderState::CullMode,
                                             RenderState::AlphaTestEnable,  RenderState::AlphaFunc,
                                             RenderState::AlphaRef};

Sprite::Sprite(Device* device_) : device(device_) {
    std::memcpy(transform, identity16, sizeof(transform));
}

Sprite::~Sprite() {
    // Destroying an open sprite still draws its pending quads and restores the device.
    if (began) end();
}

void Sprite::setTransform(const float matrix[16]) {
    flush();
    std::memcpy(transform, matrix, sizeof(transform));
}

void Sprite::begin(uint32_t flags_) {
    // A nested begin is ignored; saving again would overwrite the caller's state with the sprite's
    // own.
    if (began) return;
    began = true;
    flags = flags_;
    device->getTransform(TransformType::World, savedWorld);
    device->getTransform(TransformType::View, savedView);
    device->getTransform(TransformType::Projection, savedProjection);
    for (size_t i = 0; i < sizeof(savedStateList) / sizeof(savedStateList[0]); i++)
        savedStates[i] = device->getRenderState(savedStateList[i]);
    if (!(flags & ObjectSpace)) {
        // Maps x from 0..w to -1..1 and y from 0..h to 1..-1. On an 800 pixel wide target, x = 400
        // gives 400 * 2 / 800 - 1 = 0, the middle. A zero size counts as 1 to avoid dividing by
        // zero.
        float w = float(device->targetWidth() ? device->targetWidth() : 1);
        float h = float(device->targetHeight() ? device->targetHeight() : 1);
        const float pixels[16] = {2.0f / w, 0, 0, 0, 0, -2.0f / h, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
        device->setTransform(TransformType::World, identity16);
        device->setTransform(TransformType::View, identity16);
        device->setTransform(TransformType::Projection, pixels);
    }
    // A mirroring transform reverses the winding of the quads, so culling would drop them.
    device->setRenderState(RenderState::CullMode, CullNone);
    if (flags & AlphaBlend) {
        device->setRenderState(RenderState::AlphaBlendEnable, 1);
        device->setRenderState(RenderState::SrcBlend, BlendSrcAlpha);
        device->setRenderState(RenderState::DestBlend, BlendInvSrcAlpha);
        // A blended batch keeps every pixel that is not fully transparent,
        // whatever alpha reference the 3D pass left behind.
        device->setRenderState(RenderState::AlphaTestEnable, 1);
        device->setRenderState(RenderState::AlphaFunc, CmpGreater);
        device->setRenderState(RenderState::AlphaRef, 0);
    }
}

void Sprite::draw(Texture* texture, const Rect* source, const float center[3], const float position[3],
                  uint32_t colour) {
    if (!began || !texture) return;
    if (texture != batchTexture) {
        // The pending quads belong to the old texture, so they must go out before batchTexture
        // changes. The pointer is used again at flush, so the texture must stay alive until then.
        flush();
        batchTexture = texture;
    }
    float tw = float(texture->width()), th = float(texture->height());
    Rect r = source ? *source : Rect{0, 0, int32_t(texture->width()), int32_t(texture->height())};
    float cx = center ? center[0] : 0.0f, cy = center ? center[1] : 0.0f, cz = center ? center[2] : 0.0f;
    float px = position ? position[0] : 0.0f, py = position ? position[1] : 0.0f, pz = position ? position[2] : 0.0f;
    float x0 = px - cx, y0 = py - cy, z = pz - cz;
    float x1 = x0 + float(r.right - r.left), y1 = y0 + float(r.bottom - r.top);
    // A source rectangle from 64 to 128 on a 256 pixel wide texture gives u from 0.25 to 0.5 and a
    // quad 64 units wide.
    float u0 = r.left / tw, v0 = r.top / th, u1 = r.right / tw, v1 = r.bottom / th;
    Vertex corners[4] = {{x0, y0, z, colour, u0, v0}, {x1, y0, z, colour, u1, v0},
                         {x1, y1, z, colour, u1, v1}, {x0, y1, z, colour, u0, v1}};
    for (Vertex& c : corners) {
        float x = c.x, y = c.y, zz = c.z;
        c.x = x * transform[0] + y * transform[4] + zz * transform[8] + transform[12];
        c.y = x * transform[1] + y * transform[5] + zz * transform[9] + transform[13];
        c.z = x * transform[2] + y * transform[6] + zz * transform[10] + transform[14];
    }
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order) vertices.push_back(corners[i]);
}

void Sprite::flush() {
    if (vertices.empty()) return;
    device->setTexture(0, batchTexture);
    device->setFVF(FvfXYZ | FvfDiffuse | FvfTex1);
    device->drawPrimitiveUP(PrimitiveType::TriangleList, uint32_t(vertices.size() / 3), vertices.data(),
                            sizeof(Vertex));
    vertices.clear();
}

void Sprite::end() {
    if (!began) return;
    // Must come before the restore below, since the pending quads rely on the batch's projection
    // and blending.
    flush();
    batchTexture = nullptr;
    if (!(flags & ObjectSpace)) {
        device->setTransform(TransformType::World, savedWorld);
        device->setTransform(TransformType::View, savedView);
        device->setTransform(TransformType::Projection, savedProjection);
    }
    for (size_t i = 0; i < sizeof(savedStateList) / sizeof(savedStateList[0]); i++)
        device->setRenderState(savedStateList[i], savedStates[i]);
    began = false;
}

}  // namespace gpu
