/*
 * Builds a consist by walking the couplings from one vehicle, and answers questions about its
 * cabs, couplers and traction. The constructor first walks to the front, then back through every
 * vehicle, linking each to a new member and deleting the consist it belonged to. Couplers without
 * signal connection split the members into groups, which hold the active cabs. Directions are
 * relative to the consist's front, so each member's direction has to be combined with its
 * vehicle's own.
 */
#include "train/Consist.h"

#include <cstdlib>

#include "scene/SoundBase.h"
#include "train/Train.h"
#include "train/TrainCab.h"
#include "train/TrainCoupler.h"

std::set<Consist*>& Consist::all() {
    static std::set<Consist*> consists;
    return consists;
}

namespace {

// The coupled vehicle beyond `vehicle`'s end, or null.
Train* coupledAt(Train* vehicle, int end, int* enteredEnd) {
    TrainCoupler* c = vehicle->couplers[end];
    if (!c || !c->coupledVehicle) return nullptr;
    *enteredEnd = c->coupledEnd;
    return c->coupledVehicle;
}

bool attachedToLiveObject(Train* vehicle) {
    for (TrainCoupler* c : vehicle->couplers)
        if (c && c->attachedObject.isAlive()) return true;
    return false;
}

} // namespace

Consist::Consist(Scene::World* world_, Train* vehicle) : world(world_) {
    compressorSoundTimer = float(std::rand() % 32768) / 32767.0f * 90.0f;

    // Front vehicle: walk out through end 0 of the starting vehicle. A ring
    // of couplings would walk for ever; it stops when it meets the start.
    Train* front = vehicle;
    int inward = 1;
    int outward = 0;
    for (;;) {
        int k = 0;
        Train* next = coupledAt(front, outward, &k);
        if (!next || next == vehicle) break;
        front = next;
        inward = k;
        outward = 1 - k;
        if (!front->couplers[outward]) break;
    }

    Train* current = front;
    // If end 0 points inwards, end 1 faces the front, which is direction +1.
    int8_t direction = inward == 0 ? 1 : -1;
    int out = inward;
    uint8_t g = 0;
    std::set<Train*> visited;
    // The insertion fails on a vehicle already met, which ends the walk in a ring of couplings.
    while (current && visited.insert(current).second) {
        if (g == groups.size()) groups.emplace_back();
        auto* m = new ConsistMember{this, current, direction, g};
        members.push_back(m);
        groups[g].members.push_back(m);
        // Must come before the new link is set: the old consist's destructor clears the member
        // pointers of its vehicles, including this one.
        if (current->member && current->member->consist != this) delete current->member->consist;
        current->member = m;
        for (TrainCab* cab : current->cabs)
            if (cab && cab->isSwitchedOn()) groups[g].activeCabs.insert(cab);
        // The cabs at the end facing the front come first, which keeps the list in front-to-back
        // order.
        for (int pass = 0; pass < 2; ++pass) {
            int end = pass == 0 ? 1 - out : out;
            for (TrainCab* cab : current->cabs)
                if (cab && cab->autoCoupler() == end) cabs.push_back(cab);
        }
        // -1 means held at the first vehicle, 1 at a later one; a later vehicle overrides an
        // earlier.
        if (attachedToLiveObject(current)) heldAtBuffer = members.size() == 1 ? -1 : 1;

        TrainCoupler* c = current->couplers[out];
        if (!c || !c->coupledVehicle) break;
        if (c->signalMask == 0) ++g;
        int k = c->coupledEnd;
        // Equal ends coupled together mean the next vehicle is turned round: leaving by end 0 and
        // entering by end 0 turns +1 into -1.
        if (k == out) direction = int8_t(-direction);
        current = c->coupledVehicle;
        out = 1 - k;
    }

    all().insert(this);
    for (ConsistGroup& group : groups) {
        // A copy, so that the loop survives a change to the active set during the calls. They come
        // last, when all members are linked.
        std::vector<TrainCab*> active(group.activeCabs.begin(), group.activeCabs.end());
        for (TrainCab* cab : active) cab->sendCabActive();
    }
}

Consist::~Consist() {
    for (ConsistSoundChannel& channel : soundChannels) channel.clear();
    for (ConsistMember* m : members) {
        // A vehicle that already points to another consist's member keeps that link.
        if (m->vehicle->member == m) m->vehicle->member = nullptr;
        delete m;
    }
    all().erase(this);
}

int Consist::countActiveCabs() const {
    int n = 0;
    for (const ConsistGroup& g : groups) n += int(g.activeCabs.size());
    return n;
}

bool Consist::isAiDriven() const {
    for (const ConsistGroup& g : groups)
        for (TrainCab* cab : g.activeCabs)
            if (cab->isDriverActive()) return true;
    return false;
}

TrainCoupler* Consist::heldCoupler(const TrainCoupler* except) const {
    for (ConsistMember* m : members)
        for (TrainCoupler* c : m->vehicle->couplers)
            if (c && c != except && !c->coupledVehicle && c->attachedObject.isAlive()) return c;
    return nullptr;
}

int8_t Consist::towards(const TrainCoupler* c) const {
    const int8_t own = c->owner && c->owner->member ? c->owner->member->direction : 1;
    // End 0 of a vehicle with direction +1 gives -1, towards the rear.
    return int8_t(c->end() == 1 ? own : -own);  // a vehicle's positive way runs towards its end 1
}

namespace {

bool askedForTraction(const Train* t) { return t->powerDemand > 0.0f && t->accelerationDemand > 0.0f; }

}  // namespace

bool Consist::drivenTowards(const TrainCoupler* c) const {
    const int8_t way = towards(c);
    for (const ConsistMember* m : members) {
        const Train* t = m->vehicle;
        const bool fading = t->powerLevel > 0.0f && t->accelerationLevel > 0.0f;
        // Remaining traction counts even after the demand has gone. A turned member (-1) whose
        // vehicle drives in its own negative direction (-1) pushes towards the front (+1).
        if ((askedForTraction(t) || fading) && m->direction * t->direction == way) return true;
    }
    return false;
}

int Consist::groupDrivingTowards(const TrainCoupler* c) const {
    const int8_t way = towards(c);
    for (const ConsistMember* m : members)
        if (askedForTraction(m->vehicle) && m->direction * m->vehicle->direction == way) return m->group;
    return -1;
}

int ConsistMember::countActiveCabs() const { return consist->countActiveCabs(); }

void ConsistMember::addActiveCab(TrainCab* cab) { consist->groups[group].activeCabs.insert(cab); }

int ConsistMember::removeActiveCab(TrainCab* cab) {
    std::set<TrainCab*>& active = consist->groups[group].activeCabs;
    active.erase(cab);
    if (active.empty()) consist->lastSwitchedOffCab = cab;
    return int(active.size());
}
