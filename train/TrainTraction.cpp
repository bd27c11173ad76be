// Demands to levels, the air model and the forces of one vehicle.
#include <cmath>

#include "train/DrivingMode.h"
#include "train/Consist.h"
#include "train/Train.h"
#include "train/TrainBogie.h"
#include "train/TrainCab.h"
#include "train/TrainCoupler.h"
#include "train/TrainPantograph.h"
#include "train/TrainXML.h"

namespace {

// Moves value towards target by dt / timer, never past it. A timer of 0
// (or below) reaches the target at once.
void ramp(float& value, float target, float dt, float timer) {
    // The timer is the time for a change of 1.0, not for the distance left: with a timer of 4,
    // going from 1.0 to 0.5 takes 2 seconds.
    if (!(timer > 0.0f)) {
        value = target;
        return;
    }
    float step = dt / timer;
    if (value < target) value = std::fmin(value + step, target);
    else if (value > target) value = std::fmax(value - step, target);
}

// A volume of 0 takes nothing in: the flow is not applied to it.
float perVolume(float flow, float volume) { return volume > 0.0f ? flow / volume : 0.0f; }

// dt / timer for a falling level; a timer of 0 drops at once.
float fallStep(float dt, float timer) { return timer > 0.0f ? dt / timer : 1e30f; }

} // namespace

// airReleaseTimer doubles as a state. At 0 a release has been reported and updateControls leaves
// it there; from 1 it counts up. A falling level sends airReleaseRequest once the count exceeds 2,
// so brief corrections send none and one long release sends a single request.
void Train::airBrakeTowards(float target, float dt) {
    const TrainXML& d = *definition;
    if (airBrakeLevel < target) {
        airBrakeLevel = std::fmin(airBrakeLevel + fallStep(dt, d.airBrakeTimer), target);
        airReleaseTimer = 1.0f;
    } else if (airBrakeLevel > target) {
        if (airReleaseTimer > 2.0f) {
            if (Consist* c = getConsist()) c->airReleaseRequest = 1;
            airReleaseTimer = 0.0f;
        }
        airBrakeLevel -= fallStep(dt, d.airBrakeTimer);
        if (airBrakeLevel <= target) {
            airBrakeLevel = target;
            airReleaseTimer = 1.0f;
        }
    }
}

void Train::applyBraking(uint32_t type, float demand, bool secondary, float dt) {
    const TrainXML& d = *definition;
    // Near a stand the air demand is scaled: with an airBrakeStopForce of 0.5, a demand of 0.8
    // aims for 0.4. The dynamic brake is not scaled.
    float stopScale = std::fabs(speed) < d.airBrakeStopSpeed ? d.airBrakeStopForce : 1.0f;
    switch (type) {
    case TRAINBRAKING_AIR:
        airBrakeTowards(demand * stopScale, dt);
        break;
    case TRAINBRAKING_DYNAMIC:
        ramp(dynamicBrakeLevel, demand, dt, d.dynBrakeTimer);
        break;
    case TRAINBRAKING_BLENDED: {
        // Without supply the primary brake goes to air only if the dynamic brake is not already
        // on; one that is working carries on down to blendSpeed. supplyAvailable is what
        // computeForces last found.
        bool airTakesOver = std::fabs(speed) <= d.blendSpeed ||
                            (!secondary && !supplyAvailable && !(dynamicBrakeLevel > 0.0f));
        if (airTakesOver) {
            bool dynamicWasOn = dynamicBrakeLevel > 0.0f;
            float target = demand * stopScale;
            airBrakeTowards(target, dt);
            // The primary brake keeps its dynamic level until the air has reached its target, so
            // braking does not sag during the change. The secondary brake lets it fall at once.
            if (dynamicWasOn && (secondary || airBrakeLevel >= target))
                dynamicBrakeLevel = std::fmax(dynamicBrakeLevel - fallStep(dt, d.dynBrakeTimer), 0.0f);
        } else {
            ramp(dynamicBrakeLevel, demand, dt, d.dynBrakeTimer);
            // Back above blendSpeed the air is released fully while the dynamic brake builds up,
            // with the same reporting rule as airBrakeTowards.
            if (airBrakeLevel > 0.0f) {
                if (airReleaseTimer > 2.0f) {
                    if (Consist* c = getConsist()) c->airReleaseRequest = 1;
                    airReleaseTimer = 0.0f;
                }
                airBrakeLevel -= fallStep(dt, d.airBrakeTimer);
                if (airBrakeLevel <= 0.0f) {
                    airBrakeLevel = 0.0f;
                    airReleaseTimer = 1.0f;
                }
            }
        }
        break;
    }
    default:
        break;
    }
}

void Train::updateControls(float dt, std::list<TrainCoupler*>& decoupleRequests) {
    const TrainXML& d = *definition;
    for (TrainCab* cab : cabs)
        if (cab) cab->updateControls(dt, decoupleRequests);
    // Repeated on every update, so a pantograph raised while the equipment is off comes down
    // again.
    if (disabledEquipment & PantographOff)
        for (TrainPantograph* p : pantographs)
            if (p->raised) p->lower();

    if (d.compressorSpeed > 0.0f) {
        // Two limits keep the compressor from switching constantly: with 7 and 9 it starts at 7,
        // runs on through 8 and stops at 9, then stays off until the pressure is back at 7.
        if (!compressorRunning && !(mainReservoir > d.mainReservoirPressureMin)) compressorRunning = 1;
        if (compressorRunning) {
            mainReservoir += d.compressorSpeed * dt;
            if (mainReservoir >= d.mainReservoirPressureMax) compressorRunning = 0;
        }
    }
    if (d.brakePipePressure > 0.0f && brakePipe < d.brakePipePressure && brakePipe < mainReservoir) {
        // Half the difference lets the two pressures meet without crossing when both volumes are
        // 1: 8 and 4 give a flow of 2 and end at 6 each. The second term limits the rate.
        float flow = std::fmin((mainReservoir - brakePipe) * 0.5f, dt * d.mainReservoirSpeed);
        brakePipe += perVolume(flow, d.brakePipeVolume);
        mainReservoir -= perVolume(flow, d.mainReservoirVolume);
    }
    if (d.brakeReservoirVolume > 0.0f) {
        // A pipe above the reservoir recharges it and empties the cylinder, releasing the brake; a
        // pipe below it lets the reservoir fill the cylinder. At equal pressures the cylinder
        // keeps what it has.
        if (brakePipe > brakeReservoir) {
            float flow = std::fmin((brakePipe - brakeReservoir) * 0.5f, dt * d.brakePipeSpeed);
            brakeReservoir += perVolume(flow, d.brakeReservoirVolume);
            brakePipe -= perVolume(flow, d.brakePipeVolume);
            if (brakeCylinder > 0.0f)
                brakeCylinder = std::fmax(brakeCylinder - perVolume(d.brakeReservoirSpeed, d.brakeCylinderVolume) * dt, 0.0f);
        } else if (brakePipe < brakeReservoir) {
            float flow = std::fmin((brakeReservoir - brakePipe) * 0.5f, dt * d.brakeReservoirSpeed);
            brakeCylinder += perVolume(flow, d.brakeCylinderVolume);
            brakeReservoir -= perVolume(flow, d.brakeReservoirVolume);
        }
    }

    // Comes after the cabs' updates so that it has the last word over their demands. A vehicle
    // without an active cab brakes fully, unless arcade mode is on and its consist has an active
    // cab elsewhere.
    if (!cabActive) {
        if (arcadeMode && member && member->countActiveCabs() > 0) {
            primaryBrakeDemand = secondaryBrakeDemand = pipeBrakeDemand = 0.0f;
            emergency = 0;
        } else {
            primaryBrakeDemand = secondaryBrakeDemand = pipeBrakeDemand = 1.0f;
        }
    }

    ramp(powerLevel, powerDemand, dt, d.engineTimer);
    ramp(accelerationLevel, accelerationDemand, dt, d.engineTimer);
    if (airReleaseTimer >= 1.0f) airReleaseTimer += dt;

    applyBraking(d.primaryBraking, primaryBrakeDemand, false, dt);
    applyBraking(d.secondaryBraking, secondaryBrakeDemand, true, dt);

    if (d.airBrakeType == TRAINAIRBRAKE_PIPE) {
        float stopScale = std::fabs(speed) < d.airBrakeStopSpeed ? d.airBrakeStopForce : 1.0f;
        // ramp does not touch airReleaseTimer, so a release made here sends no airReleaseRequest.
        ramp(airBrakeLevel, pipeBrakeDemand * stopScale, dt, d.airBrakeTimer);
    }

    if (emergency) trackBrakeLevel = std::fmin(trackBrakeLevel + fallStep(dt, d.trackBrakeTimer), 1.0f);
    else if (trackBrakeLevel > 0.0f) trackBrakeLevel = std::fmax(trackBrakeLevel - fallStep(dt, d.trackBrakeTimer), 0.0f);
}

// Turns the levels ramped by updateControls into forces, left in separate fields. The supply has
// to be settled before the traction, which depends on it.
void Train::computeForces(float) {
    const TrainXML& d = *definition;
    float pitch = 0.0f;
    if (!bogies.empty()) {
        for (TrainBogie* b : bogies) pitch += b->averagePitch();
        pitch /= float(bogies.size());
    }
    float weightForce = 9.81f * d.weight;
    // The slope is the mean pitch of the bogies, or level without any. A weight of 40 at a pitch
    // of 0.02 gives a weightForce of 392.4 and a gradeForce of about 7.85.
    gradeForce = weightForce * std::sin(pitch);
    resistanceForce = weightForce * std::cos(pitch) * d.resistanceRoll;

    float v = speed;
    if (v != 0.0f) {
        int end = v > 0.0f ? 1 : 0;
        TrainCoupler* c = couplers[end];
        // Only the end facing the direction of travel counts. A vehicle or object coupled there
        // cuts the air resistance to a fifth; a missing coupler counts as uncoupled.
        float shield = c && (c->coupledVehicle || c->attachedObject.isAlive()) ? 0.2f : 1.0f;
        float surface = end == 1 ? d.resistanceSurfaceFront : d.resistanceSurfaceBack;
        float air = end == 1 ? d.resistanceAirFront : d.resistanceAirBack;
        resistanceForce += shield * 0.645f * v * v * surface * air;
    }

    supplyAvailable = 0;
    float p1 = 0.0f, p2 = 0.0f;
    const bool powerOff = (disabledEquipment & PowerOff) != 0;
    const bool pantographsOff = (disabledEquipment & PantographOff) != 0;
    // Supplies do not add up: the strongest usable one counts. Plain diesel goes into p2 and
    // leaves supplyAvailable at 0, which also steers the blended brake.
    for (const TrainPowerDef& p : d.powerSupplies) {
        if (powerOff) break;
        switch (p.type) {
        case TRAINPOWER_ELECTRIC: {
            bool usable = false;
            if (p.shoes)
                for (TrainBogie* b : bogies) usable = usable || b->thirdRailContact;
            if (!pantographsOff)
                for (TrainPantograph* pan : pantographs) usable = usable || pan->inContact();
            if (usable) {
                p1 = std::fmax(p1, p.power);
                supplyAvailable = 1;
            }
            break;
        }
        case TRAINPOWER_DIESELELECTRIC:
            p1 = std::fmax(p1, p.power);
            supplyAvailable = 1;
            break;
        case TRAINPOWER_DIESEL:
            p2 = std::fmax(p2, p.power);
            break;
        default:
            break;
        }
    }

    // The floor of 1 avoids dividing by zero and caps the force at low speed: at 0.5 it is the
    // same as at 1, at 10 a tenth of that.
    float s = std::fmax(std::fabs(v), 1.0f);
    tractionForce = 0.0f;
    if (d.engineType == TRAINENGINE_ELECTRIC) {
        // Losing the supply clears powerLevel, so traction builds up again from zero when current
        // returns instead of jumping back.
        if (supplyAvailable) tractionForce = direction * powerLevel * d.enginePower * p1 / s;
        else powerLevel = 0.0f;
    } else if (d.engineType == TRAINENGINE_DIESEL && p2 > 0.0f) {
        tractionForce = direction * powerLevel * d.enginePower * p2 / s;
    }
    if (disabledEquipment & TractionOff) tractionForce = 0.0f;
    // With a power of 1000 and a maximum of 200, full level gives 100 at speed 10 and stays at 200
    // from speed 5 downwards.
    dynamicBrakeForce = std::fmin(dynamicBrakeLevel * d.dynBrakePower / s, d.dynBrakeMaxForce);
    dynamicDecelerationLimit = dynamicBrakeLevel * d.dynBrakeMaxDecel;
    const bool brakesOff = (disabledEquipment & BrakesOff) != 0;
    airBrakeForce = brakesOff ? 0.0f : airBrakeLevel * d.airBrakeForce;
    // The track brake is counted as resistance, not in airBrakeForce. BrakesOff removes both but
    // leaves the dynamic brake working.
    if (!brakesOff) resistanceForce += trackBrakeLevel * d.trackBrakeForce;
}
