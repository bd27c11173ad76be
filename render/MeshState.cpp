/*
 * Moves lamp values toward the targets their conditions choose, and stores a mesh state as a
 * compact record. Lamp values are not in the record; it holds the selections, colour, mode and
 * flags. recordSize(), write() and read() describe the same layout and must change together.
 */
#include "render/MeshState.h"

#include <cmath>

#include "foundation/Stream.h"
#include "render/MeshMovingPart.h"

namespace {

void readExact(Stream& stream, void* destination, unsigned size) {
    if (stream.read(destination, size, 1) != 1) throw StreamError{257};
}

template <typename T> T readValue(Stream& stream) {
    T value{};
    readExact(stream, &value, sizeof(T));
    return value;
}

} // namespace

MovingPartState::MovingPartState(const MeshMovingPart* part_) : part(part_) {
    if (part) value = target = part->initialValue;
}

void MovingPartState::update(float dt, Scene::BaseObject* object) {
    if (!part) return;
    // When no state's conditions hold, the target from an earlier call stays in force.
    for (const MeshPartState& state : part->states) {
        if (state.conditions.holds(object)) {
            target = state.target;
            break;
        }
    }
    if (value == target) return;
    // A duration of 0 (or less) changes the value in one step.
    float step = part->duration > 0.0f ? dt / part->duration : HUGE_VALF;
    // Falling ignores the delay. With a duration of 2 and dt of 0.5, each call moves the value by
    // 0.25, stopping at the target.
    if (value > target) {
        value -= step;
        if (value < target) value = target;
        return;
    }
    // With a delay of 1 and dt of 0.4, three calls only wait and the fourth rises. The timer
    // clears only when a rise reaches its target.
    if (part->delay > delayTimer) {
        delayTimer += dt;
        return;
    }
    value += step;
    if (value >= target) {
        value = target;
        delayTimer = 0.0f;
    }
}

unsigned MeshState::recordSize() const {
    size_t n = selections.size() > 255 ? 255 : selections.size();
    // One count byte, seven bytes per selection and three 32-bit words: two selections make 27
    // bytes.
    return (unsigned)(1 + n * 7 + 12);
}

void MeshState::write(Stream& stream) const {
    uint8_t count = selections.size() > 255 ? 255 : (uint8_t)selections.size();
    stream.writeValue(count);
    uint8_t written = 0;
    for (const auto& entry : selections) {
        if (written == count) break;
        stream.writeValue(entry.first);
        stream.writeValue(entry.second.flags);
        stream.writeValue(entry.second.variant);
        stream.writeValue(entry.second.extra);
        ++written;
    }
    stream.writeValue(colour);
    stream.writeValue(drawMode);
    stream.writeValue(flags);
}

void MeshState::read(Stream& stream) {
    uint8_t count = readValue<uint8_t>(stream);
    for (unsigned i = 0; i < count; ++i) {
        uint8_t key = readValue<uint8_t>(stream);
        SubMeshSelection selection;
        selection.flags = readValue<uint8_t>(stream);
        selection.variant = readValue<uint8_t>(stream);
        selection.extra = readValue<int32_t>(stream);
        selections[key] = selection;
    }
    colour = readValue<uint32_t>(stream);
    drawMode = readValue<uint32_t>(stream);
    flags = readValue<uint32_t>(stream);
}
