#pragma once
// Field readers of the special-object records: a record cut short raises
// StreamError 257 whatever kind of stream it comes from.
#include "foundation/Stream.h"
#include "foundation/Vector3D.h"

namespace Scene {
namespace SpecialRecord {

template <typename T>
T read(Stream& stream) {
    T value{};
    if (stream.read(&value, sizeof(T), 1) != 1) throw StreamError{257};
    return value;
}

inline Vector3D readVector(Stream& stream) {
    Vector3D v;
    v.x = read<float>(stream);
    v.y = read<float>(stream);
    v.z = read<float>(stream);
    return v;
}

inline void writeVector(Stream& stream, const Vector3D& v) {
    stream.writeValue<float>(v.x);
    stream.writeValue<float>(v.y);
    stream.writeValue<float>(v.z);
}

} // namespace SpecialRecord
} // namespace Scene
