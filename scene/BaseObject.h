#pragma once
// Root of everything that lives in the scene world: an id and a counted
// handle, the drawing state of its mesh, named variables, and the record that
// begins every object record of a map file.
#include <cstdint>
#include <map>
#include "foundation/String.h"
#include "foundation/VariableValue.h"
#include "foundation/Vector3D.h"
#include "render/MeshState.h"
#include "scene/HandleBlock.h"
#include "scene/ObjectHandle.h"

class Stream;

namespace Scene {

class World;

class BaseObject {
public:
    World* world;
    uint32_t id;                 // 0: not registered with the world
    uint8_t inUpdateList = 0;    // set once by the world, never cleared
    MeshState meshState;
    std::map<uint32_t, VariableValue> variables; // by hashName of the name
    HandleBlock* handleBlock = nullptr;

    // Registers with the world when id is not 0.
    BaseObject(uint32_t id, World* world);
    // Reads the scene-object record, then registers like the other
    // constructor. A StreamError leaves no object and reaches the caller.
    BaseObject(Stream& stream, uint32_t version, World* world);
    BaseObject(const BaseObject&) = delete;
    BaseObject& operator=(const BaseObject&) = delete;

    // Advances the lamp parts and sets "#frametime" (a running value).
    virtual void update(float dt);
    virtual void render() {}
    // Writes the scene-object record.
    virtual void save(Stream& stream);
    virtual void resolveLinks() {}
    virtual void connectControl() {}
    virtual bool pickPoint(Vector3D* hit) { return false; }
    // Removes the object from the scene and deletes it.
    virtual void destroy() = 0;
    // Values computed on request for names beginning with "@"; empty here.
    virtual VariableValue getSystemVariable(const String& name);
    // Marks the handle block dead and drops the object's reference.
    virtual ~BaseObject();

    // A new handle of this object.
    ObjectHandle handle() { return ObjectHandle(this, handleBlock); }

    bool hasVariable(const String& name) const;
    bool hasVariable(uint32_t hash) const;
    // The stored value or the shared empty value; never inserts.
    const VariableValue& findVariable(const String& name) const;
    const VariableValue& findVariable(uint32_t hash) const;
    // The stored value, inserted empty when missing.
    VariableValue& variable(const String& name);
    VariableValue& variable(uint32_t hash);

    // Sets a variable that the running world keeps up to date ("#frametime",
    // a signal's "state"). A save writes such a variable as the map held it
    // before the running world set it (not at all where it held none), unless
    // something else has changed it since: running alone never changes the
    // saved map.
    void setRunningVariable(uint32_t hash, const VariableValue& value);

    // The selection of a sub-mesh key, inserted as {0, 255, 0} when missing.
    SubMeshSelection& subMeshSelection(uint8_t key);
    // Sets the target of the lamp part of that key, if there is one.
    void setMovingPartTarget(uint8_t key, float target);

    static const VariableValue& emptyValue();

private:
    // Per running variable: the value the map held, and the value the
    // running world set last.
    struct RunningValue {
        VariableValue held, set;
    };
    std::map<uint32_t, RunningValue> runningValues;

    void attach();
};

} // namespace Scene
