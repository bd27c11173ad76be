/*
 * Reads a sub-mesh's variants and their parts from a mesh stream and picks the part to use. read
 * either builds a part's mesh in place or asks the engine for it by key, and selectPart later
 * chooses among the results by variant id and seed. Only meshes built in place are deleted with
 * the sub-mesh.
 */
#include "render/SubMesh.h"

#include "render/Mesh.h"
#include "render/MeshFileReader.h"
#include "render/RenderEngine.h"

using namespace MeshFile;

namespace Render {

SubMesh::~SubMesh() {
    for (Mesh* mesh : embedded) delete mesh;
}

Mesh* SubMesh::createMesh() { return new Mesh; }

const SubMeshPart& SubMesh::emptyPart() {
    static const SubMeshPart empty;
    return empty;
}

const SubMeshPart& SubMesh::selectPart(uint8_t variantId, uint32_t seed) const {
    for (const SubMeshVariant& variant : variants) {
        if (variant.id != variantId) continue;
        // An empty list has to be caught before the modulo, which would divide by zero. With three
        // parts, seed 7 picks part 1.
        if (variant.parts.empty()) return emptyPart();
        return variant.parts[seed % variant.parts.size()];
    }
    return emptyPart();
}

void SubMesh::read(RenderEngine* engine, Stream& stream, uint32_t version, unsigned depth) {
    name = readString(stream);
    flags = MeshFile::read<uint8_t>(stream);
    key_ = MeshFile::read<uint8_t>(stream);
    defaultVariant_ = MeshFile::read<uint8_t>(stream);
    uint16_t variantCount = readCount(stream, 4);
    variants.resize(variantCount);
    for (SubMeshVariant& variant : variants) {
        variant.id = MeshFile::read<uint8_t>(stream);
        variant.name = readString(stream);
        uint16_t partCount = readCount(stream, 1);
        for (uint16_t i = 0; i < partCount; ++i) {
            uint8_t partFlags = MeshFile::read<uint8_t>(stream);
            SubMeshPart part;
            if (partFlags & PartEmbedded) {
                Mesh* mesh = engine ? engine->createMesh() : createMesh();
                // The mesh is recorded as owned before its body is read, so the destructor can
                // still free it if reading throws.
                embedded.push_back(mesh);
                mesh->readBody(engine, stream, version, depth + 1);
                part.mesh = mesh;
            } else if (partFlags & PartKeyed) {
                part.meshKey = readKey(stream);
                part.offset = readVector(stream);
                part.hasOffset = part.offset != Vector3D() ? 1 : 0;
                part.mesh = engine ? engine->getMesh(part.meshKey) : nullptr;
            } else {
                // Neither kind bit is set, so no part is added and the list can end up shorter
                // than partCount.
                continue;
            }
            part.flag = (partFlags & PartInvertedFlag) ? 0 : 1;
            variant.parts.push_back(part);
        }
    }
}

} // namespace Render
