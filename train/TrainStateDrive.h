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

    // Set by standingAtPlatform: the marker lies ahead beyond where the
    // train counts as standing at it.
    bool drawsUp = false;
    // Set by standing: the marker of the platform the train stands held in;
    // the first update arrives there where the train stands.
    Scene::ObjectHandle arrivesHere;
    // Standing with power demanded and nothing pulling, or held by a buffer
    // stop it struck, seconds.
    float standingUnpowered = 0.0f;
    // Seconds to the next look at the cars' current collectors.
    float collectorTimer = 0.0f;

    using TrainState::TrainState;
    // For a train standing at a platform where its run ends (a terminus: it
    // stops there and changes ends, or its order's entry for the platform
    // hands it over): the marker lies behind the front within the train's
    // length (run past), or, with `shortOfIt`, ahead nearer than the next
    // block joint. The state arrives there at once, or draws up to the
    // marker first (drawsUp); null when the train stands anywhere else.
    static TrainStateDrive* standingAtPlatform(TrainCab* cab, TrainDriver* driver, const TrackPosition& lead,
                                               bool shortOfIt);
    // The state a standing train is taken on in. At a terminus platform it
    // arrives at once when at or past the marker; short of it, it first
    // stands in the stop state until the doors are closed and the cars have
    // their current, then draws up. Standing with the whole train within a
    // platform, short of a marker it stops at, while the signal ahead shows
    // the platform's departure hold, it arrives where it stands and leaves
    // as soon as the signal clears (the wait was its dwell). Anywhere else
    // the plain stop state, from which it draws up.
    static TrainState* standing(TrainCab* cab, TrainDriver* driver, const TrackPosition& lead);
    // The state a moving train is taken on in: past a terminus's marker (the
    // hand-over came too late for it to be seen) it stops at once and
    // arrives there instead of running on towards the buffer stop.
    static TrainStateDrive* running(TrainCab* cab, TrainDriver* driver, const TrackPosition& lead);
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
    // The marker of the platform the train stands held in, as `standing`
    // tells, or null.
    static Scene::TerrainTrackObject* heldInPlatform(TrainCab* cab, TrainDriver* driver, const TrackPosition& lead);
    // Whether this train stops at the platform marker; gives the action and
    // the order's entry for it.
    bool stopsAt(Scene::TerrainTrackObject* marker, uint32_t& action, TrafficControl::ServiceOrder*& entry) const;
    // The arrival's work at the marker; `waited`: the train stood held
    // there, and leaves without a dwell.
    TrainState* arrive(Scene::TerrainTrackObject* marker, uint32_t action, TrafficControl::ServiceOrder* entry,
                       int16_t& code, bool waited = false);
};
