/*
 * Fills a lamp part from its record in file order, ending with its states and their conditions.
 */
#include "render/MeshMovingPart.h"

#include "render/MeshFileReader.h"
#include "render/RenderEngine.h"

void MeshMovingPart::read(Render::RenderEngine* engine, Stream& stream, uint32_t version) {
    name = MeshFile::readString(stream);
    key = MeshFile::read<uint8_t>(stream);
    meshKey = MeshFile::readKey(stream);
    // Fetching the mesh can start a load inside the load of the mesh that holds this part. The
    // result may be null, so users of the part must test it.
    mesh = engine ? engine->getMesh(meshKey) : nullptr;
    colour = MeshFile::read<uint32_t>(stream);
    initialValue = MeshFile::read<float>(stream);
    delay = MeshFile::read<float>(stream);
    reserved = MeshFile::read<float>(stream);
    duration = MeshFile::read<float>(stream);
    position = MeshFile::readVector(stream);
    angles = MeshFile::readVector(stream);
    scale = MeshFile::readVector(stream);
    // A state takes at least its target and an empty condition count.
    uint16_t count = MeshFile::readCount(stream, 6);
    states.resize(count);
    // File order is kept because the first state whose conditions hold decides the target.
    for (MeshPartState& state : states) {
        state.target = MeshFile::read<float>(stream);
        state.conditions.read(stream, version);
    }
}
