/*
 * Creates device-backed meshes and levels, passing the same effect and device down.
 */
#include "render/DXMesh.h"

#include "render/DXMeshLevel.h"
#include "render/DXRenderEngine.h"

namespace Render {

MeshLevel* DXMesh::createLevel() { return new DXMeshLevel(effect, device); }

Mesh* DXRenderEngine::createMesh() { return new DXMesh(effect, device); }

} // namespace Render
