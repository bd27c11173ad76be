#pragma once
// A mesh whose levels hold their vertex and index data in device buffers.
#include "platform/gpu/Device.h"
#include "platform/gpu/Effect.h"
#include "render/Mesh.h"

namespace Render {

class DXMesh : public Mesh {
public:
    gpu::Effect* effect = nullptr;
    gpu::Device* device = nullptr;

    DXMesh(gpu::Effect* effect, gpu::Device* device) : effect(effect), device(device) {}

    // A DXMeshLevel bound to this mesh's device and effect.
    MeshLevel* createLevel() override;
};

} // namespace Render
