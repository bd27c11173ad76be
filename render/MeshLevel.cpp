/*
 * Reads one level of a mesh: its header, its materials and the places of its vertex and index
 * data, which are checked against the file's size but not read here. The index values themselves
 * can be checked only once their bytes are in memory, which is the separate job of indicesInside.
 * The remaining methods answer from the header whether the level shows at a given detail and
 * distance, and how its vertices are laid out.
 */
#include "render/MeshLevel.h"

#include <cstring>

#include "render/MeshFileReader.h"
#include "render/MeshMaterial.h"

using namespace MeshFile;

namespace Render {

MeshLevel::~MeshLevel() {
    for (MeshMaterial* material : materials) delete material;
}

MeshMaterial* MeshLevel::createMaterial(RenderEngine* engine, Stream& stream, uint32_t version) {
    return new MeshMaterial(engine, stream, version);
}

void MeshLevel::load(RenderEngine* engine, Stream& stream, uint32_t version) {
    // The fields are read in file order, 46 bytes up to and including the material count, so
    // reordering these lines would shift everything after them.
    detail0 = MeshFile::read<uint8_t>(stream);
    detail1 = MeshFile::read<uint8_t>(stream);
    minDetail = MeshFile::read<uint8_t>(stream);
    distance0 = MeshFile::read<float>(stream);
    distance1 = MeshFile::read<float>(stream);
    maxDistance = MeshFile::read<float>(stream);
    reserved = MeshFile::read<uint32_t>(stream);
    vertexCount = MeshFile::read<uint32_t>(stream);
    vertexSize = MeshFile::read<uint32_t>(stream);
    vertexOffset = MeshFile::read<uint32_t>(stream);
    indexCount = MeshFile::read<uint32_t>(stream);
    indexSize = MeshFile::read<uint32_t>(stream);
    indexOffset = MeshFile::read<uint32_t>(stream);
    // The stream is borrowed: the destructor leaves it alone, and these pointers are of use only
    // while it lives.
    vertexStream = indexStream = &stream;
    unbatched = MeshFile::read<uint8_t>(stream);
    uint16_t count = readCount(stream, 35);
    // Each material goes into the list as soon as it is made, so if a later one throws, the
    // destructor still frees those before it.
    for (uint16_t i = 0; i < count; ++i) materials.push_back(createMaterial(engine, stream, version));
    checkRanges(stream);
}

namespace {

template <typename Index> bool indicesBelow(const uint8_t* data, uint32_t count, uint64_t limit) {
    for (uint32_t i = 0; i < count; ++i) {
        Index index;
        // Copied out because the data need not be aligned for Index.
        std::memcpy(&index, data + (size_t)i * sizeof(Index), sizeof(Index));
        if (index >= limit) return false;
    }
    return true;
}

} // namespace

void MeshLevel::checkRanges(Stream& stream) const {
    uint64_t fileSize = (uint64_t)(stream.size() < 0 ? 0 : stream.size());
    // Added in 64 bits: in 32 bits an offset of 0xFFFFFFF0 plus 32 bytes would wrap to 16 and
    // pass.
    if ((uint64_t)vertexOffset + vertexBytes() > fileSize) fail("vertex data lies outside the file");
    if (!hasIndexData()) return;
    if ((uint64_t)indexOffset + indexBytes() > fileSize) fail("index data lies outside the file");
    // With 300 indices, a range of 12 may start at 288 but not at 290. Ranges that use no indices
    // pass whatever their start.
    for (const MeshMaterial* material : materials) {
        for (const auto* list : {&material->ranges, &material->sortedRanges})
            for (const MeshDrawRange& range : *list)
                if (range.indicesUsed() > 0 && (uint64_t)range.startIndex + range.indicesUsed() > indexCount)
                    fail("draw range exceeds the index count");
    }
}

// With 6400 vertex bytes and a stride of 64 there are 100 vertices, so index 99 passes and 100
// fails. The stride must not be 0.
bool MeshLevel::indicesInside(const uint8_t* data) const {
    // Every index must name a vertex inside the buffer at the drawing stride.
    uint64_t drawableVertices = vertexBytes() / drawStride();
    if (indexSize == 2) return indicesBelow<uint16_t>(data, indexCount, drawableVertices);
    if (indexSize == 4) return indicesBelow<uint32_t>(data, indexCount, drawableVertices);
    return true;
}

// A distance equal to the limit is still visible, and so is a NaN, because the test is a negated
// "greater than".
bool MeshLevel::isVisibleAt(uint8_t detail, float distance) const {
    return detail >= minDetail && !(distance > maxDistance);
}

bool MeshLevel::isVisibleAt0(uint8_t detail, float distance) const {
    return detail >= detail0 && !(distance > distance0);
}

bool MeshLevel::isVisibleAt1(uint8_t detail, float distance) const {
    return detail >= detail1 && !(distance > distance1);
}

int MeshLevel::vertexFormat() const {
    if (vertexSize == 64) return 1;
    if (vertexSize == 72) return 2;
    return 0;
}

int MeshLevel::blendWeightCount() const { return vertexSize == 72 ? 3 : 1; }

} // namespace Render
