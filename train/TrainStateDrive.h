#pragma once
// Drives between stops: keeps to the protection speed and brakes by braking
// curves for stopping points, gates, vehicles and platform stops ahead.
#include "scene/ObjectHandle.h"
#include "train/BrakingCurve.h"
#include "train/TrainState.h"

namespace TrafficControl {
class ServiceOrder;
}

class TrainStateDrive : public TrainState {
public:
    float permissionTimer = 0.0f;  // seconds to the next permission request
    // The platform stop braked for in the last update and how far ahead it was.
    Scene::ObjectHandle stopTarget;
    float stopTargetDistance = 0.0f;
    // A platform stop the train ran past: it brakes to a stand and arrives there.
    Scene::ObjectHandle overrun;

    using TrainState::TrainState;
    // For a train standing at a platform where it stops and changes ends (a
    // terminus): the marker lies behind the front within the train's length
    // (run past), or, with `shortOfIt`, ahead nearer than the next block
    // joint. The state arrives there at once, or draws up to the marker
    // first; null when the train stands anywhere else.
    static TrainStateDrive* standingAtPlatform(TrainCab* cab, TrainDriver* driver, const TrackPosition& lead,
                                               bool shortOfIt);
    void enter() override;
    TrainState* update(float dt, int16_t& code) override;

    // Stopping points and gates; its distance sets their search reach.
    static const BrakingCurve curveStop;
    // Vehicles ahead, and with the approach flag.
    static const BrakingCurve curveVehicle;
    static const BrakingCurve curveApproach;
    // Platform stops.
    static const BrakingCurve curvePlatform;

private:
    // Whether this train stops at the platform marker; gives the action and
    // the order's entry for it.
    bool stopsAt(Scene::TerrainTrackObject* marker, uint32_t& action, TrafficControl::ServiceOrder*& entry) const;
    TrainState* arrive(Scene::TerrainTrackObject* marker, uint32_t action, TrafficControl::ServiceOrder* entry, int16_t& code);
};
