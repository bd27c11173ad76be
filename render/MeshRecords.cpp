/*
 * Reads triangles and sound emitters field by field in file order, taking the float arrays as
 * single blocks.
 */
#include "render/MeshRecords.h"

#include "render/MeshFileReader.h"

void MeshTriangle::read(Stream& stream) {
    tag = MeshFile::read<uint32_t>(stream);
    for (Vector3D& v : vertices) v = MeshFile::readVector(stream);
    MeshFile::readBytes(stream, weights, sizeof(weights));
}

void MeshSound::read(Stream& stream) {
    mode = MeshFile::read<uint8_t>(stream);
    sound = MeshFile::readKey(stream);
    range = MeshFile::read<float>(stream);
    MeshFile::readBytes(stream, reserved, sizeof(reserved));
}
