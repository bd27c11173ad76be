#pragma once
// A coupler at a vehicle end: a track-bound scene object that links its
// vehicle to the coupled vehicle or to a buffer object, and carries the
// train-line signal mask of that coupling.
#include <cstdint>
#include <list>
#include "scene/DynamicTrackObject.h"
#include "scene/ObjectHandle.h"

class Train;
class TrainDriver;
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
    uint8_t faultFlags = 0;        // bit 0: electric fault
    TrainDriver* driver = nullptr; // automatic driver of the cab at this end

    // A bare coupler on a piece, not part of a vehicle.
    TrainCoupler(Scene::World* world, Scene::Track* track, float t, int8_t direction);
    // The coupler of `owner` described by `definition`, standing at `position`
    // and listed on its piece.
    TrainCoupler(Scene::World* world, Train* owner, const TrainCouplerDef* definition, TrackPosition position);
    ~TrainCoupler() override;

    // The vehicle end it sits at.
    int end() const;
    // Whether a train-line signal crosses this coupling.
    bool passesSignal(int signal) const;
    // Moves with its vehicle; the piece lists follow.
    void move(float distance);
    // The per-substep move of the consist step. Contact detection belongs to
    // the coupling logic and is not done here yet: the coupler only moves.
    void updateContacts(float dt, float speed, std::list<CouplerContact>& contacts);
    // Pose of the coupler mesh; follows the car body once car bodies exist.
    void updatePose(float dt) {}
    // Separates the coupling (or the buffer object) and rebuilds the consists
    // on both sides.
    void decouple();
};
