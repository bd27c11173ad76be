/*
 * Loads a mesh file into levels, triangles, sub-meshes, moving parts and sounds, and prepares the
 * per-object state that goes with them. load checks the header, wraps the stream in a buffer and
 * hands it to readBody, which embedded meshes use too; stream failures surface as exceptions and
 * are turned into a status here. The two init methods run on a loaded mesh and write only to the
 * state passed in, so the mesh itself can be shared.
 */
#include "render/Mesh.h"

#include <cstring>
#include <vector>

#include "render/MeshFileReader.h"
#include "render/MeshLevel.h"
#include "render/MeshMovingPart.h"
#include "render/RenderEngine.h"
#include "render/SubMesh.h"

using namespace MeshFile;

namespace Render {

// Frees whatever was appended, including the partly read contents of a failed load. Part meshes
// reached through sub-meshes are not deleted directly here.
Mesh::~Mesh() {
    for (MeshLevel* level : levels) delete level;
    for (SubMesh* subMesh : subMeshes) delete subMesh;
    for (MeshMovingPart* part : movingParts) delete part;
}

// readBody gets its levels through this virtual, so a derived mesh can supply its own level type.
// The result must come from new, because the destructor deletes it.
MeshLevel* Mesh::createLevel() { return new MeshLevel; }

int Mesh::load(RenderEngine* engine_, Stream* stream, FileKey key_) {
    key = key_;
    failure = nullptr;
    if (!stream) return Broken;
    try {
        stream->seek(0, 0);
        uint32_t magic = 0, version = 0;
        // Each reason is set before the check it describes, so an early return already carries the
        // right message.
        failure = "the file is cut short";
        if (stream->size() < 4 || stream->read(&magic, 4, 1) != 1) return Broken;
        failure = "not a mesh file";
        if (magic != Magic) return BadMagic;
        failure = "the file is cut short";
        if (stream->size() < 8 || stream->read(&version, 4, 1) != 1) return Broken;
        failure = "unsupported version";
        if (version != 1 && version != 2) return BadVersion;
        failure = nullptr;
        // The result is dropped on purpose: a reason left over from earlier must not be reported
        // for this load.
        takeFailureReason();
        // Every read is checked against the stream's size, so offsets and
        // counts that do not fit the file end the load here.
        MeshFile::ReadBuffer buffered(*stream);
        // The buffer is local to this block, so level pointers to it must be cleared on both the
        // normal and the failing path before it goes away. The rethrow leaves the translation into
        // a status to the outer handler; exceptions other than StreamError pass on to the caller.
        try {
            readBody(engine_, buffered, version);
        } catch (...) {
            forgetStreams();
            throw;
        }
        forgetStreams();
    } catch (const StreamError&) {
        failure = takeFailureReason();
        if (!failure) failure = "the file is cut short";
        return Broken;
    }
    // Reached only after success; every failing return leaves the stream open for the caller.
    stream->close();
    return Loaded;
}

// A depth of 16 is still accepted and 17 fails, which bounds the recursion on a file that nests
// meshes in meshes. Levels, sub-meshes and moving parts are appended to the existing lists, while
// triangles and sounds are resized, so a body should be read into a fresh mesh.
void Mesh::readBody(RenderEngine* engine_, Stream& stream, uint32_t version, unsigned depth) {
    if (depth > MaxNesting) fail("embedded meshes nested too deeply");
    engine = engine_;
    text1 = readString(stream);
    text2 = readString(stream);
    text3 = readString(stream);
    text4 = readString(stream);
    animationKey = readKey(stream);
    length = MeshFile::read<float>(stream);
    centre = readVector(stream);
    radius = MeshFile::read<float>(stream);
    reserved8 = MeshFile::read<uint8_t>(stream);
    readBytes(stream, palette, 4);
    normalMapDistance = MeshFile::read<float>(stream);

    // Appended before reading, so that a failure leaves nothing unowned.
    uint16_t count = readCount(stream, 46);
    for (uint16_t i = 0; i < count; ++i) {
        levels.push_back(createLevel());
        levels.back()->load(engine, stream, version);
    }

    count = readCount(stream, 52);
    collisionTriangles.resize(count);
    for (MeshTriangle& triangle : collisionTriangles) triangle.read(stream);
    // These records are passed over and not kept: a 16-bit count of 2 moves the stream on by 76
    // bytes. The pick triangles below are followed by a block of the same form.
    skip(stream, (uint64_t)MeshFile::read<uint16_t>(stream) * 38);

    count = readCount(stream, 52);
    pickTriangles.resize(count);
    for (MeshTriangle& triangle : pickTriangles) triangle.read(stream);
    skip(stream, (uint64_t)MeshFile::read<uint16_t>(stream) * 38);

    // The value is discarded, but the read is needed to bring the stream to the sub-mesh count.
    MeshFile::read<uint16_t>(stream); // reserved

    count = readCount(stream, 6);
    for (uint16_t i = 0; i < count; ++i) {
        subMeshes.push_back(new SubMesh);
        subMeshes.back()->read(engine, stream, version, depth);
    }

    count = readCount(stream, 68);
    for (uint16_t i = 0; i < count; ++i) {
        movingParts.push_back(new MeshMovingPart);
        movingParts.back()->read(engine, stream, version);
    }

    count = readCount(stream, 21);
    sounds.resize(count);
    for (MeshSound& sound : sounds) sound.read(stream);
}

// Recurses only into embedded meshes, which were read from the same stream; a part with a key
// refers to a mesh of its own and is left alone. A part pointing back to this mesh is passed over,
// as it would recurse without end.
void Mesh::forgetStreams() {
    for (MeshLevel* level : levels) level->vertexStream = level->indexStream = nullptr;
    // Embedded meshes are the parts without a key.
    for (SubMesh* subMesh : subMeshes)
        for (const SubMeshVariant& variant : subMesh->variants)
            for (const SubMeshPart& part : variant.parts)
                if (part.mesh && part.meshKey == 0 && part.mesh != this) part.mesh->forgetStreams();
}

// Earlier selections are discarded, including any changed since. If two sub-meshes share a key,
// the later one in file order sets the values.
void Mesh::initSubMeshSelection(MeshState& state) const {
    state.selections.clear();
    for (const SubMesh* subMesh : subMeshes) {
        SubMeshSelection& selection = state.selections[subMesh->key()];
        selection.flags = subMesh->flags;
        selection.variant = subMesh->defaultVariant();
        selection.extra = -1;
    }
}

// The first part found for a key wins: entries already in the map come first, then this mesh's own
// parts, then those of embedded or referenced meshes.
void Mesh::initPartStates(std::map<uint8_t, MovingPartState>& parts) const {
    for (const MeshMovingPart* part : movingParts)
        if (parts.find(part->key) == parts.end()) parts.emplace(part->key, MovingPartState(part));
    // Sub-meshes with several variants are passed over, since which mesh they show depends on the
    // object's selection; with exactly one variant the choice is fixed.
    for (const SubMesh* subMesh : subMeshes) {
        if (subMesh->variants.size() != 1) continue;
        const SubMeshPart& part = subMesh->selectPart(subMesh->defaultVariant(), 0);
        if (part.mesh && part.mesh != this) part.mesh->initPartStates(parts);
    }
}

} // namespace Render
