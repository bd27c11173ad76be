#pragma once
// Base of the scene objects that move (vehicles and their parts, persons):
// a mesh, a position, angles, a scale and a velocity, from which every update
// builds the world matrix. A mesh with a mesh tree gets an animation player
// and is drawn with one matrix per mesh node. Owners write the pose fields
// and read worldMatrix directly.
#include "foundation/Matrix4x4.h"
#include "foundation/Vector3D.h"
#include "scene/BaseObject.h"

namespace Render {
class Mesh;
}

namespace Scene {

class AnimationPlayer;

class DynamicObject : public BaseObject {
public:
    AnimationPlayer* animationPlayer = nullptr; // owned; null without animation
    Render::Mesh* mesh;                         // not owned
    Vector3D position;
    Vector3D angles;                 // pitch, heading, roll (radians)
    Vector3D scale{1.0f, 1.0f, 1.0f};
    Vector3D velocity;               // metres per second
    Matrix4x4 worldMatrix;           // built by update; all zero before the first

    // With a mesh: its lamp-part states, and a player (drawMode 1) when it
    // names a mesh tree that loads and has nodes.
    DynamicObject(uint32_t id, World* world, Render::Mesh* mesh);
    ~DynamicObject() override;

    // Lamp parts and "#frametime", then moves by velocity, rebuilds the world
    // matrix and advances the animation.
    void update(float dt) override;
    // Queues the mesh with the world matrix, or with the node matrices.
    void render() override;
    // Deletes the object.
    void destroy() override { delete this; }

    // Switches the mesh, re-creating the sub-mesh selections and lamp-part
    // states from it; null only clears the pointer. The player stays.
    void setMesh(Render::Mesh* mesh);
};

} // namespace Scene
