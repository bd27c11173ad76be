// Couplings made on contact and by the game modes, and buffer contacts.
#include <algorithm>
#include <cmath>

#include "train/DrivingMode.h"
#include "track/TerrainTrackObject.h"
#include "track/TrackObjectKind.h"
#include "train/Consist.h"
#include "train/Train.h"
#include "train/TrainCab.h"
#include "train/TrainCarDef.h"
#include "train/TrainCoupler.h"
#include "train/TrainLine.h"
#include "train/TrainXML.h"

namespace {

// +1 for a coupler at end 1, -1 at end 0.
float endSign(const TrainCoupler* c) { return c->end() == 1 ? 1.0f : -1.0f; }

int8_t memberDirection(const Train* t) { return t->member ? t->member->direction : 1; }

bool hasRunningDriver(const Consist* c) {
    for (TrainCab* cab : c->cabs)
        if (cab && cab->isSwitchedOn() && cab->isDriverActive()) return true;
    return false;
}

// True while the consist's traction pushes it towards the coupler c of one
// of its vehicles with the power demanded: the force that fades after the
// handle has come back to 0 is a coasting car's, which bounces off.
bool drivesInto(const Consist* consist, const TrainCoupler* c) {
    float traction = 0.0f;
    for (const ConsistMember* m : consist->members) {
        const Train* t = m->vehicle;
        if (t->powerDemand > 0.0f && t->accelerationDemand > 0.0f) traction += m->direction * t->tractionForce;
    }
    return traction * endSign(c) * memberDirection(c->owner) > 0.0f;
}

void pushBack(Consist* consist, float distance) {
    for (ConsistMember* m : consist->members) m->vehicle->move(distance * m->direction);
}

} // namespace

void TrainCoupler::couple(TrainCoupler* a, TrainCoupler* b, float overlap) {
    if (!a || !b || !a->owner || !b->owner || a->owner == b->owner) return;
    // Both couplers may report the same touch; the second finds them linked.
    if (a->coupledVehicle || b->coupledVehicle) return;
    Train* tA = a->owner;
    Train* tB = b->owner;
    Consist* cA = tA->getConsist();
    Consist* cB = tB->getConsist();
    if (!cA || !cB || cA == cB) return;
    const TrainCouplerDef& dA = *a->definition;
    const TrainCouplerDef& dB = *b->definition;
    TrainCab* focused = cB->focusedCab ? cB->focusedCab : cA->focusedCab;
    int8_t dirA = memberDirection(tA), dirB = memberDirection(tB);

    pushBack(cA, -overlap * endSign(a) * dirA);

    a->coupledVehicle = tB;
    a->coupledEnd = uint8_t(b->end());
    b->coupledVehicle = tA;
    b->coupledEnd = uint8_t(a->end());
    a->engaged = b->engaged = 1;
    bool compatible = dA.compatible.count(dB.electricType) != 0;
    a->electric = b->electric = (!arcadeMode || compatible) ? 1 : 0;

    float closing = std::fabs(tA->speed) + std::fabs(tB->speed);
    float energy = 0.5f * tA->definition->weight * closing * closing;
    bool standing = std::fabs(tB->speed) < 0.2f;
    float u = dirA * tA->speed;
    if (a->end() == b->end() && dirA == dirB) u = -u;
    float deceleration = 0.0f;
    int kind;
    auto bounce = [&] {
        for (ConsistMember* m : cB->members) {
            m->vehicle->speed = u * m->direction;
            m->vehicle->impactHeld = 1;
        }
        a->impactContact = 1;
        float reach = 2.0f * (dA.distance + dB.distance);
        deceleration = std::max(reach > 0.0f ? tA->speed * tA->speed / reach : 0.5f, 0.5f);
    };
    // A gentle touch bounces off; a car held against the other under power
    // would only meet it again and again at a creep, standing still at full
    // power, so a pressed contact couples.
    const bool pressed = drivesInto(cA, a) || drivesInto(cB, b);
    if (!arcadeMode && !hasRunningDriver(cA) && !pressed && dA.minForce + dB.minForce > 2.0f * energy && standing) {
        kind = 2;
        bounce();
        a->engaged = b->engaged = 0;
        a->electric = b->electric = 0;
    } else if (dA.maxForce + dB.maxForce > energy && standing) {
        kind = 1;
        bounce();
    } else {
        kind = 0;
        // A moving touched vehicle can leave less energy than the limits take:
        // nothing is left over, so both run on at 0.
        float spare = energy - dA.maxForce - dB.maxForce;
        float weight = tA->definition->weight;
        float w = spare > 0.0f && weight > 0.0f ? 0.5f * std::sqrt(2.0f * spare / weight) : 0.0f;
        for (ConsistMember* m : cA->members) m->vehicle->speed = w * endSign(a) * dirA * m->direction;
        for (ConsistMember* m : cB->members) m->vehicle->speed = -w * endSign(b) * dirB * m->direction;
    }

    int cabsA = cA->countActiveCabs(), cabsB = cB->countActiveCabs();
    bool yes = true;
    if (a->engaged && (cabsA == 0) != (cabsB == 0)) {
        Train* dark = cabsA == 0 ? tA : tB;
        dark->sendTrainLine(TRAINLINE_BRAKE_RELEASE, &yes, nullptr);
    }
    if (a->faultFlags & 1) a->electric = 0;
    if (b->faultFlags & 1) b->electric = 0;
    if (a->electric && !(a->faultFlags & 1) && !(b->faultFlags & 1) && compatible)
        a->signalMask = b->signalMask = dA.signals & dB.signals;
    else
        a->signalMask = b->signalMask = 0;
    a->updateMesh();
    b->updateMesh();
    if (a->engaged) {
        if (cabsA == 0 && cabsB > 0 && b->passesSignal(TRAINLINE_CAB_ACTIVE))
            tA->sendTrainLine(TRAINLINE_BRAKE_RELEASE, &yes, tB);
        else if (cabsA > 0 && cabsB == 0 && a->passesSignal(TRAINLINE_CAB_ACTIVE))
            tB->sendTrainLine(TRAINLINE_CAB_ACTIVE, &yes, tA);
    }

    Consist* joined = new Consist(tA->world, tA);
    joined->focusedCab = focused;
    joined->impactState = int8_t(kind);
    joined->impactDeceleration = deceleration;
    joined->impactDistance = 0.0f;
    if (a->driver && kind != 2 && a->driver->isActive()) a->driver->onCoupled(farCab(a));
    // Two cabs left on in one group would hold the joined train's brakes
    // for good, whichever end of the touched consist was struck.
    if (kind != 2) TrainDriver::afterCoupling(a, b);
}

TrainCab* TrainCoupler::farCab(TrainCoupler* c) {
    TrainCoupler* end = c->findChainEnd();
    if (!end) return nullptr;
    for (TrainCab* cab : end->owner->cabs)
        if (cab && cab->autoCoupler() == end->end()) return cab;
    return nullptr;
}

void TrainCoupler::hitObject(TrainCoupler* a, Scene::ObjectHandle object, float overlap) {
    if (!a || !a->owner || !object.isAlive()) return;
    Train* tA = a->owner;
    Consist* cA = tA->getConsist();
    if (!cA) return;
    pushBack(cA, -overlap * endSign(a) * memberDirection(tA));
    auto* trackObject = dynamic_cast<Scene::TerrainTrackObject*>(object.get());
    if (trackObject && trackObject->kind == Scene::TrackObjectKinds::BufferStop) {
        a->electric = 1;
        trackObject->subMeshSelection(1).variant = 1;
        cA->impactState = 1;
    } else {
        a->electric = 0;
        a->engaged = 0;
        cA->impactState = 2;
    }
    a->impactContact = 1;
    a->attachedObject = object;
    a->updateMesh();
    cA->heldAtBuffer = cA->members.size() == 1 ? -1 : 1;
    float reach = 2.0f * a->definition->distance;
    cA->impactDeceleration = std::max(reach > 0.0f ? tA->speed * tA->speed / reach : 0.5f, 0.5f);
    if (a->driver && a->driver->isActive()) {
        if (cA->impactState == 1) a->driver->onBufferStop();
        else a->driver->onCoupled(nullptr);
    }
}

void Train::attachBuffer(uint8_t end, Scene::ObjectHandle object, uint8_t value) {
    if (end > 1 || !couplers[end]) return;
    TrainCoupler* c = couplers[end];
    c->attachedObject = object;
    c->electric = value;
    c->updateMesh();
    if (Scene::BaseObject* o = object.get()) o->subMeshSelection(1).variant = value;
    if (Consist* consist = getConsist()) consist->heldAtBuffer = consist->members.size() == 1 ? -1 : 1;
}

void Train::setElectricCoupling(uint8_t end, bool electric) {
    if (end > 1 || !couplers[end]) return;
    TrainCoupler* c = couplers[end];
    if ((c->electric != 0) == electric) return;
    c->electric = electric;
    c->updateMesh();
    new Consist(world, this);
}
