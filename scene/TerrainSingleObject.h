#pragma once
// The ordinary placed object of a map: one mesh at a position, turned by
// pitch, heading and roll and scaled along its axes. It may be animated
// through the mesh's mesh tree, show sub-meshes that follow its state, mirror
// a switch, and starts the looping sounds of its mesh.
#include "foundation/Matrix4x4.h"
#include "scene/TerrainObject.h"

namespace Scene {

class TerrainSingleObject : public TerrainObject {
public:
    Vector3D position;      // world position, metres
    Vector3D angles;        // pitch, heading, roll, radians
    Vector3D scale;
    Vector3D drawPosition;  // culling, level of detail and sorting point of the draw
    uint32_t reserved = 0;  // kept as read
    Matrix4x4 worldMatrix;  // scale x rotation x translation

    TerrainSingleObject(uint32_t id, World* world, TerrainTile* tile, Render::Mesh* mesh, const Vector3D* position,
                        const Vector3D* angles, const Vector3D* scale);
    // Reads the record that follows type byte 1; StreamError reaches the caller.
    TerrainSingleObject(Stream& stream, uint32_t version, World* world, TerrainTile* tile);

    void update(float dt) override;
    void render() override;
    // Type byte 1, the terrain-object record, then the single-object fields.
    void save(Stream& stream) override;
    // Where the mouse ray meets the mesh's pick triangles, in world space.
    bool pickPoint(Vector3D* hit) override;
    // "@stateid": the state of the animation now playing (with a player).
    VariableValue getSystemVariable(const String& name) override;
    // The segment against the collision triangles; hits beyond its end miss.
    bool intersectSegment(const Vector3D* from, const Vector3D* to, Vector3D* hit) override;
    void setMesh(Render::Mesh* mesh) override;

    // worldMatrix from position, angles and scale.
    void buildWorldMatrix();

private:
    void zeroFields();
    void setUpAnimation();
    void startSounds();
};

} // namespace Scene
