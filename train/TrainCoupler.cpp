#include "train/TrainCoupler.h"

#include "track/Track.h"
#include "track/TrackEvent.h"
#include "train/Consist.h"
#include "train/Train.h"
#include "train/TrainCarDef.h"
#include "train/TrainXML.h"
#include "train/TrainLine.h"

TrainCoupler::TrainCoupler(Scene::World* world, Scene::Track* track, float t, int8_t direction)
    : Scene::DynamicTrackObject(0, world, nullptr, track, t, track ? t * track->length : 0.0f, direction) {}

TrainCoupler::TrainCoupler(Scene::World* world, Train* owner_, const TrainCouplerDef* definition_,
                           TrackPosition position)
    : Scene::DynamicTrackObject(0, world, nullptr, position.track, position.t, position.distance,
                                position.direction),
      definition(definition_), owner(owner_) {
    trackPosition = position;
    if (trackPosition.track) trackPosition.track->addVehicle(handle());
}

TrainCoupler::~TrainCoupler() {
    if (owner && trackPosition.track) trackPosition.track->removeVehicle(handle());
}

int TrainCoupler::end() const { return definition && definition->id == 1 ? 1 : 0; }

bool TrainCoupler::passesSignal(int signal) const {
    switch (signal) {
    case TRAINLINE_POWER:
    case TRAINLINE_ACCELERATION:
    case TRAINLINE_DIRECTION:
        return (signalMask & TRAINCOUPLER_POWER) != 0;
    case TRAINLINE_BRAKE_RELEASE:
    case TRAINLINE_PIPE_BRAKE:
    case TRAINLINE_SCROLLSIGN1:
    case TRAINLINE_SCROLLSIGN2:
    case TRAINLINE_SCROLLSIGN3:
        return true;
    case TRAINLINE_CAB_ACTIVE:
        return (signalMask & TRAINCOUPLER_BRAKES) != 0 ||
               (owner && owner->definition && owner->definition->airBrakeType == TRAINAIRBRAKE_PIPE);
    case TRAINLINE_PRIMARY_BRAKE:
    case TRAINLINE_SECONDARY_BRAKE:
    case TRAINLINE_EMERGENCY:
        return (signalMask & TRAINCOUPLER_BRAKES) != 0;
    case TRAINLINE_UNLOCK_LEFT:
    case TRAINLINE_OPEN_LEFT:
    case TRAINLINE_UNLOCK_RIGHT:
    case TRAINLINE_OPEN_RIGHT:
    case TRAINLINE_LOCK_DOORS:
    case TRAINLINE_CLOSE_DOORS:
        return (signalMask & TRAINCOUPLER_DOORS) != 0;
    case TRAINLINE_SHOES_RAISE:
    case TRAINLINE_SHOES_LOWER:
        return (signalMask & TRAINCOUPLER_SHOES) != 0;
    case TRAINLINE_PANTOGRAPHS_RAISE:
    case TRAINLINE_PANTOGRAPHS_LOWER:
        return (signalMask & TRAINCOUPLER_PANTOGRAPHS) != 0;
    default:
        return false;
    }
}

void TrainCoupler::move(float distance) {
    Scene::Track* before = trackPosition.track;
    if (coupledVehicle || attachedObject.isAlive()) {
        trackPosition.move(distance);
    } else {
        std::vector<TrackEvent> passed;  // passed objects are told; the list is not needed
        trackPosition.moveCollect(distance, handle(), passed);
    }
    if (trackPosition.track != before) {
        if (before) before->removeVehicle(handle());
        if (trackPosition.track) trackPosition.track->addVehicle(handle());
    }
}

void TrainCoupler::updateContacts(float dt, float speed, std::list<CouplerContact>&) { move(dt * speed); }

void TrainCoupler::decouple() {
    Train* other = coupledVehicle;
    if (other) {
        TrainCoupler* partner = other->couplers[coupledEnd];
        if (partner && partner->coupledVehicle == owner) {
            partner->coupledVehicle = nullptr;
            partner->engaged = partner->electric = 0;
            partner->signalMask = 0;
        }
    }
    coupledVehicle = nullptr;
    engaged = electric = 0;
    signalMask = 0;
    attachedObject = Scene::ObjectHandle();
    if (owner) new Consist(world, owner);
    if (other) new Consist(world, other);
}
