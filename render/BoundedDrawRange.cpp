/*
 * Reads a stored draw range; the reads must keep the stream's order.
 */
#include "render/BoundedDrawRange.h"

#include "foundation/Stream.h"
#include "render/MeshFileReader.h"

namespace Render {

BoundedDrawRange::BoundedDrawRange(Stream& stream) {
    first = MeshFile::readVector(stream);
    second = MeshFile::readVector(stream);
    range.read(stream);
}

} // namespace Render
