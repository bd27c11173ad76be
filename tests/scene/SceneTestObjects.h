#pragma once
// Small scene objects for the world and object tests.
#include <functional>
#include "scene/BaseObject.h"
#include "scene/DynamicObject.h"

// A placed object that only records its updates.
class PlainObject : public Scene::BaseObject {
public:
    using Scene::BaseObject::BaseObject;
    void destroy() override { delete this; }
    VariableValue getSystemVariable(const String& name) override {
        if (name == "@answer") return VariableValue((int32_t)42);
        return Scene::BaseObject::getSystemVariable(name);
    }
};

// A moving object that runs a callback in its update.
class MovingObject : public Scene::DynamicObject {
public:
    std::function<void(MovingObject*)> onUpdate;
    int updates = 0;

    MovingObject(uint32_t id, Scene::World* world) : Scene::DynamicObject(id, world, nullptr) {}
    void update(float dt) override {
        ++updates;
        Scene::DynamicObject::update(dt);
        if (onUpdate) onUpdate(this);
    }
};
