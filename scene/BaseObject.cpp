/*
 * Keeps an object's identity, mesh state and typed variables, and reads and writes them as a
 * stream. Both constructors end in attach, which makes the handle block and enters the object in
 * its world. Variables are kept by name hash; those the program changes while running go through
 * setRunningVariable, which remembers the map's own value so that save can write that instead. The
 * loading constructor and save must keep the same field order and type numbers.
 */
#include "scene/BaseObject.h"

#include <utility>
#include <vector>

#include "foundation/FileKey.h"
#include "foundation/Stream.h"
#include "scene/World.h"

namespace Scene {

const VariableValue& BaseObject::emptyValue() {
    // One shared instance, so references to it stay valid after the call returns.
    static const VariableValue empty;
    return empty;
}

BaseObject::BaseObject(uint32_t id_, World* world_) : world(world_), id(id_) { attach(); }

BaseObject::BaseObject(Stream& stream, uint32_t version, World* world_) : world(world_), id(0) {
    id = stream.readValue<uint32_t>();
    meshState.read(stream);
    uint16_t count = stream.readValue<uint16_t>();
    for (uint16_t i = 0; i < count; ++i) {
        // If a hash occurs twice, the later entry replaces the earlier one.
        uint32_t hash = stream.readValue<uint32_t>();
        uint8_t type = stream.readValue<uint8_t>();
        switch (type) {
        case 1: variables[hash] = VariableValue((int32_t)stream.readValue<int32_t>()); break;
        case 2: variables[hash] = VariableValue((uint32_t)stream.readValue<uint32_t>()); break;
        case 3: variables[hash] = VariableValue((float)stream.readValue<float>()); break;
        // Only the byte 1 reads as true.
        case 4: variables[hash] = VariableValue(stream.readValue<uint8_t>() == 1); break;
        case 5: variables[hash] = VariableValue(stream.readLine(3, false)); break;
        default: break; // nothing follows an unknown type
        }
    }
    // Comes last because attach needs the id that was read, and the world then receives an object
    // with its variables in place.
    attach();
}

void BaseObject::attach() {
    handleBlock = new HandleBlock();
    handleBlock->id = id;
    // This count is the object's own, given back in the destructor.
    handleBlock->count = 1;
    handleBlock->alive = 1;
    // An object with id 0 gets a handle block but is not entered in the world.
    if (id != 0 && world) world->addObject(this);
}

BaseObject::~BaseObject() {
    if (handleBlock) {
        // Marked dead before the release, so handles that still share the block can see that the
        // object is gone.
        handleBlock->alive = 0;
        ObjectHandle::release(handleBlock);
        handleBlock = nullptr;
    }
}

void BaseObject::update(float dt) {
    for (auto& part : meshState.parts) part.second.update(dt, this);
    // Hashed once for all objects, as the name does not change.
    static const uint32_t frameTime = hashName(String("#frametime"));
    setRunningVariable(frameTime, VariableValue(dt));
}

namespace {

// The same type and value (a NaN float is never the same).
bool sameValue(const VariableValue& a, const VariableValue& b) {
    return a.type == b.type && (a.type == VARIABLE_NONE || a == b);
}

}  // namespace

// If the map holds 5 and the program sets 7 and then 8, held stays 5. If a tool then writes 9, the
// next call finds 9 instead of 8 and makes 9 the held value.
void BaseObject::setRunningVariable(uint32_t hash, const VariableValue& value) {
    VariableValue& slot = variable(hash);
    auto found = runningValues.find(hash);
    // The first call takes the slot as the map's value. A variable that did not exist is held
    // without a type, and save leaves it out.
    if (found == runningValues.end())
        found = runningValues.emplace(hash, RunningValue{slot, VariableValue()}).first;
    else if (!sameValue(slot, found->second.set))
        found->second.held = slot;  // a tool or the user changed it: the map holds that now
    slot = value;
    found->second.set = value;
}

void BaseObject::save(Stream& stream) {
    stream.writeValue<uint32_t>(id);
    meshState.write(stream);
    // A running variable is written as the map held it. A variable without a
    // type holds nothing and is not read back (a look-up of a missing name
    // leaves such an entry behind): it is not written.
    std::vector<std::pair<uint32_t, const VariableValue*>> kept;
    for (const auto& entry : variables) {
        const VariableValue* value = &entry.second;
        auto running = runningValues.find(entry.first);
        // A value that differs from the last one set was changed from outside, so it is written as
        // it stands.
        if (running != runningValues.end() && sameValue(*value, running->second.set)) value = &running->second.held;
        // Stops at 65535 entries so that the 16-bit count written below matches what follows it.
        if (value->type >= 1 && value->type <= 5 && kept.size() < 0xFFFF) kept.emplace_back(entry.first, value);
    }
    // The count goes before the entries, which is why they are gathered first.
    stream.writeValue<uint16_t>(uint16_t(kept.size()));
    for (const auto& entry : kept) {
        const VariableValue& value = *entry.second;
        const uint8_t type = value.type;
        stream.writeValue<uint32_t>(entry.first);
        stream.writeValue<uint8_t>(type);
        // Each case has to write what the loading constructor reads for that type, or everything
        // after it in the stream is misread.
        switch (type) {
        case 1: stream.writeValue<int32_t>(value.toInt()); break;
        case 2: stream.writeValue<uint32_t>(value.toUInt()); break;
        case 3: stream.writeValue<float>(value.toFloat()); break;
        case 4: stream.writeValue<uint8_t>(value.toBool() ? 1 : 0); break;
        case 5: stream.writeString(value.toString(), 4, 0); break;
        default: break;
        }
    }
}

VariableValue BaseObject::getSystemVariable(const String& name) { return emptyValue(); }

bool BaseObject::hasVariable(const String& name) const { return hasVariable(hashName(name)); }

bool BaseObject::hasVariable(uint32_t hash) const { return variables.count(hash) != 0; }

const VariableValue& BaseObject::findVariable(const String& name) const {
    return findVariable(hashName(name));
}

// Adds nothing to the map when the name is missing, unlike variable().
const VariableValue& BaseObject::findVariable(uint32_t hash) const {
    auto found = variables.find(hash);
    return found == variables.end() ? emptyValue() : found->second;
}

VariableValue& BaseObject::variable(const String& name) { return variable(hashName(name)); }

// Creates a typeless entry for a missing hash, after which hasVariable answers true.
VariableValue& BaseObject::variable(uint32_t hash) { return variables[hash]; }

SubMeshSelection& BaseObject::subMeshSelection(uint8_t key) { return meshState.selections[key]; }

void BaseObject::setMovingPartTarget(uint8_t key, float target) {
    // Looks the part up without creating it, so an unknown key is ignored.
    auto found = meshState.parts.find(key);
    if (found != meshState.parts.end()) found->second.target = target;
}

} // namespace Scene
