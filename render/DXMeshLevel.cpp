/*
 * Brings a level's vertex and index data from the mesh stream into device buffers and draws the
 * level's materials from them. The base class must read the record first, since loadLevelData
 * works from the streams, offsets and sizes held by the level. Each draw call binds both buffers
 * and then hands over to the materials; if either buffer is absent it quietly draws nothing.
 */
#include "render/DXMeshLevel.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/DataStream.h"
#include "render/DXMeshMaterial.h"
#include "render/MeshFileReader.h"

namespace Render {

namespace {

// Copies bytes [offset, offset + size) of the stream into destination and
// returns to the stream's position. The range was checked by the level's load.
void copyData(Stream& stream, uint32_t offset, void* destination, uint32_t size) {
    // A memory stream is copied straight from its buffer and its position never moves. Others have
    // to seek, and must be put back because the record's reader continues from there.
    if (auto* memory = dynamic_cast<DataStream*>(&stream)) {
        std::memcpy(destination, memory->buffer + offset, size);
        return;
    }
    int position = stream.tell();
    stream.seek((int)offset, 0);
    MeshFile::readBytes(stream, destination, size);
    stream.seek(position, 0);
}

} // namespace

DXMeshLevel::~DXMeshLevel() {
    // The level owns its two buffers; the device and the effect are only borrowed.
    if (indexBuffer) indexBuffer->release();
    if (vertexBuffer) vertexBuffer->release();
}

MeshMaterial* DXMeshLevel::createMaterial(RenderEngine* engine, Stream& stream, uint32_t version) {
    return new DXMeshMaterial(engine, stream, version, effect, device);
}

void DXMeshLevel::load(RenderEngine* engine, Stream& stream, uint32_t version) {
    MeshLevel::load(engine, stream, version);
    loadLevelData();
}

void DXMeshLevel::loadLevelData() {
    // A missing vertex stream is only reported; the index part below still runs.
    if (!vertexStream) {
        std::printf("[DXMeshLevel::loadLevelData] Cannot open stream for VertexBuffer\n");
    } else if (device && vertexBytes() > 0) {
        uint32_t bytes = (uint32_t)vertexBytes();
        vertexBuffer = device->createVertexBuffer(bytes, gpu::UsageWriteOnly, 0, gpu::Pool::Managed);
        if (vertexBuffer) {
            if (void* data = vertexBuffer->lock(0, 0, 0)) {
                copyData(*vertexStream, vertexOffset, data, bytes);
                vertexBuffer->unlock();
            }
        }
    }

    if (!indexStream) {
        std::printf("[DXMeshLevel::loadLevelData] Cannot open stream for IndexBuffer\n");
        return;
    }
    if (indexBytes() == 0) return;
    // Checked before they reach the device: an index past the vertex data
    // would make the draw read outside the vertex buffer.
    uint32_t bytes = (uint32_t)indexBytes();
    // The check reads this copy, because the device buffer is created write-only.
    std::vector<uint8_t> indices(bytes);
    copyData(*indexStream, indexOffset, indices.data(), bytes);
    if (!indicesInside(indices.data())) MeshFile::fail("an index refers to a vertex outside the vertex data");
    // Comes after the check, so indices are verified even when there is no device.
    if (!device) return;
    gpu::Format format = indexSize == 2 ? gpu::Format::Index16 : gpu::Format::Index32;
    indexBuffer = device->createIndexBuffer(bytes, gpu::UsageWriteOnly, format, gpu::Pool::Managed);
    if (indexBuffer) {
        if (void* data = indexBuffer->lock(0, 0, 0)) {
            std::memcpy(data, indices.data(), bytes);
            indexBuffer->unlock();
        }
    }
}

bool DXMeshLevel::bindBuffers() {
    if (!indexBuffer || !vertexBuffer || !device) return false;
    // Bound again for each draw call, since the device has one current index buffer and one stream
    // 0 shared by all levels.
    device->setIndices(indexBuffer);
    device->setStreamSource(0, vertexBuffer, 0, drawStride());
    return true;
}

void DXMeshLevel::drawSingle(int pass, uint32_t flags, Scene::BaseObject* object) {
    if (!bindBuffers()) return;
    for (MeshMaterial* material : materials) material->drawSingle(pass, flags, vertexFormat(), object);
}

void DXMeshLevel::drawInstanced(int pass, uint32_t flags) {
    if (!bindBuffers()) return;
    for (MeshMaterial* material : materials) material->drawInstanced(pass, flags, vertexFormat());
}

// Draws one range of one material, both picked by the caller, who thereby decides the order across
// materials.
void DXMeshLevel::drawSorted(int pass, uint32_t flags, MeshMaterial* material, const MeshDrawRange* range) {
    if (!bindBuffers() || !material) return;
    material->drawSorted(pass, flags, vertexFormat(), range);
}

} // namespace Render
