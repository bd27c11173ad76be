/*
 * Builds a material from its record in a mesh file: the constructor runs read(), which takes the
 * fields off the stream strictly in file order, and the draw ranges read themselves at the end.
 * Nothing in the record is found by offset, so a read that is added, dropped or moved shifts all
 * the fields after it. Textures are borrowed from the engine's cache and not deleted here, while
 * the atlas and canvas belong to the material.
 */
#include "render/MeshMaterial.h"

#include "render/MaterialAtlas.h"
#include "render/MaterialCanvas.h"
#include "render/MeshFileReader.h"
#include "render/RenderEngine.h"

using namespace MeshFile;

void MeshDrawRange::read(Stream& stream) {
    primitive = MeshFile::read<uint8_t>(stream);
    vertexCount = MeshFile::read<uint32_t>(stream);
    reserved = MeshFile::read<uint32_t>(stream);
    primitiveCount = MeshFile::read<uint32_t>(stream);
    startIndex = MeshFile::read<uint32_t>(stream);
}

// A list takes three indices per primitive; a strip or fan takes two to start and one per
// primitive, so 10 triangles need 30 or 12. The cast comes before the arithmetic, so a huge count
// cannot wrap in 32 bits.
uint64_t MeshDrawRange::indicesUsed() const {
    if (!drawable() || primitiveCount == 0) return 0;
    if (primitive == TriangleList) return (uint64_t)primitiveCount * 3;
    return (uint64_t)primitiveCount + 2;
}

namespace Render {

namespace {

Texture* textureFor(RenderEngine* engine, FileKey key) {
    return engine ? engine->getTexture(key) : nullptr;
}

void readRanges(Stream& stream, std::vector<MeshDrawRange>& list) {
    uint16_t count = readCount(stream, 17);
    list.resize(count);
    for (MeshDrawRange& range : list) range.read(stream);
}

} // namespace

MeshMaterial::MeshMaterial(RenderEngine* engine, Stream& stream, uint32_t version) {
    // The destructor does not run when a constructor throws.
    try {
        read(engine, stream, version);
    } catch (...) {
        delete atlas;
        delete canvas;
        throw;
    }
}

MeshMaterial::~MeshMaterial() {
    delete atlas;
    delete canvas;
}

void MeshMaterial::read(RenderEngine* engine, Stream& stream, uint32_t version) {
    colourTextureKey = readKey(stream);
    colourTexture = textureFor(engine, colourTextureKey);
    // Version 1 records go from the first key straight to the name, so reading a second key there
    // would eat the name's bytes.
    if (version >= 2) {
        normalTextureKey = readKey(stream);
        normalTexture = textureFor(engine, normalTextureKey);
    }
    name = readString(stream);
    blendMode = MeshFile::read<uint8_t>(stream);
    uint8_t flags = MeshFile::read<uint8_t>(stream);
    if (flags & HasAtlas) {
        // Stored in the member before the nested read, so the constructor's handler can free it if
        // that read throws.
        atlas = new MaterialAtlas;
        atlas->read(engine, stream, version);
    }
    if (flags & HasCanvas) {
        canvas = new MaterialCanvas;
        canvas->read(engine, stream, version);
    }
    diffuse = MeshFile::read<uint32_t>(stream);
    ambient = MeshFile::read<uint32_t>(stream);
    emissive = MeshFile::read<uint32_t>(stream);
    specular = MeshFile::read<uint32_t>(stream);
    power = MeshFile::read<float>(stream);
    readRanges(stream, ranges);
    readRanges(stream, sortedRanges);
}

} // namespace Render
