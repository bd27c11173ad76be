/*
 * Applies one numbered control signal to a vehicle and passes it on through its couplers, so that
 * a single call works its way along the coupled vehicles. Each vehicle first changes its own
 * demands, doors, shoes, pantographs or signs, then calls the same method on its neighbours,
 * leaving out the one the signal came from. Signals that depend on the side or the direction of
 * travel are swapped wherever two vehicles stand turned against each other.
 */
#include "train/TrainLine.h"

#include "train/DrivingMode.h"
#include "scene/SoundBase.h"
#include "scene/Sound3D.h"
#include "train/Train.h"
#include "train/TrainBogie.h"
#include "train/TrainCar.h"
#include "train/TrainCoupler.h"
#include "train/TrainDoor.h"
#include "train/TrainPantograph.h"
#include "train/TrainXML.h"

// `value` must point to the type listed for the signal in TrainLine.h, since the casts check
// nothing; door, shoe and pantograph signals never read it and may pass null. `from` is the
// neighbour that sent the signal.
void Train::sendTrainLine(int signal, const void* value, Train* from) {
    switch (signal) {
    case TRAINLINE_POWER: powerDemand = *static_cast<const float*>(value); break;
    case TRAINLINE_ACCELERATION: accelerationDemand = *static_cast<const float*>(value); break;
    case TRAINLINE_DIRECTION: direction = *static_cast<const int8_t*>(value); break;
    case TRAINLINE_BRAKE_RELEASE:
        // Outside arcade mode the vehicle keeps its brake demands, yet the signal still travels
        // on. A release also clears the emergency brake, while an application leaves that flag
        // alone.
        if (arcadeMode) {
            if (*static_cast<const bool*>(value)) {
                primaryBrakeDemand = secondaryBrakeDemand = pipeBrakeDemand = 0.0f;
                emergency = 0;
            } else {
                primaryBrakeDemand = secondaryBrakeDemand = pipeBrakeDemand = 1.0f;
            }
        }
        break;
    case TRAINLINE_CAB_ACTIVE: cabActive = *static_cast<const bool*>(value) ? 1 : 0; break;
    case TRAINLINE_PIPE_BRAKE: pipeBrakeDemand = *static_cast<const float*>(value); break;
    case TRAINLINE_PRIMARY_BRAKE: primaryBrakeDemand = *static_cast<const float*>(value); break;
    case TRAINLINE_SECONDARY_BRAKE: secondaryBrakeDemand = *static_cast<const float*>(value); break;
    case TRAINLINE_EMERGENCY: emergency = *static_cast<const bool*>(value) ? 1 : 0; break;
    case TRAINLINE_UNLOCK_LEFT:
        if (!(disabledEquipment & DoorsOff))
            for (TrainDoor* d : leftDoors) d->unlock();
        break;
    case TRAINLINE_OPEN_LEFT:
        if (!(disabledEquipment & DoorsOff))
            for (TrainDoor* d : leftDoors) d->open(false);
        break;
    case TRAINLINE_UNLOCK_RIGHT:
        if (!(disabledEquipment & DoorsOff))
            for (TrainDoor* d : rightDoors) d->unlock();
        break;
    case TRAINLINE_OPEN_RIGHT:
        if (!(disabledEquipment & DoorsOff))
            for (TrainDoor* d : rightDoors) d->open(false);
        break;
    case TRAINLINE_LOCK_DOORS:
        // Locking and closing ignore DoorsOff, unlike unlocking and opening: switched-off door
        // equipment can still be shut.
        for (TrainDoor* d : leftDoors) d->lock();
        for (TrainDoor* d : rightDoors) d->lock();
        break;
    case TRAINLINE_CLOSE_DOORS:
        for (TrainDoor* d : leftDoors) d->close(true);
        for (TrainDoor* d : rightDoors) d->close(true);
        break;
    case TRAINLINE_SHOES_RAISE:
        for (TrainBogie* b : bogies) b->shoesRaised = 1;
        break;
    case TRAINLINE_SHOES_LOWER:
        for (TrainBogie* b : bogies) b->shoesRaised = 0;
        break;
    case TRAINLINE_PANTOGRAPHS_RAISE:
        if (!(disabledEquipment & PantographOff))
            for (TrainPantograph* p : pantographs) p->raise();
        break;
    case TRAINLINE_PANTOGRAPHS_LOWER:
        // Contact has to be asked before the loop below, because lower() clears it. The first
        // pantograph stands for the whole vehicle, so the sound plays once at most.
        if (!pantographs.empty() && !sounds.empty() && pantographs[0]->inContact()) {
            for (size_t i = 0; i < sounds.size() && i < definition->sounds.size(); ++i) {
                if (definition->sounds[i].id != TRAINSOUND_PANTOLOWERFULL) continue;
                if (sounds[i]) {
                    Vector3D at = pantographs[0]->worldPosition(), still;
                    sounds[i]->playAt(&at, definition->sounds[i].range, &still, 1.0f);
                }
                // Leaves only the search loop; the first matching definition ends it even if its
                // sound was not loaded.
                break;
            }
        }
        for (TrainPantograph* p : pantographs) p->lower();
        break;
    case TRAINLINE_SCROLLSIGN1:
    case TRAINLINE_SCROLLSIGN2:
    case TRAINLINE_SCROLLSIGN3:
        for (TrainCar* car : cars) car->scrollSigns[signal - TRAINLINE_SCROLLSIGN1] = *static_cast<const float*>(value);
        break;
    default:
        // An unknown signal ends here and is not passed on.
        return;
    }

    for (int end = 0; end < 2; ++end) {
        TrainCoupler* c = couplers[end];
        // Without the test against `from` two coupled vehicles would send the signal back and
        // forth forever.
        if (!c || !c->passesSignal(signal) || !c->coupledVehicle || c->coupledVehicle == from) continue;
        Train* next = c->coupledVehicle;
        // Unlike ends joined mean both vehicles face the same way, so the signal goes on
        // unchanged.
        if (c->coupledEnd != end) {
            next->sendTrainLine(signal, value, this);
            continue;
        }
        switch (signal) {
        case TRAINLINE_DIRECTION: {
            // A +1 arrives as -1 in a turned neighbour; if the next one is turned again it gets
            // +1, matching the sender.
            int8_t negated = int8_t(-*static_cast<const int8_t*>(value));
            next->sendTrainLine(signal, &negated, this);
            break;
        }
        case TRAINLINE_UNLOCK_LEFT: next->sendTrainLine(TRAINLINE_UNLOCK_RIGHT, nullptr, this); break;
        case TRAINLINE_OPEN_LEFT: next->sendTrainLine(TRAINLINE_OPEN_RIGHT, nullptr, this); break;
        case TRAINLINE_UNLOCK_RIGHT: next->sendTrainLine(TRAINLINE_UNLOCK_LEFT, nullptr, this); break;
        case TRAINLINE_OPEN_RIGHT: next->sendTrainLine(TRAINLINE_OPEN_LEFT, nullptr, this); break;
        default: next->sendTrainLine(signal, value, this); break;
        }
    }
}
