// The per-substep cab update: signs, doors, handles, levers, summaries and
// the demands sent along the train line.
#include <cmath>

#include "scene/Sound2D.h"
#include "train/Consist.h"
#include "train/Train.h"
#include "train/TrainCab.h"
#include "train/TrainCabDef.h"
#include "train/TrainCar.h"
#include "train/TrainCoupler.h"
#include "train/TrainDoor.h"
#include "train/TrainLine.h"
#include "train/TrainPantograph.h"
#include "train/TrainXML.h"

namespace {
// Runs one time step of a cab, from key presses to the demands on the train line. updateControls()
// is the entry: it reads the keys, handles signs and doors, lets the automatic driver act, and
// moves handles and levers by hand only if that driver is inactive. It then refreshes the door and
// pantograph summaries and, in a cab that is on, has sendDemands() turn handles, levers,
// interlocks and train protection into direction, power, acceleration and brake signals. The
// summaries must come before the demands, because the interlocks read them.
float absf(float v) { return v < 0 ? -v : v; }
}  // namespace

// Changes the sign values and the timers that show the overlay. The range is not checked here;
// updateControls() limits the stored values later in the step.
void TrainCab::updateSigns(float dt) {
    for (int i = 0; i < 3; ++i) {
        // The up and down controls of the signs alternate in the enumeration, hence the stride of
        // 2.
        ControlState& up = controlState(CONTROL_TRAIN_SCROLLSIGN1UP + 2 * i);
        ControlState& down = controlState(CONTROL_TRAIN_SCROLLSIGN1DOWN + 2 * i);
        const TrainScrollSignDef& sign = definition->scrollSigns[i];
        if (up.pressed || down.pressed) {
            // The third sign takes changes only until its timer jumps to 4. Its key must then be
            // released until the timer is below 2, about a quarter of a second, before it responds
            // again.
            if (i == 2 && signOverlayTimers[i] >= 2.0f) continue;
            signOverlayTimers[i] += 8.0f * dt;
            // The timer climbs by 8 per second, so after about an eighth of a second of holding it
            // passes 1 and jumps to 4. It returns to 4 on each further step of holding.
            if (signOverlayTimers[i] > 1.0f) signOverlayTimers[i] = 4.0f;
            float value = car ? car->scrollSigns[i] : 0.0f;
            if (sign.integer) {
                if (up.pressed && up.heldTime > 0) {
                    value += 1.0f;
                    // Pushing heldTime below zero blocks further steps until it is positive again,
                    // so a held key does not advance one cell per update.
                    up.heldTime = -0.075f;
                }
                if (down.pressed && down.heldTime > 0) {
                    value -= 1.0f;
                    down.heldTime = -0.075f;
                }
            } else {
                // Smooth signs move by 2 rows per second, whatever the step length.
                if (up.pressed) value += 2.0f * dt;
                if (down.pressed) value -= 2.0f * dt;
            }
            if (car) car->scrollSigns[i] = value;
            if (sign.coupler) sendSignal(TRAINLINE_SCROLLSIGN1 + i, &value);
        } else {
            signOverlayTimers[i] -= 8.0f * dt;
            if (signOverlayTimers[i] < 0) signOverlayTimers[i] = 0;
        }
    }
}

void TrainCab::updateDoorsAndDecoupling(std::list<TrainCoupler*>& decoupleRequests) {
    const TrainCabDef& d = *definition;
    // Door keys work only up to doorSpeed; with 0 the vehicle must stand completely still.
    if (d.doorSpeed >= absf(vehicle->speed)) {
        struct Door {
            int control;
            uint8_t mode;
            bool left;
            int leftSignal, rightSignal;
        } doors[] = {{CONTROL_TRAIN_DOORSLEFT, d.doorUnlock, true, TRAINLINE_UNLOCK_LEFT, TRAINLINE_UNLOCK_RIGHT},
                     {CONTROL_TRAIN_DOORSRIGHT, d.doorUnlock, false, TRAINLINE_UNLOCK_LEFT, TRAINLINE_UNLOCK_RIGHT},
                     {CONTROL_TRAIN_DOORSLEFTOPEN, d.doorOpen, true, TRAINLINE_OPEN_LEFT, TRAINLINE_OPEN_RIGHT},
                     {CONTROL_TRAIN_DOORSRIGHTOPEN, d.doorOpen, false, TRAINLINE_OPEN_LEFT, TRAINLINE_OPEN_RIGHT}};
        for (const Door& door : doors) {
            ControlState& s = controlState(door.control);
            if (!s.pressed) continue;
            s.releaseHold();
            // The keys are meant as seen by the driver. With dir 1 the cab's left is the vehicle's
            // left; with dir -1 the left key gives false here and picks the right-hand signal.
            bool vehicleLeft = door.left == (d.dir == 1);
            if (door.mode == 1) {
                sendSignal(vehicleLeft ? door.leftSignal : door.rightSignal, nullptr);
            } else if (door.mode == 2) {
                // A combined control ignores which key was pressed and addresses both sides. Mode
                // 0 sends nothing.
                sendSignal(door.leftSignal, nullptr);
                sendSignal(door.rightSignal, nullptr);
            }
        }
    }
    // autoCoupler indexes the vehicle's two couplers, so values other than 0 and 1 turn the key
    // off.
    if (d.autoCoupler >= 0 && d.autoCoupler <= 1) {
        ControlState& s = controlState(CONTROL_TRAIN_DECOUPLE);
        Consist* consist = vehicle->member ? vehicle->member->consist : nullptr;
        if (!s.pressed) return;
        // A buffer stop is asked to let go: the consist step does once the
        // bounce of the strike is over and nothing drives the unit against it.
        if (TrainCoupler* buffer = bufferToRelease()) {
            s.releaseHold();
            // consist cannot be null here: bufferToRelease() returns a coupler only when the
            // vehicle belongs to one.
            consist->bufferRelease = buffer;
        } else if (!consist || consist->impactState == 0) {
            // During an impact the press is left unhandled instead of being dropped. The coupler
            // is only queued; the caller's list carries the request on.
            s.releaseHold();
            if (TrainCoupler* c = vehicle->couplers[d.autoCoupler]) decoupleRequests.push_back(c);
        }
    }
}

// Returns the coupler to free from a buffer stop, or null if the key should mean ordinary
// decoupling. That is so when the consist is not held or when this end is coupled to another
// vehicle.
TrainCoupler* TrainCab::bufferToRelease() const {
    const int end = definition ? definition->autoCoupler : -1;
    Consist* consist = vehicle && vehicle->member ? vehicle->member->consist : nullptr;
    if (end < 0 || end > 1 || !consist || !consist->heldAtBuffer) return nullptr;
    TrainCoupler* own = vehicle->couplers[end];
    if (!own || own->coupledVehicle) return nullptr;
    // Prefers the coupler at this cab's end if it is itself attached to something; otherwise the
    // consist is asked for the held one.
    if (own->attachedObject.isAlive()) return own;
    return consist->heldCoupler(own);
}

// Moves the power handle in notches or continuously. In the continuous form 1 is full power, 0
// neutral, -1 full brake and -2 emergency, with nothing between -1 and -2. For notches
// throttleSpeed is the time between steps, while for the continuous handle it is a rate.
void TrainCab::updatePowerHandle(float dt) {
    const TrainCabDef& d = *definition;
    const float min = d.throttleMin, max = d.throttleMax;
    bool notched = d.throttleType != 0;
    if (controlState(CONTROL_TRAIN_POWERUP).pressed) {
        if (notched) {
            powerRepeatTimer -= dt;
            // The timer is 0 after a release, so a fresh press steps at once; holding then repeats
            // every throttleSpeed seconds.
            if (powerRepeatTimer <= 0) {
                powerRepeatTimer = d.throttleSpeed;
                ++powerNotch;
                // At the top the notch is put back without a click, as the handle has not moved.
                if (powerNotch > max) powerNotch = int32_t(max);
                else playCabSoundOnce(TRAINSOUND_CAB_THROTTLE1);
            }
        } else if (powerRepeatTimer > 0) {
            powerRepeatTimer -= dt;
        } else if (powerPosition < -1.0f) {
            // Leaving emergency goes back to full brake in one jump, then waits for throttleDelay.
            powerPosition = -1.0f;
            powerRepeatTimer = d.throttleDelay;
            playCabSoundOnce(TRAINSOUND_CAB_THROTTLE1);
        } else if (powerPosition < 0.0f) {
            powerPosition += dt * d.throttleSpeed * min;
            if (powerPosition >= 0.0f) {
                powerPosition = 0.0f;
                // Holds the handle at neutral for throttleDelay while the key stays down, so
                // braking does not run straight into power. Releasing the key ends the wait early.
                powerRepeatTimer = d.throttleDelay;
                playCabSoundOnce(TRAINSOUND_CAB_THROTTLE1);
            }
        } else if (powerPosition < 1.0f) {
            powerPosition += dt * d.throttleSpeed * max;
            if (powerPosition >= 1.0f) {
                powerPosition = 1.0f;
                playCabSoundOnce(TRAINSOUND_CAB_THROTTLE1);
            }
        }
    } else if (controlState(CONTROL_TRAIN_POWERDOWN).pressed) {
        if (notched) {
            if (powerNotch > min) {
                powerRepeatTimer -= dt;
                if (powerRepeatTimer <= 0) {
                    powerRepeatTimer = d.throttleSpeed;
                    --powerNotch;
                    if (powerNotch < min) powerNotch = int32_t(min);
                    else playCabSoundOnce(TRAINSOUND_CAB_THROTTLE1);
                }
            } else if (d.throttleCombined && d.throttleEmergency && powerNotch == int32_t(min)) {
                powerRepeatTimer -= dt;
                // The timer runs on below zero to add throttleEmergencyDelay, so emergency needs a
                // deliberate hold. A key held down from the notch above also waits out the normal
                // interval first.
                if (powerRepeatTimer <= -d.throttleEmergencyDelay) {
                    --powerNotch;
                    playCabSoundOnce(TRAINSOUND_CAB_THROTTLE1);
                }
            }
        } else if (powerRepeatTimer > 0) {
            powerRepeatTimer -= dt;
        } else if (powerPosition > 0.0f) {
            powerPosition -= dt * d.throttleSpeed * max;
            if (powerPosition <= 0.0f) {
                powerPosition = 0.0f;
                powerRepeatTimer = d.throttleDelay;
                playCabSoundOnce(TRAINSOUND_CAB_THROTTLE1);
            }
        } else if (powerPosition > -1.0f) {
            powerPosition -= dt * d.throttleSpeed * min;
            if (powerPosition <= -1.0f) {
                powerPosition = -1.0f;
                // The key must stay down this long before the handle drops from full brake to
                // emergency.
                powerRepeatTimer = d.throttleEmergencyDelay;
                playCabSoundOnce(TRAINSOUND_CAB_THROTTLE1);
            }
        } else if (powerPosition > -2.0f && d.throttleEmergency) {
            powerPosition = -2.0f;
            playCabSoundOnce(TRAINSOUND_CAB_THROTTLE1);
        }
    } else {
        // Clears what is left of an interval or pause, so the next press acts at once.
        powerRepeatTimer = 0;
    }
    // The emergency key skips the notches and the hold time. The last test keeps the sound from
    // repeating while the key is down.
    if (controlState(CONTROL_TRAIN_BRAKINGEMG).pressed && d.throttleCombined && notched && d.throttleEmergency &&
        powerNotch != int32_t(min) - 1) {
        powerNotch = int32_t(min) - 1;
        playCabSoundOnce(TRAINSOUND_CAB_THROTTLE1);
    }
}

// Moves the separate brake handle between throttleMin, fully applied, and 0, released. The up key
// therefore releases the brake and the down key applies it.
void TrainCab::updateBrakeHandle(float dt) {
    const TrainCabDef& d = *definition;
    bool notched = d.throttleType != 0;
    if (controlState(CONTROL_TRAIN_BRAKINGUP).pressed) {
        if (notched) {
            brakeRepeatTimer -= dt;
            if (brakeRepeatTimer <= 0) {
                brakeRepeatTimer = d.throttleSpeed;
                // Stepping past 0 is undone, since positive notches belong to the power handle.
                if (++brakeNotch > 0) brakeNotch = 0;
            }
        } else {
            brakePosition += dt * d.throttleSpeed;
            if (brakePosition > 0) brakePosition = 0;
        }
    } else if (controlState(CONTROL_TRAIN_BRAKINGDOWN).pressed) {
        if (notched) {
            brakeRepeatTimer -= dt;
            if (brakeRepeatTimer <= 0) {
                brakeRepeatTimer = d.throttleSpeed;
                if (--brakeNotch < d.throttleMin) brakeNotch = int32_t(d.throttleMin);
            }
        } else {
            brakePosition -= dt * d.throttleSpeed;
            if (brakePosition < d.throttleMin) brakePosition = float(int32_t(d.throttleMin));
        }
    } else {
        brakeRepeatTimer = 0;
    }
}

void TrainCab::updateLevers() {
    for (int n = 0; n < 3; ++n) {
        auto it = definition->levers.find(uint8_t(n));
        if (it == definition->levers.end()) continue;
        size_t count = it->second.options.size();
        ControlState& up = controlState(CONTROL_TRAIN_LEVER1UP + 2 * n);
        ControlState& down = controlState(CONTROL_TRAIN_LEVER1DOWN + 2 * n);
        // The last position is count - 1: with 3 options the lever moves up only from 0 and 1. The
        // latch is set only after a real move.
        if (up.pressed && count > 0 && leverPositions[n] + 1u < count) {
            ++leverPositions[n];
            up.latch();
        }
        if (down.pressed && leverPositions[n] > 0) {
            --leverPositions[n];
            down.latch();
        }
    }
}

namespace {
// 0 all locked; bit 0 some released; 3 some open; bit 1 some closing.
uint8_t doorSummary(const std::list<TrainDoor*>& doors) {
    uint8_t v = 0;
    for (const TrainDoor* d : doors) {
        // The bits add up over the doors of a side, so one released door and one closing door also
        // give 3, the same as an open door.
        if (d->state == TRAINDOOR_UNLOCKED) v |= 1;
        else if (d->state == TRAINDOOR_OPEN || d->state == TRAINDOOR_OPEN_FLAGGED) v |= 3;
        else if (d->state == TRAINDOOR_CLOSING_LOCK || d->state == TRAINDOOR_CLOSING_UNLOCK) v |= 2;
    }
    return v;
}
}  // namespace

// Sums up the doors and pantographs of the cars in this vehicle's group, with left and right as
// seen from this cab. A vehicle outside a consist contributes nothing and gives 0 for each
// summary.
void TrainCab::updateSummaries() {
    doorSummaryLeft = doorSummaryRight = 0;
    bool allLocked = true, allContact = true, anyContact = false;
    if (vehicle->member) {
        Consist* consist = vehicle->member->consist;
        uint8_t group = vehicle->member->group;
        for (ConsistMember* m : consist->members) {
            if (m->group != group) continue;
            uint8_t L = doorSummary(m->vehicle->leftDoors), R = doorSummary(m->vehicle->rightDoors);
            // The product tells whether the car faces the same way as the cab. A turned car (-1)
            // in front of a cab with dir 1 and own direction 1 gives -1, so its sides are swapped.
            if (m->direction * definition->dir * vehicle->member->direction == 1) {
                doorSummaryLeft |= L;
                doorSummaryRight |= R;
            } else {
                doorSummaryLeft |= R;
                doorSummaryRight |= L;
            }
            for (TrainPantograph* p : m->vehicle->pantographs) {
                if (!p->locked) allLocked = false;
                // Locked pantographs count here too, so one that is down rules out "all in
                // contact".
                if (p->inContact()) anyContact = true;
                else allContact = false;
            }
        }
    }
    // 0 means all locked, 1 none in contact, 2 some and 3 all in contact. Without pantographs
    // allLocked stays true and the result is 0.
    if (allLocked) pantographSummary = 0;
    else if (anyContact && allContact) pantographSummary = 3;
    else if (anyContact) pantographSummary = 2;
    else pantographSummary = 1;
    if (!allLocked) vehicle->brakeLightEnable = 1;
}

// Works out drive D and brake B from the handles, then lets interlocks and train protection cut
// power or raise the brake. B above 1 stands for emergency until the end of the method.
void TrainCab::sendDemands(float dt) {
    const TrainCabDef& d = *definition;
    int8_t direction = d.dir;
    float powerFactor = 1.0f, accelFactor = 1.0f, speedLimit = 0.0f;
    for (const auto& lever : d.levers) {
        if (lever.first >= 3 || lever.second.options.empty()) continue;
        size_t at = leverPositions[lever.first];
        if (at >= lever.second.options.size()) at = lever.second.options.size() - 1;
        const TrainLeverOptionDef& o = lever.second.options[at];
        // Levers combine by multiplication: two reversing levers cancel out, and two power factors
        // of 0.5 leave 0.25.
        direction = int8_t(direction * o.dir);
        powerFactor *= o.power;
        accelFactor *= o.maxaccel;
        // The lowest limit above 0 applies; 0 means that a lever sets none.
        if (o.maxspeed > 0 && (speedLimit == 0 || speedLimit > o.maxspeed)) speedLimit = o.maxspeed;
    }
    float speed = absf(vehicle->speed);
    // Only takes the power away at the limit; it does not brake.
    if (speedLimit > 0 && speed >= speedLimit) powerFactor = 0;

    float B = 0, D = 0;
    // A zero divisor (a cab without throttle element) keeps the quotient 0.
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    auto tableValue = [&](int32_t notch) {
        auto it = d.throttleValues.find(notch);
        return it == d.throttleValues.end() ? 0.0f : it->second;
    };
    if (d.throttleCombined) {
        bool emergency = (d.throttleType != 0 && powerNotch == int32_t(d.throttleMin) - 1) ||
                         (emergencyButton && d.emergencyButton == 2);
        if (emergency) {
            // With type 2, the handle's emergency position gives just the full normal brake while
            // all pantographs are locked. The emergency button keeps the stronger value.
            if (d.throttleEmergency == 2 && !emergencyButton && pantographSummary == 0) B = 1.0f;
            else B = 2.0f;
            powerFactor = 0;
        } else if (d.throttleType == 2 || d.throttleType == 0) {
            // Table values and the continuous position share one scale: -0.4 brakes with 0.4, 0.6
            // drives with 0.6, and anything under -1 is emergency.
            float v = d.throttleType == 2 ? tableValue(powerNotch) : powerPosition;
            if (v < -1.0f) {
                B = 2.0f;
                powerFactor = 0;
            } else if (v < 0) {
                B = -v;
                powerFactor = 0;
            } else if (v == 0) {
                powerFactor = 0;
            } else {
                D = v;
            }
        } else {
            int32_t n = powerNotch;
            // Notches become a share of their range: notch 3 of 4 drives with 0.75, and notch -2
            // with a minimum of -4 brakes with 0.5.
            if (n > 0) D = div(float(n), d.throttleMax);
            else if (n == 0) powerFactor = 0;
            else {
                powerFactor = 0;
                B = n < d.throttleMin ? 2.0f : div(float(n), d.throttleMin);
            }
        }
    } else if (d.throttleType == 2) {
        D = tableValue(powerNotch);
        B = tableValue(brakeNotch);
    } else {
        float power = powerHandle(), brake = brakeHandle();
        D = div(power, d.throttleMax);
        // Both numbers are negative, so the quotient is positive: -1 over -4 gives 0.25.
        B = brake < d.throttleMin ? 2.0f : div(brake, d.throttleMin);
    }
    float accel = D * accelFactor * (vehicle->definition ? vehicle->definition->engineMaxAccel : 0.0f);

    if ((doorSummaryLeft || doorSummaryRight) && doorInterlock) {
        switch (d.doorProtect) {
        case 1:
            // Above 1 means that doors are open or closing, which cuts power. Doors that are
            // merely released still allow it, but are told to close once doorSpeed is reached.
            if (doorSummaryLeft > 1 || doorSummaryRight > 1) powerFactor = 0;
            else if (speed >= d.doorSpeed) sendSignal(TRAINLINE_CLOSE_DOORS, nullptr);
            break;
        case 2: powerFactor = 0; break;
        case 3:
            powerFactor = 0;
            // Raises the brake to full but leaves an emergency value of 2 as it is.
            if (B < 1.0f) B = 1.0f;
            break;
        default: break;
        }
    }
    // Type 1 cuts power only if something is unlocked and nothing touches the wire. Type 2 also
    // cuts it if only some pantographs do.
    if (d.pantographProtection == 1 && pantographSummary == 1) powerFactor = 0;
    if (d.pantographProtection == 2 && (pantographSummary == 1 || pantographSummary == 2)) powerFactor = 0;

    bool cut = false;
    float atpBrake = 0;
    updateAtp(dt, cut, atpBrake);
    if (cut) powerFactor = 0;
    // Train protection can strengthen the driver's brake but not weaken it. It has to come before
    // the emergency test so that a value above 1 counts there.
    if (atpBrake > B) B = atpBrake;

    bool emergencyFlag = false;
    size_t drivers = 0;
    if (vehicle->member) drivers = vehicle->member->consist->groups[vehicle->member->group].activeCabs.size();
    // More than one active cab in the group means conflicting commands, so power is cut and the
    // brake fully applied.
    if (drivers > 1) {
        powerFactor = 0;
        if (B < 1.0f) B = 1.0f;
    } else {
        // Must be read before B is limited to 1 below, which removes the difference between full
        // brake and emergency.
        emergencyFlag = B > 1.0f;
    }
    if (B > 1.0f) B = 1.0f;
    bool emergencyValue = emergencyFlag;
    sendSignal(TRAINLINE_DIRECTION, &direction);
    sendSignal(TRAINLINE_POWER, &powerFactor);
    sendSignal(TRAINLINE_ACCELERATION, &accel);
    sendSignal(TRAINLINE_PRIMARY_BRAKE, &B);
    sendSignal(TRAINLINE_EMERGENCY, &emergencyValue);
}

// The check at the top covers the update methods called from here, which use definition and
// vehicle without testing them.
void TrainCab::updateControls(float dt, std::list<TrainCoupler*>& decoupleRequests) {
    if (!definition || !vehicle) return;
    keysReporting = 1;
    InputControl::update(dt);
    keysReporting = 0;
    // Signs can be changed in a cab that is off, unlike doors and couplers.
    updateSigns(dt);
    if (enabled) updateDoorsAndDecoupling(decoupleRequests);
    // Updated before isActive() is asked, so a change of the driver's state in this step already
    // decides who moves the handles.
    driver.update(dt);
    if (!driver.isActive() && enabled) {
        for (int i = 0; i < 3; ++i) {
            if (!car) break;
            const TrainScrollSignDef& s = definition->scrollSigns[i];
            if (car->scrollSigns[i] < 0) car->scrollSigns[i] = 0;
            // Only a sign with a single column has an upper limit; with 8 rows the value stops at
            // 8.
            if (s.order == 1 && s.gridX == 1 && car->scrollSigns[i] > s.gridY) car->scrollSigns[i] = s.gridY;
        }
        ControlState& button = controlState(CONTROL_TRAIN_BRAKINGEMGBUTTON);
        if (button.pressed) {
            // Clearing the press makes one push toggle the button once, instead of on every step
            // while it is held.
            button.pressed = 0;
            if (emergencyButton) {
                stopCabSound(TRAINSOUND_CAB_EMERGENCY);
                emergencyButton = 0;
            } else {
                playCabSound(TRAINSOUND_CAB_EMERGENCY, true);
                emergencyButton = 1;
            }
        }
        updatePowerHandle(dt);
        updateBrakeHandle(dt);
        updateLevers();
    }
    if (doorCloseTimer > 0) {
        // Counts down in a cab that is off as well, and the close signal goes out once when it
        // runs out.
        doorCloseTimer -= dt;
        if (doorCloseTimer <= 0) {
            doorCloseTimer = 0;
            sendSignal(TRAINLINE_CLOSE_DOORS, nullptr);
        }
    }
    // Also refreshed while the cab is off, since its mesh variables read the summaries.
    updateSummaries();
    if (enabled) sendDemands(dt);
}
