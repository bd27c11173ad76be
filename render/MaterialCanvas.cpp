/*
 * Reads a composed texture's size and its layers, each with its source texture, placement, needle
 * settings and conditional states. Canvas, layer and state readers call each other from the
 * outside in and consume the stream strictly in sequence, so the order of the reads is the file
 * format.
 */
#include "render/MaterialCanvas.h"

#include "render/MeshFileReader.h"
#include "render/RenderEngine.h"

using namespace MeshFile;

// The cell comes before the conditions that belong to it; version is only passed on to the
// condition list.
void CanvasLayerState::read(Stream& stream, uint32_t version) {
    cell = MeshFile::read<uint16_t>(stream);
    conditions.read(stream, version);
}

// Every field is present in the file whatever the kind: a cell layer still carries a variable and
// angles, and a needle layer still carries grid sizes. Skipping the fields a kind does not use
// would misalign the rest of the stream.
void CanvasLayer::read(Render::RenderEngine* engine, Stream& stream, uint32_t version) {
    kind = MeshFile::read<uint8_t>(stream);
    textureKey = readKey(stream);
    // The key is stored even when there is no engine, in which case the texture is null.
    texture = engine ? engine->getTexture(textureKey) : nullptr;
    x = MeshFile::read<int16_t>(stream);
    y = MeshFile::read<int16_t>(stream);
    sourceX = MeshFile::read<int16_t>(stream);
    sourceY = MeshFile::read<int16_t>(stream);
    gridPlacement = MeshFile::read<uint8_t>(stream);
    drawAll = MeshFile::read<uint8_t>(stream);
    cellWidth = MeshFile::read<int16_t>(stream);
    cellHeight = MeshFile::read<int16_t>(stream);
    columns = MeshFile::read<int16_t>(stream);
    rows = MeshFile::read<int16_t>(stream);
    columnMajor = MeshFile::read<uint8_t>(stream);
    variable = readString(stream);
    baseAngle = MeshFile::read<float>(stream);
    valuePerTurn = MeshFile::read<float>(stream);
    uint16_t count = readCount(stream, 4);
    // The states are created in one go and then filled in file order; a count of zero leaves the
    // layer without states.
    states.resize(count);
    for (CanvasLayerState& state : states) state.read(stream, version);
}

void MaterialCanvas::read(Render::RenderEngine* engine, Stream& stream, uint32_t version) {
    width = MeshFile::read<int16_t>(stream);
    height = MeshFile::read<int16_t>(stream);
    uint16_t count = readCount(stream, 39);
    // Old layers are released here, so a second read does not append to the first.
    layers.clear();
    for (uint16_t i = 0; i < count; ++i) {
        // Owned by the vector before its fields are read, so a throwing read releases it with the
        // canvas.
        layers.emplace_back(new CanvasLayer);
        layers.back()->read(engine, stream, version);
    }
}
