// "Morning Service" loaded from the sample data as a user's ./run.sh makes
// it, stepped with the line watcher on: the fixture of the end-to-end runs
// with the player's unit 105 beside the automatic trains, and what they
// check at the end of the service.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <map>
#include <set>
#include <ostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "LineWatch.h"
#include "CabKeys.h"
#include "SampleTool.h"
#include "activity/Activity.h"
#include "fixtures/ActivitySession.h"
#include "fixtures/TempDir.h"
#include "foundation/DataFiles.h"
#include "foundation/FileStream.h"
#include "foundation/PackIndex.h"
#include "game/MapFile.h"
#include "traffic/TrainRecord.h"
#include "traffic/Yard.h"
#include "traffic/YardRecords.h"
#include "train/TrainCab.h"
#include "train/Consist.h"
#include "train/TrainCabDef.h"
#include "train/TrainDriver.h"
#include "train/TrainStateDrive.h"
#include "train/TrainStateStop.h"
#include "traffic/AiService.h"
#include "traffic/Message.h"
#include "traffic/PathReservation.h"
#include "traffic/Timetable.h"
#include "traffic/TimetableEntry.h"

namespace morning {

const float Step = 0.25f;

class PlayerBesideAi : public ::testing::Test {
protected:
    TempDir dir;
    ActivitySession session;
    std::unique_ptr<Activity>& mode = session.mode;
    TrainCab* cab = nullptr;
    Control* system = nullptr;
    std::unique_ptr<linewatch::LineWatch> watch;

    void SetUp() override {
        std::string printed;
        ASSERT_TRUE(makeSampleWithTool(dir.path() + "/work", &printed)) << printed;
        editSample();
        if (HasFatalFailure()) return;
        loadService();
    }
    // What a fixture changes in the sample before the activity is loaded.
    virtual void editSample() {}
    // Loads "Morning Service" from the sample made in SetUp.
    void loadService() {
        std::string loading;
        ASSERT_TRUE(session.loadActivity("Sample", "Morning Service.act", aiMode(), &loading));
        EXPECT_EQ(loading.find("Cannot"), std::string::npos) << loading;
        ASSERT_FALSE(mode->controls.empty());
        system = mode->controls.front();
        cab = dynamic_cast<TrainCab*>(mode->cabInput);
        ASSERT_NE(cab, nullptr) << "the player's cab takes the keys";
        watch.reset(new linewatch::LineWatch(system, session.vehicles()));
    }
    void TearDown() override {
        session.unload();
        resetPackIndex();
    }
    // "Player mode" (0) or "AI mode" (1).
    virtual uint8_t aiMode() const { return 0; }

    void step() {
        session.step(Step);
        watch->check(Step);
        trace();
        afterStep();
    }
    // What a fixture's user does between steps, all along the run.
    virtual void afterStep() {}
    // ORVANE_TRACE="08:00-08:30" prints the line's state every ten game
    // seconds of that span, for looking into a failing run.
    void trace() {
        static const char* span = std::getenv("ORVANE_TRACE");
        static const int every = std::getenv("ORVANE_TRACE_EVERY") ? std::atoi(std::getenv("ORVANE_TRACE_EVERY")) : 10;
        if (!span || system->clock % every != 0 || system->clock == traced) return;
        unsigned h0 = 0, m0 = 0, h1 = 0, m1 = 0;
        if (std::sscanf(span, "%u:%u-%u:%u", &h0, &m0, &h1, &m1) != 4) return;
        if (system->clock < h0 * 3600 + m0 * 60 || system->clock > h1 * 3600 + m1 * 60) return;
        traced = system->clock;
        std::printf("%s", lineState().c_str());
    }
    uint32_t traced = 0;
    void runUntil(uint32_t clock) {
        while (system->clock < clock) step();
    }
    void press(uint16_t key) { cabkeys::press(*mode, key, [this] { step(); }); }
    void moveHandleTo(int32_t notch) { cabkeys::moveHandleTo(*mode, *cab, notch, [this] { step(); }); }
    // A key pressed with Shift held.
    void pressShifted(uint16_t key) {
        mode->onKeyDown(0x10, true, false);
        step();
        press(key);
        mode->onKeyUp(0x10);
        step();
    }
    // A line typed into the signalman's command field (F9, the line, Enter,
    // F9; the panel put away again if it was not shown).
    void command(const std::string& line) {
        const bool shown = mode->panelShown;
        mode->onCommand(Activity::CommandConsole);
        for (char c : line) mode->onChar(c);
        mode->onChar(13);
        mode->onCommand(Activity::CommandConsole);
        if (!shown) mode->onCommand(Activity::CommandControlView);
    }
    // E, F and the first notch once the depot's signal has cleared; then on
    // until the unit is in one of the blocks, where the brake stops it. Come
    // into WG1 before its run's time, the unit is stopped there by the
    // protection at "Departure held": the handle goes to 0 until WG1E
    // clears, then to the first notch again.
    void driveOutAndStopIn(const char* const blocks[], size_t count) {
        runUntil(8 * 3600 + 90);
        press(cabkeys::SwitchOn);
        press(cabkeys::Forward);
        moveHandleTo(1);
        auto arrived = [&] {
            for (size_t i = 0; i < count; ++i)
                if (unitIn(blocks[i])) return true;
            return false;
        };
        const TrafficControl::Signal* exit = system->findSignal(String("WG1E"));
        auto heldInWestgate = [&] {
            return unitIn("WG1") && std::fabs(cab->vehicle->speed) < 0.5f && exit && exit->currentState &&
                   exit->currentState->name == "Departure held";
        };
        while (system->clock < 8 * 3600 + 15 * 60 && !arrived()) {
            step();
            if (arrived() || !heldInWestgate()) continue;
            moveHandleTo(0);
            while (linewatch::atDanger(exit) && system->clock < 8 * 3600 + 15 * 60) step();
            moveHandleTo(1);
        }
        ASSERT_TRUE(arrived()) << "105 driven out by " << linewatch::clockText(system->clock);
        moveHandleTo(-4);
        for (int i = 0; i < 400 && cab->vehicle->speed != 0.0f; ++i) step();
        ASSERT_EQ(cab->vehicle->speed, 0.0f) << "105 stopped by its brake";
        moveHandleTo(0);
    }
    // The cab of unit 105 whose automatic driver runs, or null.
    TrainCab* drivingCabOfTheUnit() const {
        for (Consist* c : Consist::all()) {
            bool ours = false;
            for (ConsistMember* m : c->members) ours = ours || m->vehicle == cab->vehicle;
            if (!ours) continue;
            for (TrainCab* k : c->cabs)
                if (k->driver.isActive()) return k;
        }
        return nullptr;
    }
    // The user goes to a cab: Tab to its vehicle, then its camera.
    void takeCab(TrainCab* target) {
        for (int i = 0; i < 20 && mode->followedTrain != target->vehicle; ++i) press(0x09);
        ASSERT_EQ(mode->followedTrain, target->vehicle);
        const auto& cabs = target->vehicle->cabs;
        const size_t n = size_t(std::find(cabs.begin(), cabs.end(), target) - cabs.begin());
        press(uint16_t('1' + n));
        ASSERT_EQ(mode->cabInput, static_cast<InputControl*>(target)) << "the camera of the cab takes its keys";
    }
    // The duty driven by the automatic driver without a run of its own (E, F
    // and A at the depot) until 105 stands in Westgate on its third run and
    // the driver has changed ends; the user then goes to the driving cab and
    // takes it back (A). Returns that cab, or null on a failure.
    TrainCab* dutyDoneAndCabTakenBack() {
        runUntil(8 * 3600 + 90);
        press(cabkeys::SwitchOn);
        press(cabkeys::Forward);
        press(cabkeys::Ai);
        EXPECT_TRUE(cab->driver.isActive());
        TrafficControl::Timetable* own = system->timetables.at(String("T105"));
        auto standsInWestgate = [&] {
            const TrafficControl::TimetableEntry* e = own->current();
            return own->currentIndex == 2 && e && e->train && e->train->block &&
                   std::string(e->train->block->name.c_str()).rfind("WG", 0) == 0 && cab->vehicle->speed == 0.0f;
        };
        float stood = 0;
        while (system->clock < 8 * 3600 + 17 * 60 && stood < 10.0f) {
            step();
            stood = standsInWestgate() ? stood + Step : 0.0f;
        }
        EXPECT_GE(stood, 10.0f) << "105 back in Westgate before its third run, at "
                                << linewatch::clockText(system->clock);
        TrainCab* driving = stood >= 10.0f ? drivingCabOfTheUnit() : nullptr;
        if (!driving) return nullptr;
        takeCab(driving);
        if (mode->cabInput != static_cast<InputControl*>(driving)) return nullptr;
        EXPECT_TRUE(driving->driver.isActive()) << "the cab at the head of the next run drives";
        press(cabkeys::Ai);
        EXPECT_FALSE(driving->driver.isActive()) << "the A key takes the cab back";
        return driving->driver.isActive() ? nullptr : driving;
    }
    // The state of the line, for a failure's message: each unit's cabs with
    // their drivers' states and orders, the describer's records, the
    // timetables' current runs, the orders waiting and the routes set.
    std::string lineState() const {
        std::ostringstream out;
        out << "at " << linewatch::clockText(system->clock) << ":\n";
        for (Consist* c : Consist::all()) {
            out << " vehicles";
            for (ConsistMember* m : c->members) out << " " << m->vehicle->number;
            out << " at " << c->members.front()->vehicle->speed << " m/s:";
            for (TrainCab* k : c->cabs) {
                const TrainState* state = k->driver.state;
                if (!k->isSwitchedOn() && !k->driver.order) continue;
                out << " [" << k->vehicle->number << (k->isSwitchedOn() ? " on " : " off ")
                    << (!state ? "idle" : dynamic_cast<const TrainStateDrive*>(state) ? "drive"
                                          : dynamic_cast<const TrainStateStop*>(state) ? "stop" : "other")
                    << (k->driver.order ? std::string(" ") + k->driver.order->name.c_str() : std::string())
                    << (k->isSwitchedOn() ? " code " + std::to_string(k->atpSignalCode()) + " handle " +
                                                std::to_string(k->powerNotch) + " lever " +
                                                std::to_string(int(k->leverDirection()))
                                          : std::string());
                if (k->isSwitchedOn() && k->directionCoupler()) {
                    const TrainCoupler* front = k->directionCoupler();
                    float at = 0.0f;
                    const TrafficControl::Signal* ahead =
                        linewatch::signalAhead(front->trackPosition, front->end() == 1 ? 1 : -1, &at);
                    if (ahead) out << " " << ahead->name.c_str() << "=" << ahead->signalCode() << " in " << int(at) << " m";
                }
                out << "]";
            }
            out << "\n";
        }
        for (const TrafficControl::TrainRecord* r : system->trainRecords)
            out << " record " << r->code.c_str() << " in " << (r->block ? r->block->name.c_str() : "-") << " run "
                << (r->entry ? r->entry->trainCode.c_str() : "-") << "\n";
        for (const auto& t : system->timetables) {
            const TrafficControl::TimetableEntry* e = t.second->current();
            out << " " << t.second->code.c_str() << " run " << t.second->currentIndex << " "
                << (e ? e->trainCode.c_str() : "-") << (e && e->train ? " held" : "") << "\n";
        }
        for (const TrafficControl::Message* m : system->outgoing)
            if (m->type == TrafficControl::Message::aiOrder) {
                const auto* o = static_cast<const TrafficControl::MessageAIOrder*>(m);
                out << " order " << o->service->name.c_str() << " waits at " << o->marker.c_str() << "\n";
            }
        for (const TrafficControl::Yard* y : system->yards) {
            for (const TrafficControl::YardDeparture* d : y->departures)
                out << " departure " << d->code.c_str() << " " << d->train.c_str()
                    << (d->departed ? " departed" : d->cancelled ? " cancelled" : d->route ? " routed" : "") << "\n";
            for (const TrafficControl::YardArrival* a : y->arrivals)
                out << " arrival " << a->code.c_str() << " " << a->train.c_str()
                    << (a->arrived ? " arrived" : a->cancelled ? " cancelled" : "") << "\n";
        }
        for (const TrafficControl::PathReservation* r : system->setRoutes)
        {
            out << " route " << r->from.c_str() << ">" << r->to.c_str() << (r->entered ? " entered" : "") << " holds";
            for (const TrafficControl::Block* b : r->blocks) out << " " << b->name.c_str() << "(" << b->axleCount << ")";
            out << "\n";
        }
        return out.str();
    }
    // The runs each automatic timetable has done.
    std::map<std::string, uint32_t> runsDone() const {
        std::map<std::string, uint32_t> done;
        for (const auto& entry : system->timetables)
            if (entry.second->code != "T105") done[entry.second->code.c_str()] = entry.second->currentIndex;
        return done;
    }
    std::string faults() const {
        std::ostringstream out;
        for (const std::string& f : watch->faults) out << f << "\n";
        return out.str();
    }
    // The describer's record of unit 105: numbered 105… once out of the depot.
    const TrafficControl::TrainRecord* unitRecord() const {
        for (const TrafficControl::TrainRecord* r : system->trainRecords)
            if (r->matchesCode("105")) return r;
        return nullptr;
    }
    bool unitIn(const char* block) const {
        const TrafficControl::TrainRecord* r = unitRecord();
        return r && r->block && r->block->name == block;
    }
    // The depot's departure that takes a timetable's unit out: its number
    // fits the timetable's runs.
    const TrafficControl::YardDeparture* departureOf(const TrafficControl::Timetable* t) const {
        for (const TrafficControl::Yard* y : system->yards)
            for (const TrafficControl::YardDeparture* d : y->departures)
                for (const TrafficControl::TimetableEntry* e : t->entries)
                    if (TrafficControl::TrainRecord::codeMatches(d->train, e->trainCode, true)) return d;
        return nullptr;
    }
    // Runs to the last arrival in the depot and checks the end of the
    // service: every unit in the depot, every timetable through all its runs,
    // every run that had no train accounted for, and nothing the watcher saw.
    // A unit too late for every run stays in the depot: its departure and
    // its arrival are cancelled and its timetable ran none.
    // With `late`, units may miss runs after their first (the user held
    // unit 105 long enough to make trains late); they are printed.
    void runToTheEnd(bool late = false) {
        size_t planned = 0, arrived = 0, cancelled = 0;
        auto over = [&] { return linewatch::arrivalsDone(system, &planned, &arrived, &cancelled); };
        while (system->clock < (late ? 13 : 12) * 3600 && !over()) step();
        EXPECT_TRUE(over()) << "by " << linewatch::clockText(system->clock) << " " << arrived << " of " << planned
                            << " planned arrivals were in the depot, " << cancelled << " cancelled; " << lineState();
        std::set<const TrafficControl::Block*> depot;
        for (const TrafficControl::Yard* y : system->yards)
            for (const auto& track : y->tracks) depot.insert(track.second->blocks.begin(), track.second->blocks.end());
        EXPECT_EQ(system->trainRecords.size(), 5u) << "one record a unit";
        for (const TrafficControl::TrainRecord* r : system->trainRecords)
            EXPECT_TRUE(r->block && depot.count(r->block))
                << r->code.c_str() << " stands in " << (r->block ? r->block->name.c_str() : "no block");
        for (const auto& entry : system->timetables) {
            const TrafficControl::Timetable* t = entry.second;
            EXPECT_EQ(t->currentIndex, t->entries.size()) << t->code.c_str() << " ran all its runs";
            const TrafficControl::YardDeparture* out = departureOf(t);
            const bool stayed = out && out->cancelled;
            // A run nobody ran is one its unit came too late for: it lies
            // before the unit's first run, and from then on it ran them all.
            size_t first = t->entries.size();
            for (size_t i = 0; i < t->entries.size() && first == t->entries.size(); ++i)
                if (watch->ran.count(t->entries[i])) first = i;
            std::string missed;
            for (size_t i = 0; i < t->entries.size(); ++i) {
                const TrafficControl::TimetableEntry* e = t->entries[i];
                if (watch->ran.count(e)) continue;
                if (!late) {
                    EXPECT_LT(i, first) << t->code.c_str() << " " << e->trainCode.c_str() << " at "
                                        << linewatch::clockText(e->time) << " had no train after its unit came";
                }
                missed += std::string(" ") + e->trainCode.c_str() + "@" + linewatch::clockText(e->time);
            }
            if (stayed) {
                EXPECT_EQ(first, t->entries.size()) << t->code.c_str() << " ran a run, its departure cancelled";
                std::printf("%s: its unit stayed in the depot\n", t->code.c_str());
            } else {
                EXPECT_LT(first, t->entries.size()) << t->code.c_str() << " ran none of its runs";
                if (!missed.empty())
                    std::printf("%s: its unit came too late for%s\n", t->code.c_str(), missed.c_str());
            }
        }
        // An arrival cancelled is the unit's that stayed in.
        for (const TrafficControl::Yard* y : system->yards)
            for (const TrafficControl::YardArrival* a : y->arrivals) {
                if (!a->cancelled) continue;
                bool stayed = false;
                for (const TrafficControl::YardDeparture* d : y->departures)
                    stayed = stayed || (d->cancelled && TrafficControl::TrainRecord::codeMatches(d->train, a->train, false));
                EXPECT_TRUE(stayed) << "arrival " << a->code.c_str() << " cancelled, its unit left";
            }
        EXPECT_TRUE(watch->faults.empty()) << faults();
    }
};

}  // namespace morning
