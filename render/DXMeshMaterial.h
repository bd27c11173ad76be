#pragma once
// A mesh material drawn through the effect on the device.
#include "platform/gpu/Device.h"
#include "platform/gpu/Effect.h"
#include "render/MeshMaterial.h"

namespace Render {

class DXMeshMaterial : public MeshMaterial {
public:
    gpu::Effect* effect = nullptr;
    gpu::Device* device = nullptr;

    DXMeshMaterial(RenderEngine* engine, Stream& stream, uint32_t version, gpu::Effect* effect,
                   gpu::Device* device)
        : MeshMaterial(engine, stream, version), effect(effect), device(device) {}

    void drawSingle(int pass, uint32_t flags, int vertexFormat, Scene::BaseObject* object) override;
    void drawInstanced(int pass, uint32_t flags, int vertexFormat) override;
    void drawSorted(int pass, uint32_t flags, int vertexFormat, const MeshDrawRange* range) override;

    // ===== Effect and material drawing (render/DXMeshMaterialDrawing.cpp) =====
    // Render target of a canvas material, created on first use.
    gpu::Texture* canvasTexture = nullptr;
    ~DXMeshMaterial() override;
    // "mat.ambient", "mat.diffuse", "mat.specular", "mat.emissive", "mat.power".
    void setMaterialParameters();
    // Indexed draws of the ranges inside the effect's passes (or without
    // passes when withEffect is false).
    void drawRanges(const MeshDrawRange* ranges, size_t count, bool withEffect);
    // Paints canvasTexture from the canvas layers for the object.
    void composeCanvas(Scene::BaseObject* object);
    // ===== end effect and material drawing =====
};

} // namespace Render
