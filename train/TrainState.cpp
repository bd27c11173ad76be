/*
 * Gives the driver's states their shared readings of train and track, and the few control presses
 * they have in common. Nothing is cached here: speed, consist and supply are read afresh through
 * the cab on each call, and retry timers belong to the caller. For current, collectors() surveys
 * the cars, everyCarFed() judges that survey and raiseCollectors() acts on it, so all three should
 * work from the same survey.
 */
#include "train/TrainState.h"

#include "track/TerrainTrackObject.h"
#include "track/Track.h"
#include "track/TrackObjectKind.h"
#include "track/TrackSearch.h"
#include "train/Consist.h"
#include "train/Train.h"
#include "train/TrainAtpSystemDef.h"
#include "train/TrainBogie.h"
#include "train/TrainCab.h"
#include "train/TrainCabDef.h"
#include "train/TrainDriver.h"
#include "train/TrainPantograph.h"
#include "train/TrainPowerDef.h"
#include "train/TrainShoe.h"
#include "train/TrainXML.h"

// The position behind lead must outlive the state, because later searches read through the
// reference.
TrainState::TrainState(TrainCab* cab_, TrainDriver* driver_, const TrackPosition& lead_)
    : cab(cab_), driver(driver_), lead(lead_) {}

float TrainState::speed() const { return cab->vehicle ? cab->vehicle->speed : 0.0f; }

Consist* TrainState::consist() const { return cab->vehicle ? cab->vehicle->getConsist() : nullptr; }

int TrainState::vehicleCount() const {
    Consist* c = consist();
    return c ? int(c->members.size()) : 1;
}

// One supplied vehicle is enough. Without a consist the cab's own vehicle decides, and without a
// vehicle the answer is false.
bool TrainState::consistHasPower() const {
    Consist* c = consist();
    if (!c) return cab->vehicle && cab->vehicle->supplyAvailable;
    for (ConsistMember* m : c->members)
        if (m->vehicle->supplyAvailable) return true;
    return false;
}

void TrainState::searchAhead(TrackSearchFilter& filter, std::vector<TrackSearchResult>& results) const {
    int8_t side = cab->definition && cab->definition->dir == -1 ? -1 : 1;
    lead.search(side, filter, results);
}

Scene::TerrainTrackObject* TrainState::findAhead(uint16_t kind, float reach, int8_t facing,
                                                 bool (*accept)(Scene::TerrainTrackObject*, const void*),
                                                 const void* context) const {
    TrackSearchFilter filter;
    filter.insert(TrackSearchQuery::objects(kind, reach, facing, 1));
    std::vector<TrackSearchResult> results;
    searchAhead(filter, results);
    for (const TrackSearchResult& r : results) {
        // The search reports everything on the pieces it enters; keep to the reach.
        if (r.distance > reach) break;
        // A result that is not a terrain track object, or no longer exists, fails the cast and is
        // passed over.
        auto* object = dynamic_cast<Scene::TerrainTrackObject*>(r.trackObject.get());
        if (object && (!accept || accept(object, context))) return object;
    }
    return nullptr;
}

bool TrainState::closedGateNear() const {
    // Any animation state other than 1 counts as closed, so a gate still moving holds the train
    // too if it reports another value.
    auto closed = [](Scene::TerrainTrackObject* gate, const void*) { return gate->animationState() != 1; };
    return findAhead(Scene::TrackObjectKinds::Gate, 75.0f, 1, closed, nullptr) != nullptr;
}

bool TrainState::thirdRailAtLead() const { return lead.track && lead.track->thirdRailSide != 0; }

bool TrainState::wireAtLead() const { return lead.wireHeight() != 0.0f; }

void TrainState::confirmBuzzer() {
    const TrainAtpCodeDef* code = cab->currentAtpCode();
    if (code && (code->flags & TRAINATP_BUZZER) && cab->atp.buzzerTime > 1.0f) driver->press(CONTROL_TRAIN_CONFIRM);
}

bool TrainState::doorsLocked() const { return cab->doorSummaryLeft == 0 && cab->doorSummaryRight == 0; }

// The caller keeps timer and attempts between calls, both starting at 0. The first call presses at
// once, two further presses follow as the timer runs out, and the fourth expiry finds attempts at
// 3 and returns true.
bool TrainState::doorsFailed(float dt, float& timer, uint32_t& attempts) {
    if (timer > 0.0f) timer -= dt;
    if (timer > 0.0f) return false;
    timer = 10.0f;
    if (attempts > 2) return true;
    driver->press(CONTROL_TRAIN_DOORSCLOSE);
    driver->countdown = 1.0f;
    ++attempts;
    return false;
}

int8_t TrainState::ahead() const { return cab->definition && cab->definition->dir == -1 ? -1 : 1; }

// Speed is signed by the vehicle's ends, not by the cab: -2 m/s with ahead() -1 gives +2, which is
// forward running. Standing still is not rolling back.
bool TrainState::rollingBack() const { return speed() * float(ahead()) < 0.0f; }

bool TrainState::everyCarFed(const Collectors& found) const {
    // allFed starts out true and stays so when no car can reach current, so the consist's own
    // supply has to be tested as well.
    return consistHasPower() && found.allFed && !found.wrong();
}

TrainState::Collectors TrainState::collectors() const {
    Collectors found;
    Consist* c = consist();
    const ConsistMember* own = cab->vehicle ? cab->vehicle->member : nullptr;
    // Without a consist or membership the defaults go back: nothing down, nothing reachable,
    // allFed true.
    if (!c || !own) return found;
    for (const ConsistMember* m : c->members) {
        if (m->group != own->group) continue;
        const Train* t = m->vehicle;
        // Cars switched off are left out, so their missing supply cannot clear allFed.
        if (!t->definition || (t->disabledEquipment & Train::PowerOff)) continue;
        bool electric = false, shoes = false;
        for (const TrainPowerDef& p : t->definition->powerSupplies)
            if (p.type == TRAINPOWER_ELECTRIC) {
                electric = true;
                shoes = shoes || p.shoes;
            }
        if (!electric) continue;
        bool feeds = false;
        if (!(t->disabledEquipment & Train::PantographOff) && !driver->pantographsLowered)
            for (const TrainPantograph* p : t->pantographs) {
                if (!p->wireInReach()) continue;
                feeds = true;
                if (!p->raised) found.pantographsDown = true;
            }
        if (shoes)
            for (const TrainBogie* b : t->bogies)
                for (const TrainShoe* s : b->shoes) {
                    // Asks overRail() rather than touchesRail(), which is false for lifted shoes
                    // and would hide the very case looked for here.
                    if (!s->overRail()) continue;
                    feeds = true;
                    if (!b->shoesRaised) found.shoesLifted = true;
                }
        // A car with no wire or rail in reach is not expected to have supply. If one of three cars
        // stands in a gap, the other two alone decide allFed.
        if (!feeds) continue;
        found.reachable = true;
        if (!t->supplyAvailable) found.allFed = false;
    }
    return found;
}

void TrainState::raiseCollectors(const Collectors& found) {
    // The two conditions are independent, so one call may press both controls.
    if (found.pantographsDown) driver->press(CONTROL_TRAIN_PANTO1UP);
    if (found.shoesLifted) driver->press(CONTROL_TRAIN_SHOESUP);
}
