#pragma once
// Base of the scene objects that move (vehicles and their parts, persons).
// The world updates and renders them through its update and render lists.
#include "scene/BaseObject.h"

namespace Render {
class Mesh;
}

namespace Scene {

class DynamicObject : public BaseObject {
public:
    Render::Mesh* mesh; // not owned

    DynamicObject(uint32_t id, World* world, Render::Mesh* mesh) : BaseObject(id, world), mesh(mesh) {}
    // Deletes the object.
    void destroy() override { delete this; }
};

} // namespace Scene
