#pragma once
// The state both backends keep the same way: render and sampler states with the
// Direct3D defaults, transforms, bound streams, textures and the scissor rectangle.
#include <cstring>
#include "platform/gpu/Device.h"

namespace gpu {

class DeviceState : public Device {
public:
    static constexpr unsigned MaxStreams = 4;
    static constexpr unsigned MaxStages = 8;

    DeviceState();

    uint32_t getRenderState(RenderState state) const override;
    void getTransform(TransformType type, float matrix[16]) const override;
    const DeviceCaps& caps() const override { return deviceCaps; }
    const PresentParameters& presentParameters() const override { return parameters; }

    struct Stream {
        VertexBuffer* buffer = nullptr;
        uint32_t offset = 0;
        uint32_t stride = 0;
        uint32_t frequency = 1;
    };

    // Current values (read by the backends).
    uint32_t renderStates[uint32_t(RenderState::Count)];
    uint32_t samplerStates[MaxStages][uint32_t(SamplerState::Count)];
    float world[16], viewMatrix[16], projectionMatrix[16];
    Rect scissor{0, 0, 0, 0};
    Texture* textures[MaxStages] = {};
    Stream streams[MaxStreams];
    IndexBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
    uint32_t fvfCode = 0;
    DeviceCaps deviceCaps;
    PresentParameters parameters;

protected:
    void storeRenderState(RenderState state, uint32_t value);
    void storeTransform(TransformType type, const float matrix[16]);
};

}  // namespace gpu
