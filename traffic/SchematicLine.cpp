/*
 * Reads and writes the file record of a schematic line: a style byte, a point count byte, then
 * that many 32-bit grid points in order.
 */
#include "traffic/SchematicLine.h"
#include "traffic/RecordIO.h"

namespace TrafficControl {

void SchematicLine::loadData(Stream& stream) {
    style = readNumber<uint8_t>(stream);
    const uint8_t count = readNumber<uint8_t>(stream);
    points.clear();
    for (uint8_t i = 0; i < count; ++i) points.push_back(readNumber<int32_t>(stream));
}

void SchematicLine::save(Stream& stream) const {
    // Clamped before the cast, since 256 points would otherwise wrap to a count of 0.
    const uint8_t count = points.size() > 255 ? 255 : (uint8_t)points.size();
    writeNumber<uint8_t>(stream, style);
    writeNumber<uint8_t>(stream, count);
    for (uint8_t i = 0; i < count; ++i) writeNumber<int32_t>(stream, points[i]);
}

} // namespace TrafficControl
