/*
 * Reads a material's cell grid and its list of states from a mesh file stream. The grid reads its
 * own header and then each state, and a state reads the sources its flags announce, followed by
 * its conditions and cell rules. Each read moves the stream forward, so the order of statements is
 * the file layout: reordering, adding or dropping one shifts everything behind it.
 */
#include "render/MaterialAtlas.h"

#include "render/MeshFileReader.h"
#include "render/RenderEngine.h"

using namespace MeshFile;

// Eight bytes of fixed fields follow the string. digitPosition and valueOffset are read as signed
// types, so they can be negative, unlike the cell numbers.
void AtlasSourceA::read(Stream& stream) {
    variable = readString(stream);
    digitPosition = MeshFile::read<int8_t>(stream);
    digitWidth = MeshFile::read<uint8_t>(stream);
    blankCell = MeshFile::read<uint16_t>(stream);
    cellOffset = MeshFile::read<uint16_t>(stream);
    valueOffset = MeshFile::read<int16_t>(stream);
}

void AtlasSourceB::read(Stream& stream) {
    positionVariable = readString(stream);
    targetVariable = readString(stream);
    // The two 16-bit values after this time are kept in reserved; they have to be read even if
    // unused, to reach the next record.
    secondsPerFlap = MeshFile::read<float>(stream);
    reserved[0] = MeshFile::read<uint16_t>(stream);
    reserved[1] = MeshFile::read<uint16_t>(stream);
}

// The file order differs from the member order: both embedded sources come first, and the name
// only after the texture key and the scroll grid.
void AtlasSourceC::read(Render::RenderEngine* engine, Stream& stream) {
    baseSource.read(stream);
    scrollSource.read(stream);
    scrollTextureKey = readKey(stream);
    // Without an engine the key is still kept and the texture stays null, so the data can be read
    // without a renderer.
    scrollTexture = engine ? engine->getTexture(scrollTextureKey) : nullptr;
    scrollColumns = MeshFile::read<int16_t>(stream);
    scrollRows = MeshFile::read<int16_t>(stream);
    name = readString(stream);
    holdTime = MeshFile::read<float>(stream);
    moveTime = MeshFile::read<float>(stream);
}

void AtlasSourceD::read(Stream& stream) {
    name = readString(stream);
    frameTime = MeshFile::read<float>(stream);
    blendTime = MeshFile::read<float>(stream);
    pingPong = MeshFile::read<uint8_t>(stream);
}

void AtlasCellRule::read(Stream& stream) {
    name = readString(stream);
    anyValue = MeshFile::read<uint8_t>(stream);
    value = MeshFile::read<uint16_t>(stream);
    cell = MeshFile::read<uint16_t>(stream);
}

// Sources follow in ascending order of their flag bits: flags of 10 (2 + 8) mean source A and then
// source C. A source whose bit is clear is left as it was, so it stays null in a newly made state.
// The version matters only to the conditions.
void MaterialAtlasState::read(Render::RenderEngine* engine, Stream& stream, uint32_t version) {
    uint8_t flags = MeshFile::read<uint8_t>(stream);
    if (flags & HasSourceA) {
        sourceA.reset(new AtlasSourceA);
        sourceA->read(stream);
    }
    if (flags & HasSourceB) {
        sourceB.reset(new AtlasSourceB);
        sourceB->read(stream);
    }
    if (flags & HasSourceC) {
        sourceC.reset(new AtlasSourceC);
        sourceC->read(engine, stream);
    }
    if (flags & HasSourceD) {
        sourceD.reset(new AtlasSourceD);
        sourceD->read(stream);
    }
    conditions.read(stream, version);
    uint16_t count = readCount(stream, 6);
    cellRules.resize(count);
    for (AtlasCellRule& rule : cellRules) rule.read(stream);
}

// Any states from an earlier read are dropped first, so reading again replaces the list.
void MaterialAtlas::read(Render::RenderEngine* engine, Stream& stream, uint32_t version) {
    columns = MeshFile::read<int16_t>(stream);
    rows = MeshFile::read<int16_t>(stream);
    columnMajor = MeshFile::read<uint8_t>(stream);
    uint16_t count = readCount(stream, 5);
    states.clear();
    for (uint16_t i = 0; i < count; ++i) {
        // The state belongs to the vector before it is read, so an exception in the middle of a
        // read does not leak it.
        states.emplace_back(new MaterialAtlasState);
        states.back()->read(engine, stream, version);
    }
}
