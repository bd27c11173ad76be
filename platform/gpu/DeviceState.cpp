/*
 * Sets up and stores the render states, sampler states and transforms that a backend reads when it
 * draws. The constructor gives every entry a defined value, so a draw works before the caller has
 * set anything. The store methods only write memory; sending values to the graphics API is left to
 * the derived device.
 */
#include "platform/gpu/DeviceState.h"

namespace gpu {

static const float identityMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

DeviceState::DeviceState() {
    // States not listed below start at 0, so a newly added RenderState needs a line here if its
    // default differs.
    std::memset(renderStates, 0, sizeof(renderStates));
    renderStates[uint32_t(RenderState::ZEnable)] = 1;
    renderStates[uint32_t(RenderState::FillMode)] = FillSolid;
    renderStates[uint32_t(RenderState::ShadeMode)] = ShadeGouraud;
    renderStates[uint32_t(RenderState::ZWriteEnable)] = 1;
    renderStates[uint32_t(RenderState::AlphaTestEnable)] = 0;
    renderStates[uint32_t(RenderState::SrcBlend)] = BlendOne;
    renderStates[uint32_t(RenderState::DestBlend)] = BlendZero;
    renderStates[uint32_t(RenderState::CullMode)] = CullCCW;
    renderStates[uint32_t(RenderState::ZFunc)] = CmpLessEqual;
    renderStates[uint32_t(RenderState::AlphaRef)] = 0;
    renderStates[uint32_t(RenderState::AlphaFunc)] = CmpAlways;
    renderStates[uint32_t(RenderState::AlphaBlendEnable)] = 0;
    renderStates[uint32_t(RenderState::Lighting)] = 1;
    renderStates[uint32_t(RenderState::ScissorTestEnable)] = 0;
    renderStates[uint32_t(RenderState::BlendFactor)] = 0xFFFFFFFFu;
    // Each stage gets the same start values: wrapping, point filtering and no mipmaps, so lower
    // levels stay unused until MipFilter is set.
    for (auto& stage : samplerStates) {
        std::memset(stage, 0, sizeof(stage));
        stage[uint32_t(SamplerState::AddressU)] = AddressWrap;
        stage[uint32_t(SamplerState::AddressV)] = AddressWrap;
        stage[uint32_t(SamplerState::MagFilter)] = FilterPoint;
        stage[uint32_t(SamplerState::MinFilter)] = FilterPoint;
        stage[uint32_t(SamplerState::MipFilter)] = FilterNone;
        stage[uint32_t(SamplerState::MaxAnisotropy)] = 1;
    }
    std::memcpy(world, identityMatrix, sizeof(world));
    std::memcpy(viewMatrix, identityMatrix, sizeof(viewMatrix));
    std::memcpy(projectionMatrix, identityMatrix, sizeof(projectionMatrix));
}

uint32_t DeviceState::getRenderState(RenderState state) const {
    uint32_t i = uint32_t(state);
    // The enum value is the array index, so a value at or past Count reads as 0 here and is
    // dropped by storeRenderState().
    return i < uint32_t(RenderState::Count) ? renderStates[i] : 0;
}

void DeviceState::storeRenderState(RenderState state, uint32_t value) {
    uint32_t i = uint32_t(state);
    if (i < uint32_t(RenderState::Count)) renderStates[i] = value;
}

void DeviceState::getTransform(TransformType type, float matrix[16]) const {
    // A type other than these three reads as identity, so the caller's 16 floats are filled in
    // every case.
    const float* source = type == TransformType::World ? world
                        : type == TransformType::View ? viewMatrix
                        : type == TransformType::Projection ? projectionMatrix : identityMatrix;
    std::memcpy(matrix, source, sizeof(float) * 16);
}

void DeviceState::storeTransform(TransformType type, const float matrix[16]) {
    float* target = type == TransformType::World ? world
                  : type == TransformType::View ? viewMatrix
                  : type == TransformType::Projection ? projectionMatrix : nullptr;
    // Unknown types are ignored, which matches getTransform() still answering identity for them.
    if (target) std::memcpy(target, matrix, sizeof(float) * 16);
}

}  // namespace gpu
