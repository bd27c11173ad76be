// The engine's 3D drawing on the device: instanced groups, single and sorted
// draws, and the sky.
#include <cstring>

#include "foundation/Color.h"
#include "foundation/Stats.h"
#include "render/DXRenderEngine.h"
#include "render/MeshInstance.h"
#include "render/MeshLevel.h"
#include "render/Sky.h"

namespace Render {

namespace {

// Names of single elements of the effect's matWorld array, for draws that set one object's
// matrices one by one.
const char* const worldParameters[4] = {"matWorld[0]", "matWorld[1]", "matWorld[2]", "matWorld[3]"};
// Names of four separate arrays, one per matrix slot. Array i holds matrix i of each instance in
// the piece, so the instance number is the index within an array.
const char* const worldArrayParameters[4] = {"matWorld0", "matWorld1", "matWorld2", "matWorld3"};

// Chooses between the 72 and the 64 declarations. It must agree with the level's real vertex
// format, or the device would read the vertices with the wrong layout.
bool wide(const MeshLevel* level) { return level->vertexFormat() == 2; }

} // namespace

// Opens a piece: locks the buffer that matches the flags and restarts the count. addInstance then
// writes through the locked pointer, and drawInstances unlocks and draws. A buffer that does not
// exist is not locked, and addInstance tests the pointer before it writes.
void DXRenderEngine::beginInstances(uint32_t flags) {
    statsBegin(1, 2);  // "Start"
    if ((flags & MeshInstance::FourMatrices) && instanceBuffer8)
        locked8 = static_cast<uint8_t*>(instanceBuffer8->lock(0, 0, gpu::LockDiscard));
    if ((flags & MeshInstance::OneMatrix) && instanceBuffer68)
        locked68 = static_cast<uint8_t*>(instanceBuffer68->lock(0, 0, gpu::LockDiscard));
    if ((flags & MeshInstance::TwoMatrices) && instanceBuffer132)
        locked132 = static_cast<uint8_t*>(instanceBuffer132->lock(0, 0, gpu::LockDiscard));
    instanceCount = 0;
    statsEnd(1, 2);
}

// Appends one instance to the open piece, and draws the piece and opens the next when it is full,
// so a group may be of any length. The instance that fills a piece stands for all of it in
// drawInstances, so instances added between two draws must share level and flags.
void DXRenderEngine::addInstance(MeshInstance* instance) {
    uint32_t flags = instance->flags;
    int32_t limit;
    if (flags & MeshInstance::OneMatrix && locked68) {
        // A record is 4 bytes of colour and one 64-byte matrix, so instance 3 starts at byte 204.
        // The same 68 is the stride in drawInstances.
        uint8_t* record = locked68 + size_t(instanceCount) * 68;
        std::memcpy(record, &instance->colour, 4);
        std::memcpy(record + 4, instance->matrix(0), 64);
    }
    if (flags & MeshInstance::TwoMatrices && locked132) {
        uint8_t* record = locked132 + size_t(instanceCount) * 132;
        std::memcpy(record, &instance->colour, 4);
        // Copies two matrices in one go, which needs matrix(1) to follow matrix(0) directly in
        // memory.
        std::memcpy(record + 4, instance->matrix(0), 128);
    }
    if (flags & MeshInstance::FourMatrices) {
        // Four matrices travel as effect constants instead of in the vertex stream. The bound
        // keeps the copy inside the arrays.
        if (worldArrays[0] && instanceCount < maxConstantInstances)
            for (int i = 0; i < 4; ++i) std::memcpy(worldArrays[i][instanceCount].m, instance->matrix(i), 64);
        if (locked8) {
            uint8_t* record = locked8 + size_t(instanceCount) * 8;
            // The record carries the instance's own number as a float, matching its place in
            // worldArrays: the sixth instance writes 5.0 and its matrices are at index 5.
            float index = float(instanceCount);
            std::memcpy(record, &instance->colour, 4);
            std::memcpy(record + 4, &index, 4);
        }
        ++instanceCount;
        limit = maxConstantInstances;
    } else {
        ++instanceCount;
        limit = maxHWInstances;
    }
    // Tested after the append: with a limit of 10 the tenth instance triggers the draw, and the
    // eleventh becomes record 0 of the next piece.
    if (instanceCount >= limit) {
        drawInstances(instance);
        beginInstances(flags);
    }
}

// Draws the open piece with the level and flags of group. Unlocking comes first and happens for an
// empty piece too, because the device must not draw from a locked buffer. The count is left as it
// is; beginInstances resets it.
void DXRenderEngine::drawInstances(MeshInstance* group) {
    statsBegin(1, 4);  // "Stop"
    uint32_t flags = group->flags;
    if ((flags & MeshInstance::FourMatrices) && locked8) {
        instanceBuffer8->unlock();
        locked8 = nullptr;
    }
    if ((flags & MeshInstance::OneMatrix) && locked68) {
        instanceBuffer68->unlock();
        locked68 = nullptr;
    }
    if ((flags & MeshInstance::TwoMatrices) && locked132) {
        instanceBuffer132->unlock();
        locked132 = nullptr;
    }
    // A group of an exact multiple of the piece size leaves an empty piece.
    if (instanceCount > 0 && device) {
        MeshLevel* level = group->level;
        bool w = wide(level);
        // Stream 0 is repeated once per instance, while stream 1 moves on by one record per
        // instance.
        device->setStreamSourceFreq(0, gpu::IndexedData | uint32_t(instanceCount));
        device->setStreamSourceFreq(1, gpu::InstanceData | 1u);
        if (flags & MeshInstance::OneMatrix) {
            device->setVertexDeclaration(declarations[w ? DeclInstance72 : DeclInstance64]);
            device->setStreamSource(1, instanceBuffer68, 0, 68);
        } else if (flags & MeshInstance::TwoMatrices) {
            device->setVertexDeclaration(declarations[w ? DeclInstance2x72 : DeclInstance2x64]);
            device->setStreamSource(1, instanceBuffer132, 0, 132);
        } else {
            // Uploads just the filled front part of each array, and does so before the level
            // draws.
            if (effect && worldArrays[0])
                for (int i = 0; i < 4; ++i)
                    effect->setMatrixArray(worldArrayParameters[i], &worldArrays[i][0].m[0][0], uint32_t(instanceCount));
            device->setVertexDeclaration(declarations[w ? DeclConstant72 : DeclConstant64]);
            device->setStreamSource(1, instanceBuffer8, 0, 8);
        }
        level->drawInstanced(currentPass, flags);
        // Later draws are not instanced.
        device->setStreamSourceFreq(0, 1);
        device->setStreamSourceFreq(1, 1);
        device->setStreamSource(1, nullptr, 0, 0);
    }
    statsEnd(1, 4);
}

// matrices must hold as many runs of 16 floats as the flags call for; the second matrix starts at
// float 16. Without an effect there is nothing to set.
void DXRenderEngine::setInstanceParameters(uint32_t flags, const float* matrices, uint32_t colour) {
    if (!effect) return;
    int count = MeshInstance::matrixCountOf(flags);
    for (int i = 0; i < count; ++i) effect->setMatrix(worldParameters[i], matrices + 16 * i);
    Color c(colour);
    const float rgba[4] = {c.r, c.g, c.b, c.a};
    effect->setVector("objColor", rgba);
}

void DXRenderEngine::drawSingle(MeshInstance* instance) {
    if (!device) return;
    MeshLevel* level = instance->level;
    device->setStreamSourceFreq(0, gpu::IndexedData | 1u);
    // The layout of the level's vertices (an instancing declaration may still be set).
    device->setVertexDeclaration(declarations[wide(level) ? DeclStatic72 : DeclStatic64]);
    setInstanceParameters(instance->flags, instance->matrices, instance->colour);
    if (instance->flags & MeshInstance::Selected) {
        // The fill mode is device state that outlasts this draw, so it is put back to solid
        // straight afterwards.
        device->setRenderState(gpu::RenderState::FillMode, gpu::FillWireframe);
        level->drawSingle(currentPass, instance->flags, instance->object);
        device->setRenderState(gpu::RenderState::FillMode, gpu::FillSolid);
    } else {
        level->drawSingle(currentPass, instance->flags, instance->object);
    }
}

// Draws one material range of a level, with all its data taken from the item and not from a
// MeshInstance. The pass also comes from the caller, where drawSingle uses currentPass.
void DXRenderEngine::drawSorted(int pass, const SortedDraw* item) {
    if (!device || !item->level) return;
    device->setStreamSourceFreq(0, gpu::IndexedData | 1u);
    device->setVertexDeclaration(declarations[wide(item->level) ? DeclStatic72 : DeclStatic64]);
    setInstanceParameters(item->flags, &item->matrices[0].m[0][0], item->colour);
    item->level->drawSorted(pass, item->flags, item->material, item->range);
}

// A second call keeps the existing sky, and without a device none is made.
void DXRenderEngine::createSky() {
    if (!sky && device) sky = new Sky(effect, device);
}

void DXRenderEngine::drawSky() {
    if (sky) sky->draw();
}

void DXRenderEngine::deleteSky() {
    delete sky;
    // Clearing the pointer makes drawSky do nothing and lets createSky build a new sky later.
    sky = nullptr;
}

} // namespace Render
