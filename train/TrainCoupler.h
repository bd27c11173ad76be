#pragma once
// A coupler at a vehicle end: a track-bound scene object that links its
// vehicle to the coupled vehicle or to a buffer object, and carries the
// train-line signal mask of that coupling.
#include <cstdint>
#include <list>
#include "scene/DynamicTrackObject.h"
#include "scene/ObjectHandle.h"

class Train;
class TrainCab;
class TrainCar;
class TrainDriver;
class TrainWheel;
namespace Render {
class Mesh;
}
struct TrainCouplerDef;
struct CouplerContact;

class TrainCoupler : public Scene::DynamicTrackObject {
public:
    const TrainCouplerDef* definition = nullptr;
    Train* owner = nullptr;
    Train* coupledVehicle = nullptr;
    uint8_t coupledEnd = 0;        // the other vehicle's end number
    uint8_t engaged = 0;
    uint8_t electric = 0;
    uint32_t signalMask = 0;       // 0: not electric, separates groups
    Scene::ObjectHandle attachedObject;
    uint8_t impactContact = 0;
    float compression = 0.0f;
    uint32_t faultFlags = 0;       // bit 0: electric fault
    TrainDriver* driver = nullptr; // automatic driver of the cab at this end
    TrainCar* carBody = nullptr;   // carries the coupler's pose; null before car bodies
    TrainWheel* referenceWheel = nullptr; // the outermost wheelset at this end
    float offset = 0.0f;           // metres from the reference wheel along the track
    Render::Mesh* meshClosed = nullptr;
    Render::Mesh* meshOpen = nullptr;

    // A bare coupler on a piece, not part of a vehicle.
    TrainCoupler(Scene::World* world, Scene::Track* track, float t, int8_t direction);
    // The coupler of `owner` described by `definition`, listed on its piece.
    // It stands beyond the outermost wheelset of its end; a vehicle without
    // wheelsets puts it at `position`.
    TrainCoupler(Scene::World* world, Train* owner, const TrainCouplerDef* definition, TrackPosition position);
    ~TrainCoupler() override;

    // Open mesh while coupled (or holding an object) with the electric
    // coupling made, else the closed mesh.
    void updateMesh();
    // False when the electric coupling of a made coupling is open or faulty.
    bool isConnected() const;
    // The free coupler at the far end of the chain beyond this vehicle; null
    // when a vehicle on the way has no coupler at that end.
    TrainCoupler* findChainEnd();
    // The cab working at the free coupler at the far end of the chain beyond
    // `c` (the cab a coupling driver hands over to), or null.
    static TrainCab* farCab(TrainCoupler* c);
    // The free end of the consist on this coupler's side (ownSide) or beyond it.
    TrainCoupler* findConsistEnd(bool ownSide);
    // The coupler at the other end of its vehicle.
    TrainCoupler* otherEnd() const;
    // The coupler this one is coupled to, or null.
    TrainCoupler* partner() const;

    // Coupler `a`, moving, touched coupler `b`: couples, bounces or both.
    static void couple(TrainCoupler* a, TrainCoupler* b, float overlap);
    // Coupler `a` touched a scene object: a buffer stop holds it, anything
    // else is let go after the rebound.
    static void hitObject(TrainCoupler* a, Scene::ObjectHandle object, float overlap);

    // The vehicle end it sits at.
    int end() const;
    // Whether a train-line signal crosses this coupling.
    bool passesSignal(int signal) const;
    // Moves with its vehicle; the piece lists follow.
    void move(float distance);
    // The per-substep move of the consist step: a free coupler reports the
    // couplers, buffer stops and barriers it runs into.
    void updateContacts(float dt, float speed, std::list<CouplerContact>& contacts);
    // Pose of the coupler mesh along the line to the partner; needs a car body.
    void updatePose(float dt);
    void render() override;
    // Separates the coupling (or lets go of the buffer object), splits the
    // consist and pushes the detached side clear.
    void decouple();

private:
    void playSound(int16_t id);
};
