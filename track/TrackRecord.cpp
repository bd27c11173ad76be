/*
 * Packs a track frame into a stream and unpacks it again. Reader and writer must handle the fields
 * in the same order, since the flags tell which fields are there but not where they lie.
 */
#include "track/TrackRecord.h"

namespace TrackRecord {

namespace {

// A NaN component counts as different.
bool differs(const Vector3D& v, float value) { return !(v.x == value && v.y == value && v.z == value); }

void writeVector(Stream& stream, const Vector3D& v) {
    stream.writeValue<float>(v.x);
    stream.writeValue<float>(v.y);
    stream.writeValue<float>(v.z);
}

// Separate statements fix the order x, y, z; function arguments could be evaluated in another
// order.
Vector3D readVector(Stream& stream) {
    Vector3D v;
    v.x = readExact<float>(stream);
    v.y = readExact<float>(stream);
    v.z = readExact<float>(stream);
    return v;
}

}  // namespace

void writeFrame(Stream& stream, const TrackFrame& frame) {
    // A frame with just a position and a wire height set gives flags 1 | 8 = 9.
    uint8_t flags = 0;
    if (differs(frame.position, 0.0f)) flags |= HasPosition;
    if (differs(frame.angles, 0.0f)) flags |= HasAngles;
    if (differs(frame.extra, 1.0f)) flags |= HasExtra;
    if (!(frame.wireHeight == 0.0f)) flags |= HasWireHeight;
    stream.writeValue<uint8_t>(flags);
    if (flags & HasPosition) writeVector(stream, frame.position);
    if (flags & HasAngles) writeVector(stream, frame.angles);
    if (flags & HasExtra) writeVector(stream, frame.extra);
    if (flags & HasWireHeight) stream.writeValue<float>(frame.wireHeight);
}

void readFrame(Stream& stream, TrackFrame* frame) {
    *frame = TrackFrame();
    // A short read throws and leaves the fields not yet read at their defaults.
    uint8_t flags = readExact<uint8_t>(stream);
    if (flags & HasPosition) frame->position = readVector(stream);
    if (flags & HasAngles) frame->angles = readVector(stream);
    if (flags & HasExtra) frame->extra = readVector(stream);
    if (flags & HasWireHeight) frame->wireHeight = readExact<float>(stream);
}

}  // namespace TrackRecord
