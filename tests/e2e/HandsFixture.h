// "Morning Service" in player mode with a user's hands on unit 105's cab
// keys. The watcher leaves the unit to the user while a cab of it is on
// without its automatic driver.
#pragma once

#include <memory>
#include <string>

#include "MorningService.h"
#include "PlayerHands.h"

namespace hands {

class HandsFixture : public morning::PlayerBesideAi {
protected:
    std::unique_ptr<Hands> user;

    void SetUp() override {
        morning::PlayerBesideAi::SetUp();
        if (HasFatalFailure()) return;
        user.reset(new Hands(*mode, morning::Step, [this] { step(); }));
        watch->recordByHand = [this](const TrafficControl::TrainRecord* r) {
            return r->matchesCode("105") && linewatch::byHand(cab->vehicle);
        };
    }

    // Backed into its depot track after its departure, the unit is routed
    // out no more and may have lost its number: standing there at the red
    // exit signal, by hand or handed over, the user sets the way out
    // (`Y1 WG1 RWI`) and gives the unit its number back (`F10001 1052AE
    // TWZ`), as the README says. Looked at every five game seconds; a route
    // that cannot be set yet (the ladder taken, or a train from the line in
    // WG1) is tried again. Not before `wayOutFrom`: a user may stand there a while first.
    void afterStep() override {
        if (user) wayOutOfTheDepot();
    }
    void wayOutOfTheDepot() {
        if (system->clock % 5 != 0 || system->clock == lookedOut || system->clock < wayOutFrom) return;
        lookedOut = system->clock;
        TrainCab* c = user->cab();
        if (!c || c->vehicle->speed != 0.0f || !c->isSwitchedOn()) return;
        const TrainCoupler* front = c->directionCoupler();
        if (!front) return;
        const TrafficControl::Signal* exit =
            linewatch::signalAhead(front->trackPosition, front->end() == 1 ? 1 : -1);
        const TrafficControl::Block* start = depotTrackLeft();
        const TrafficControl::TrainRecord* unit = start ? start->firstTrain() : nullptr;
        if (!exit || !linewatch::atDanger(exit) || exit->block() != start || !unit) return;
        const TrafficControl::YardDeparture* d = departureOf(system->timetables.at(String("T105")));
        if (unit->generatedCode) command(std::string(unit->code.c_str()) + " " + d->train.c_str() + " TWZ");
        if (!wayOutSet()) command(std::string(start->name.c_str()) + " " + d->target->departs.front().block->name.c_str() + " RWI");
    }
    // The block at the exit of the depot track 105 left by its departure,
    // once it has left; null before.
    const TrafficControl::Block* depotTrackLeft() const {
        const TrafficControl::YardDeparture* d = departureOf(system->timetables.at(String("T105")));
        if (!d || !d->departed || !d->assignedTrack || !d->target || d->target->departs.empty()) return nullptr;
        return d->direction == -1 ? d->assignedTrack->start1 : d->assignedTrack->start2;
    }
    // Whether a route out of that track is set.
    bool wayOutSet() const {
        const TrafficControl::Block* start = depotTrackLeft();
        for (const TrafficControl::PathReservation* r : system->setRoutes)
            if (start && r->from == start->name) return true;
        return false;
    }
    uint32_t lookedOut = 0;
    uint32_t wayOutFrom = 0;
};

}  // namespace hands
