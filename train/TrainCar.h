#pragma once
// A car body of a vehicle: its meshes placed between two joints (bogies or
// other car bodies of the vehicle), a small roll vibration, the light parts
// and scroll-sign values, and the couplers and cabs mounted on it, which it
// creates, updates, draws and deletes. Not registered with the world.
#include <cstdint>
#include <list>
#include <vector>

#include "foundation/Matrix4x4.h"
#include "scene/DynamicObject.h"
#include "track/TrackPosition.h"

class Train;
class TrainCab;
class TrainCoupler;
class TrainDoor;
class TrainPantograph;
struct TrainCarDef;
struct TrainCarMeshDef;

struct TrainCarMesh {
    const TrainCarMeshDef* definition;
    Render::Mesh* mesh;
    Matrix4x4 matrix;  // recomputed at each render for a mesh with its own transform
};

class TrainCar : public Scene::DynamicObject {
public:
    const TrainCarDef* definition;
    Train* vehicle;
    std::vector<TrainCarMesh> meshes;
    Scene::DynamicObject* jointCarriers[2] = {nullptr, nullptr};
    uint8_t jointReversed[2] = {0, 0};
    std::list<TrainCoupler*> couplers;          // owned
    std::list<TrainCab*> cabs;                  // owned
    std::list<TrainDoor*> doors;                // owned
    std::list<TrainPantograph*> pantographs;    // owned
    float vibrationPhase = 0.0f;
    float rollVibration = 0.0f;
    float vibrationAmplitude = 0.0f;
    float scrollSigns[3] = {0.0f, 0.0f, 0.0f};
    uint8_t headLights = 0, tailLights = 0;

    // Creates the equipment of the record and binds the joints to the
    // vehicle's bogies or earlier car bodies. `vehiclePosition` places the
    // couplers of a vehicle without wheelsets.
    TrainCar(Scene::World* world, Train* vehicle, const TrainCarDef* definition,
             const TrackPosition* vehiclePosition = nullptr);
    ~TrainCar() override;

    // Vibration, lights, placement between the joints, then the equipment.
    void updateBody(float dt, float speed);
    void render() override;
    VariableValue getSystemVariable(const String& name) override;

    // Vibration target for a speed and a random share r in [0, 1].
    static float vibrationTarget(float speed, float r);

private:
    void updateLights();
    // Point and angles of joint `index`'s carrier; false without a carrier.
    bool jointPoint(int index, Vector3D& point, Vector3D& angles) const;
};
