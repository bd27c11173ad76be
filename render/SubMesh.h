#pragma once
// A switchable part of a mesh: variants, each a list of part meshes; an
// object's MeshState chooses the variant, a seed chooses the part.
#include <cstdint>
#include <vector>
#include "foundation/FileKey.h"
#include "foundation/String.h"
#include "foundation/Vector3D.h"

class Stream;

namespace Render {

class Mesh;
class RenderEngine;

struct SubMeshPart {
    Mesh* mesh = nullptr;   // null when the referenced file did not load
    uint8_t hasOffset = 0;  // 1 when offset is not (0, 0, 0)
    uint8_t flag = 0;       // 0 when the file set bit 4 of the part flags
    Vector3D offset;        // translation in the parent's space
    FileKey meshKey = 0;    // the referenced file; 0 for an embedded mesh
};

struct SubMeshVariant {
    uint8_t id = 0;
    String name;
    std::vector<SubMeshPart> parts;
};

class SubMesh {
public:
    // Part flags byte.
    enum : uint8_t { PartEmbedded = 1, PartKeyed = 2, PartInvertedFlag = 0x10 };

    String name;
    uint8_t flags = 0;
    std::vector<SubMeshVariant> variants;

    SubMesh() = default;
    virtual ~SubMesh();
    SubMesh(const SubMesh&) = delete;
    SubMesh& operator=(const SubMesh&) = delete;

    // Reads the sub-mesh record. Embedded meshes are read in place (created
    // through the engine when there is one) and owned by this sub-mesh; keyed
    // meshes come from the engine's mesh cache.
    void read(RenderEngine* engine, Stream& stream, uint32_t version, unsigned depth = 0);

    uint8_t key() const { return key_; }
    uint8_t defaultVariant() const { return defaultVariant_; }
    void setKey(uint8_t key) { key_ = key; }
    void setDefaultVariant(uint8_t id) { defaultVariant_ = id; }

    // Part (seed mod part count) of the first variant with that id; the
    // shared empty part when no variant has the id or the variant is empty.
    const SubMeshPart& selectPart(uint8_t variantId, uint32_t seed) const;
    static const SubMeshPart& emptyPart();

    virtual Mesh* createMesh();

private:
    uint8_t key_ = 0;
    uint8_t defaultVariant_ = 255; // 255: nothing drawn
    std::vector<Mesh*> embedded;   // meshes read in place; owned
};

} // namespace Render
