// A seeded schedule of a user's hands on unit 105 in "Morning Service":
// which part of the duty they drive, how they stop at each station (at the
// marker, short of it, past it and backing up, not at all, at the buffer
// stop), how long they stand, and when and how they hand the cab to the
// automatic driver (E and A standing or running, the cab switched off at
// the end of the duty, taken back and handed over again). The same seed
// gives the same schedule on every machine.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace hands {

// The legs of the duty: out of the depot into Westgate, to Eastgate calling
// at every station, back to Westgate after changing ends.
struct Leg {
    const char* platforms;  // the stop markers it may end at
    bool terminus;
};
const Leg Duty[] = {{"WG1", false}, {"MK1", false}, {"RS1", false}, {"EG1,EG2", true},
                    {"RS2", false}, {"MK2", false}, {"WG1,WG2", true}};
const int DutyLegs = int(sizeof Duty / sizeof Duty[0]);
const int EastgateLeg = 3;

struct StopPlan {
    enum How { AtMarker, Short, Past, PastAndBack, AtBuffer, Skip } how = AtMarker;
    float metres = 0.0f;  // short of or past the marker, or short of the buffer stop (0: against it)
    uint32_t stand = 0;   // seconds standing before the next move
};

struct Schedule {
    uint32_t seed = 0;
    uint32_t start = 0;  // clock of E in the depot
    int legs = 0;        // legs driven by hand (the last one may end between stations)
    std::vector<StopPlan> stops;
    bool betweenStations = false;  // the last leg ends short of its station, on the line
    bool aiRunning = false;        // A while the unit runs on its last leg
    uint32_t runningFor = 0;       //   after so many seconds of it
    bool changeEndsFirst = false;  // at Eastgate: change ends before A
    bool switchOff = false;        // at the end of the duty: the cab switched off instead of A
    uint32_t standBeforeA = 0;     // seconds
    bool takeBack = false;         // A again in the driving cab, later A once more
    uint32_t takeBackAfter = 0, holdTaken = 0;

    static const char* name(StopPlan::How how) {
        static const char* const names[] = {"at the marker", "short", "past", "past and back", "at the buffer",
                                            "through"};
        return names[how];
    }
    std::string text() const {
        std::string out = "seed " + std::to_string(seed) + ": E at " + clock(start);
        for (int i = 0; i < legs; ++i) {
            const StopPlan& s = stops[size_t(i)];
            out += std::string("; ") + Duty[i].platforms + " " + name(s.how);
            if (s.how != StopPlan::AtMarker && s.how != StopPlan::Skip)
                out += " " + std::to_string(int(s.metres)) + " m";
            if (s.stand) out += ", stand " + std::to_string(s.stand) + " s";
            if (i == EastgateLeg && i + 1 < legs) out += ", change ends";
        }
        if (betweenStations) out += " (on the line)";
        if (aiRunning) out += "; A running after " + std::to_string(runningFor) + " s";
        else if (switchOff) out += "; cab off";
        else out += std::string("; ") + (changeEndsFirst ? "change ends, " : "") + "E and A after " +
                    std::to_string(standBeforeA) + " s";
        if (takeBack)
            out += "; taken back after " + std::to_string(takeBackAfter) + " s, A again after " +
                   std::to_string(holdTaken) + " s";
        return out;
    }
    static std::string clock(uint32_t t) {
        char text[16];
        std::snprintf(text, sizeof text, "%02u:%02u:%02u", t / 3600, t / 60 % 60, t % 60);
        return text;
    }

    static Schedule make(uint32_t seed) {
        std::mt19937 rng(seed);
        auto pick = [&](uint32_t lo, uint32_t hi) { return lo + rng() % (hi - lo + 1); };
        auto chance = [&](uint32_t percent) { return rng() % 100 < percent; };
        Schedule s;
        s.seed = seed;
        s.start = 8 * 3600 + pick(80, 200);
        s.legs = int(pick(1, DutyLegs));
        for (int i = 0; i < s.legs; ++i) {
            StopPlan stop;
            const uint32_t kind = pick(0, 99);
            if (kind < 35) stop.how = StopPlan::AtMarker;
            // Short of a terminus the unit stays clear of the points behind
            // the platform, where a user changes ends.
            else if (kind < 50) stop.how = StopPlan::Short, stop.metres = float(pick(3, Duty[i].terminus ? 40 : 60));
            else if (kind < 62) stop.how = StopPlan::Past, stop.metres = float(pick(2, 25));
            else if (kind < 78) stop.how = StopPlan::PastAndBack, stop.metres = float(pick(5, 90));
            else if (Duty[i].terminus) stop.how = StopPlan::AtBuffer, stop.metres = float(pick(0, 8));
            else if (i > 0 && i + 1 < s.legs) stop.how = StopPlan::Skip;
            else stop.how = StopPlan::AtMarker;
            // A dwell as at a station, now and then a long stand.
            stop.stand = chance(15) ? pick(60, 40 * 60) : pick(15, 60);
            s.stops.push_back(stop);
        }
        StopPlan& last = s.stops.back();
        s.betweenStations = !Duty[s.legs - 1].terminus && chance(20);
        if (s.betweenStations) last.how = StopPlan::Short, last.metres = float(pick(150, 500));
        s.aiRunning = !s.betweenStations && chance(15);
        s.runningFor = pick(10, 90);
        s.changeEndsFirst = s.legs - 1 == EastgateLeg && chance(50);
        s.switchOff = s.legs == DutyLegs && !s.aiRunning && chance(40);
        s.standBeforeA = chance(25) ? pick(60, 40 * 60) : pick(0, 30);
        s.takeBack = !s.switchOff && chance(25);
        s.takeBackAfter = pick(60, 30 * 60);
        s.holdTaken = pick(0, 10 * 60);
        return s;
    }
};

}  // namespace hands
