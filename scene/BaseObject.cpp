#include "scene/BaseObject.h"
#include "foundation/FileKey.h"
#include "foundation/Stream.h"
#include "scene/World.h"

namespace Scene {

const VariableValue& BaseObject::emptyValue() {
    static const VariableValue empty;
    return empty;
}

BaseObject::BaseObject(uint32_t id_, World* world_) : world(world_), id(id_) { attach(); }

BaseObject::BaseObject(Stream& stream, uint32_t version, World* world_) : world(world_), id(0) {
    id = stream.readValue<uint32_t>();
    meshState.read(stream);
    uint16_t count = stream.readValue<uint16_t>();
    for (uint16_t i = 0; i < count; ++i) {
        uint32_t hash = stream.readValue<uint32_t>();
        uint8_t type = stream.readValue<uint8_t>();
        switch (type) {
        case 1: variables[hash] = VariableValue((int32_t)stream.readValue<int32_t>()); break;
        case 2: variables[hash] = VariableValue((uint32_t)stream.readValue<uint32_t>()); break;
        case 3: variables[hash] = VariableValue((float)stream.readValue<float>()); break;
        case 4: variables[hash] = VariableValue(stream.readValue<uint8_t>() == 1); break;
        case 5: variables[hash] = VariableValue(stream.readLine(3, false)); break;
        default: break; // nothing follows an unknown type
        }
    }
    attach();
}

void BaseObject::attach() {
    handleBlock = new HandleBlock();
    handleBlock->id = id;
    handleBlock->count = 1;
    handleBlock->alive = 1;
    if (id != 0 && world) world->addObject(this);
}

BaseObject::~BaseObject() {
    if (handleBlock) {
        handleBlock->alive = 0;
        ObjectHandle::release(handleBlock);
        handleBlock = nullptr;
    }
}

void BaseObject::update(float dt) {
    for (auto& part : meshState.parts) part.second.update(dt, this);
    variable(String("#frametime")).setFloat(dt);
}

void BaseObject::save(Stream& stream) {
    stream.writeValue<uint32_t>(id);
    meshState.write(stream);
    // A variable without a type holds nothing and is not read back (a look-up
    // of a missing name leaves such an entry behind): it is not written.
    uint16_t typed = 0;
    for (const auto& entry : variables)
        if (entry.second.type >= 1 && entry.second.type <= 5 && typed < 0xFFFF) ++typed;
    stream.writeValue<uint16_t>(typed);
    uint16_t written = 0;
    for (const auto& entry : variables) {
        const VariableValue& value = entry.second;
        uint8_t type = value.type;
        if (type < 1 || type > 5 || written == typed) continue;
        ++written;
        stream.writeValue<uint32_t>(entry.first);
        stream.writeValue<uint8_t>(type);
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

const VariableValue& BaseObject::findVariable(uint32_t hash) const {
    auto found = variables.find(hash);
    return found == variables.end() ? emptyValue() : found->second;
}

VariableValue& BaseObject::variable(const String& name) { return variable(hashName(name)); }

VariableValue& BaseObject::variable(uint32_t hash) { return variables[hash]; }

SubMeshSelection& BaseObject::subMeshSelection(uint8_t key) { return meshState.selections[key]; }

void BaseObject::setMovingPartTarget(uint8_t key, float target) {
    auto found = meshState.parts.find(key);
    if (found != meshState.parts.end()) found->second.target = target;
}

} // namespace Scene
