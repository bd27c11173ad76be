// A seeded schedule of a user's hands on unit 105 in "Morning Service":
// which part of the duty they drive, how they stop at each station (at the
// marker, short of it, past it and backing up, not at all, at the buffer
// stop), how long they stand, the cab keys they press standing there and
// on the way (pantograph, shoes, emergency brake, doors, direction lever,
// handle), and when and how they hand the cab to the automatic driver (E
// and A standing or running, after a change of ends, the cab switched off
// at the end of the duty, taken back and handed over again), with the keys
// pressed before. The same seed gives the same schedule on every machine.
//
// A schedule reads as one line of text (`text`), and that line reads back
// into the same schedule (`parse`): a fixed schedule is written as the line.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace hands {

// The legs of the duty: out of the depot into Westgate, to Eastgate calling
// at every station, back to Westgate after changing ends. The platforms lie
// on the right of the trains that stop at them.
struct Leg {
    const char* platforms;  // the stop markers it may end at
    bool terminus;
};
const Leg Duty[] = {{"WG1", false}, {"MK1", false}, {"RS1", false}, {"EG1,EG2", true},
                    {"RS2", false}, {"MK2", false}, {"WG1,WG2", true}};
const int DutyLegs = int(sizeof Duty / sizeof Duty[0]);
const int EastgateLeg = 3;
// A terminus platform's stop marker stands 1 m from its far end; the unit
// is 32 m long.
const uint32_t PlatformReach = 79, UnitLength = 32;

// A cab key pressed `at` seconds into a moment (a stand, a run, the time
// before A).
struct Press {
    enum Key : uint8_t {
        PantographUp,    // P
        PantographDown,  // Shift+P
        ShoesOn,         // T
        ShoesOff,        // Shift+T
        Emergency,       // Backspace
        LeftOpen,        // K
        RightOpen,       // L
        LeftRelease,     // Shift+K
        RightRelease,    // Shift+L
        DoorsClose,      // J
        Neutral,         // the direction lever to neutral (F or R)
        Reverse,         //   to reverse
        Forward,         //   to forward
        Handle,          // Q or Z held until the handle stands at `notch`
    } key = DoorsClose;
    int32_t notch = 0;  // -5 emergency, -4 to -1 brake, 0, 1 to 4 power
    uint32_t at = 0;

    static const char* const* names() {
        static const char* const n[] = {"P", "Shift+P", "T",       "Shift+T", "Backspace", "K",      "L",
                                        "Shift+K", "Shift+L", "J", "neutral", "reverse",   "forward", "handle"};
        return n;
    }
    std::string text() const {
        std::string out = names()[key];
        if (key == Handle) out += " " + std::to_string(notch);
        return out + " at " + std::to_string(at) + " s";
    }
};
using Presses = std::vector<Press>;

struct StopPlan {
    enum How { AtMarker, Short, Past, PastAndBack, AtBuffer, Skip } how = AtMarker;
    float metres = 0.0f;  // short of or past the marker, or short of the buffer stop (0: against it)
    uint32_t stand = 0;   // seconds standing before the next move
    Presses keys;         // pressed standing there (the stand lasts until the last one)
    Presses running;      // pressed on the way there, counted from moving off
    uint32_t putRight = 0;  // seconds after the last of them the hands put things right
};

// Out of the depot and back into it before the duty: the unit leaves its
// track and the user backs it in again (from the ladder, from WG1 or from
// past WG1's end), so that the units behind it in the timetable leave the
// depot before it; standing there a while, the user sets its way out
// (`Y1 WG1 RWI`, and its number when it lost it) and goes, or hands the
// unit over in the depot.
struct BackIn {
    bool done = false;
    int32_t from = 0;       // where it turns: metres past the WG1 marker (below 0: short of it)
    uint32_t stand = 0;     // seconds standing there before backing
    uint32_t buffer = 0;    // metres short of the depot track's buffer stop where it stops
    uint32_t wayOut = 0;    // seconds standing in the depot before the way out is set
};

struct Schedule {
    uint32_t seed = 0;
    uint32_t start = 0;  // clock of E in the depot
    BackIn backIn;
    int legs = 0;        // legs driven by hand (the last one may end between stations); 0 after
                         // backing into the depot: E and A there
    std::vector<StopPlan> stops;
    bool betweenStations = false;  // the last leg ends short of its station, on the line
    bool aiRunning = false;        // A while the unit runs on its last leg
    uint32_t runningFor = 0;       //   after so many seconds of it
    bool changeEndsFirst = false;  // at Eastgate: change ends before A
    bool switchOff = false;        // at the end of the duty: the cab switched off instead of A
    uint32_t standBeforeA = 0;     // seconds from E (or the start of the run) to A, or to the cab off
    Presses handOverKeys;          // pressed in that time, left as they are
    bool takeBack = false;         // A again in the driving cab, later A once more
    uint32_t takeBackAfter = 0, holdTaken = 0;
    // Taken back, the hands bring the unit to a stand: the handle at -2
    // (the default), at -4, the emergency brake, or driving on to the next
    // platform to stand `takenMetres` short of its marker.
    enum Taken { Brake, HardBrake, EmergencyBrake, ToPlatform } taken = Brake;
    float takenMetres = 0.0f;
    Presses takenKeys;  // pressed after the take-back, before A again

    static const char* name(StopPlan::How how) {
        static const char* const names[] = {"at the marker", "short", "past", "past and back", "at the buffer",
                                            "through"};
        return names[how];
    }
    static std::string keysText(const Presses& keys) {
        std::string out;
        for (const Press& p : keys) out += (out.empty() ? " (" : ", ") + p.text();
        return keys.empty() ? out : out + ")";
    }
    std::string text() const {
        std::string out = (seed ? "seed " + std::to_string(seed) : std::string("schedule")) + ": E at " + clock(start);
        if (backIn.done)
            out += "; back into the depot from " + std::to_string(std::abs(backIn.from)) + " m " +
                   (backIn.from < 0 ? "short of" : "past") + " WG1 after " + std::to_string(backIn.stand) + " s, " +
                   std::to_string(backIn.buffer) + " m short of the buffer, way out after " +
                   std::to_string(backIn.wayOut) + " s";
        for (int i = 0; i < legs; ++i) {
            const StopPlan& s = stops[size_t(i)];
            out += std::string("; ") + Duty[i].platforms + " " + name(s.how);
            if (s.how != StopPlan::AtMarker && s.how != StopPlan::Skip)
                out += " " + std::to_string(int(s.metres)) + " m";
            if (!s.running.empty())
                out += ", running" + keysText(s.running) + " put right after " + std::to_string(s.putRight) + " s";
            if (s.stand) out += ", stand " + std::to_string(s.stand) + " s";
            out += keysText(s.keys);
            if (i == EastgateLeg && i + 1 < legs) out += ", change ends";
        }
        if (betweenStations) out += " (on the line)";
        if (aiRunning) out += "; A running after " + std::to_string(runningFor) + " s";
        else if (switchOff) out += "; cab off" + (standBeforeA ? " after " + std::to_string(standBeforeA) + " s" : "");
        else out += std::string("; ") + (changeEndsFirst ? "change ends, " : "") + "E and A after " +
                    std::to_string(standBeforeA) + " s";
        out += keysText(handOverKeys);
        if (takeBack) {
            out += "; taken back after " + std::to_string(takeBackAfter) + " s";
            if (taken == HardBrake) out += ", braked at -4";
            if (taken == EmergencyBrake) out += ", emergency brake";
            if (taken == ToPlatform) out += ", to the next platform " + std::to_string(int(takenMetres)) + " m short";
            out += keysText(takenKeys) + ", A again after " + std::to_string(holdTaken) + " s";
        }
        return out;
    }
    static std::string clock(uint32_t t) {
        char text[16];
        std::snprintf(text, sizeof text, "%02u:%02u:%02u", t / 3600, t / 60 % 60, t % 60);
        return text;
    }

    // ===== The generator =====
    static Schedule make(uint32_t seed) {
        std::mt19937 rng(seed);
        auto pick = [&](uint32_t lo, uint32_t hi) { return uint32_t(lo + rng() % (hi - lo + 1)); };
        auto chance = [&](uint32_t percent) { return rng() % 100 < percent; };
        Schedule s;
        s.seed = seed;
        s.start = 8 * 3600 + pick(80, 200);
        s.legs = int(pick(1, DutyLegs));
        const int last = s.legs - 1;
        s.betweenStations = !Duty[last].terminus && chance(20);
        s.aiRunning = !s.betweenStations && chance(15);
        s.changeEndsFirst = last == EastgateLeg && !s.aiRunning && chance(50);
        s.switchOff = s.legs == DutyLegs && !s.aiRunning && chance(40);
        for (int i = 0; i < s.legs; ++i) {
            StopPlan stop;
            const uint32_t kind = pick(0, 99);
            // Where the user changes ends by hand or leaves the cab off, the
            // whole unit stands inside the platform, clear of the points
            // behind it (the route it came in by is held until it draws
            // up); handing over they may stop anywhere up to the platform's
            // end.
            const bool leftThere =
                (i == EastgateLeg && (i < last || s.changeEndsFirst)) || (i == last && s.switchOff);
            if (kind < 35) stop.how = StopPlan::AtMarker;
            else if (kind < 50)
                stop.how = StopPlan::Short,
                stop.metres = float(pick(3, !Duty[i].terminus ? 60
                                            : leftThere           ? PlatformReach - UnitLength - 2
                                                                  : PlatformReach));
            else if (kind < 62) stop.how = StopPlan::Past, stop.metres = float(pick(2, 25));
            else if (kind < 78) stop.how = StopPlan::PastAndBack, stop.metres = float(pick(5, 90));
            else if (Duty[i].terminus) stop.how = StopPlan::AtBuffer, stop.metres = float(pick(0, 8));
            else if (i > 0 && i < last) stop.how = StopPlan::Skip;
            else stop.how = StopPlan::AtMarker;
            // A dwell as at a station, now and then a long stand.
            stop.stand = chance(15) ? pick(60, 40 * 60) : pick(15, 60);
            if (i == last && s.betweenStations) stop.how = StopPlan::Short, stop.metres = float(pick(150, 500));
            const bool drives = stop.how != StopPlan::Skip && !(i == last && s.aiRunning);
            // Keys on the way, put right a while later.
            if (drives && chance(20)) {
                uint32_t at = 0;
                for (uint32_t n = pick(1, 2); n > 0; --n) stop.running.push_back(runningKey(rng, at += pick(5, 40)));
                stop.putRight = pick(2, 20);
            }
            // Keys standing there: at a platform its side's doors (it lies
            // on the right; after changing ends at Eastgate on the left).
            // At the last stop, only before changing ends to hand over.
            const bool stands = stop.how != StopPlan::Skip && (i < last || s.changeEndsFirst);
            const bool platform = !(i == last && s.betweenStations);
            if (stands && chance(60)) {
                stop.keys = standingKeys(rng, platform, true, false, platform);
                stop.stand = std::max(stop.stand, stop.keys.back().at + pick(1, 20));
            }
            s.stops.push_back(stop);
        }
        s.runningFor = pick(10, 90);
        s.standBeforeA = chance(25) ? pick(60, 40 * 60) : pick(0, 30);
        // Keys before A (or the cab off): the hand-over in whatever state
        // they leave it. Running, within the run before A.
        if (chance(60)) {
            if (s.aiRunning) {
                uint32_t at = 0;
                for (uint32_t n = pick(1, 3); n > 0 && at + 2 < s.runningFor; --n)
                    s.handOverKeys.push_back(runningKey(rng, at += pick(1, (s.runningFor - at) / 2)));
            } else {
                const bool platform = !s.betweenStations;
                const bool rightSide = !(s.changeEndsFirst && last == EastgateLeg);
                s.handOverKeys = standingKeys(rng, platform, rightSide, !s.switchOff, platform);
                // Power on at a stand, A follows at once.
                const Press& lastKey = s.handOverKeys.back();
                const bool power = lastKey.key == Press::Handle && lastKey.notch > 0;
                const uint32_t after = lastKey.at + (power ? pick(1, 2) : chance(70) ? pick(1, 10) : pick(11, 600));
                s.standBeforeA = s.switchOff || power ? after : std::max(s.standBeforeA, after);
            }
        }
        if (s.switchOff && s.handOverKeys.empty()) s.standBeforeA = 0;
        s.takeBack = !s.switchOff && chance(30);
        s.takeBackAfter = chance(20) ? pick(5, 60) : pick(60, 30 * 60);
        s.holdTaken = pick(0, 10 * 60);
        const uint32_t how = pick(0, 99);
        s.taken = how < 50 ? Brake : how < 65 ? HardBrake : how < 75 ? EmergencyBrake : ToPlatform;
        if (s.taken == ToPlatform) s.takenMetres = float(pick(0, 110));
        if (s.takeBack && chance(50)) {
            // Wherever it stands: the doors of either side, the brake kept on.
            s.takenKeys = standingKeys(rng, true, chance(50), true, false);
            s.holdTaken = std::max(s.holdTaken, s.takenKeys.back().at + pick(1, 30));
        }
        backIntoTheDepot(seed, s);
        return s;
    }
    // A quarter of the schedules back into the depot first, drawn from a
    // stream of their own (the other schedules stay as they were).
    static void backIntoTheDepot(uint32_t seed, Schedule& s) {
        std::mt19937 rng(seed ^ 0x9E3779B9u);
        auto pick = [&](uint32_t lo, uint32_t hi) { return uint32_t(lo + rng() % (hi - lo + 1)); };
        auto chance = [&](uint32_t percent) { return rng() % 100 < percent; };
        if (!chance(25)) return;
        BackIn& b = s.backIn;
        b.done = true;
        // The WG1 marker lies 269 m beyond the depot track's exit signal;
        // past the platform's end the exit signal must have cleared.
        b.from = int32_t(pick(0, 270)) - 250;
        b.stand = chance(70) ? pick(0, 30) : pick(30, 300);
        b.buffer = pick(10, 100);
        b.wayOut = chance(40) ? pick(0, 60) : pick(60, 30 * 60);
        // A third hand the unit over in the depot, its way out set: the
        // user's hand-over after the units behind it left.
        if (chance(33)) {
            s.legs = 0;
            s.stops.clear();
            s.betweenStations = s.aiRunning = s.changeEndsFirst = s.switchOff = false;
            s.standBeforeA = chance(70) ? pick(0, 60) : pick(60, 20 * 60);
            s.handOverKeys.clear();
            if (chance(40)) {
                s.handOverKeys = standingKeys(rng, false, true, true, true);
                s.standBeforeA = std::max(s.standBeforeA, s.handOverKeys.back().at + pick(1, 10));
            }
        }
    }

    // 1 to 4 keys a user presses standing: at a platform mostly its side's
    // doors (K on the left, L on the right), now and then the wrong side or
    // both, released (Shift) or closed (J); the pantograph, the shoes, the
    // emergency brake, the lever, the handle (any brake notch; where the
    // line is level also 0, and as the last key before A power).
    template <class Rng>
    static Presses standingKeys(Rng& rng, bool platform, bool rightSide, bool beforeA, bool level) {
        auto pick = [&](uint32_t lo, uint32_t hi) { return uint32_t(lo + rng() % (hi - lo + 1)); };
        const Press::Key open = rightSide ? Press::RightOpen : Press::LeftOpen;
        const Press::Key wrong = rightSide ? Press::LeftOpen : Press::RightOpen;
        const Press::Key release = rightSide ? Press::RightRelease : Press::LeftRelease;
        const Press::Key wrongRelease = rightSide ? Press::LeftRelease : Press::RightRelease;
        Presses keys;
        uint32_t at = pick(0, 5);
        for (uint32_t n = pick(1, 4); n > 0; --n, at += pick(1, 8)) {
            uint32_t w = pick(0, platform ? 99 : 54);
            if (!platform) w += 45;
            Press p;
            p.at = at;
            if (w < 22) p.key = open;
            else if (w < 29) p.key = release;
            else if (w < 33) p.key = wrong;
            else if (w < 35) p.key = wrongRelease;
            else if (w < 38) {
                keys.push_back(Press{open, 0, at});
                p.key = wrong, p.at = at += pick(1, 3);
            } else if (w < 45) p.key = Press::DoorsClose;
            else if (w < 57) p.key = Press::PantographDown;
            else if (w < 61) p.key = Press::PantographUp;
            else if (w < 70) p.key = Press::ShoesOff;
            else if (w < 73) p.key = Press::ShoesOn;
            else if (w < 79) p.key = Press::Emergency;
            else if (w < 86) p.key = Press::Neutral;
            else if (w < 91) p.key = Press::Reverse;
            else if (w < 93) p.key = Press::Forward;
            else {
                p.key = Press::Handle;
                // Off the platforms the brake stays on (the line climbs).
                p.notch = int32_t(pick(0, !level ? 4 : beforeA && n == 1 ? 9 : 5)) - 5;
            }
            keys.push_back(p);
        }
        return keys;
    }
    // A key pressed on the way, `at` seconds after moving off.
    template <class Rng>
    static Press runningKey(Rng& rng, uint32_t at) {
        auto pick = [&](uint32_t lo, uint32_t hi) { return uint32_t(lo + rng() % (hi - lo + 1)); };
        const uint32_t w = pick(0, 99);
        Press p;
        p.at = at;
        p.key = w < 25   ? Press::PantographDown
                : w < 40 ? Press::ShoesOff
                : w < 50 ? Press::Emergency
                : w < 64 ? Press::Neutral
                : w < 70 ? Press::Reverse
                : w < 85 ? Press::Handle
                : w < 89 ? Press::PantographUp
                : w < 93 ? Press::ShoesOn
                : w < 96 ? Press::DoorsClose
                         : Press::RightOpen;
        if (p.key == Press::Handle) p.notch = int32_t(pick(0, 9)) - 5;
        return p;
    }

    // ===== The line read back =====
    // The schedule a line of `text` describes; false with `error` set when
    // the line is not one.
    static bool parse(const std::string& line, Schedule& s, std::string* error = nullptr) {
        s = Schedule();
        auto fail = [&](const std::string& what) {
            if (error) *error = what;
            return false;
        };
        const std::vector<std::string> parts = split(line, ';');
        if (parts.size() < 2) return fail("no parts");
        // "seed N: E at HH:MM:SS" or "schedule: E at ..."
        unsigned h = 0, m = 0, sec = 0, seed = 0;
        if (std::sscanf(parts[0].c_str(), "seed %u: E at %u:%u:%u", &seed, &h, &m, &sec) == 4) s.seed = seed;
        else if (std::sscanf(parts[0].c_str(), "schedule: E at %u:%u:%u", &h, &m, &sec) != 3)
            return fail("no start in '" + parts[0] + "'");
        s.start = h * 3600 + m * 60 + sec;
        size_t k = 1;
        {
            unsigned from = 0, stand = 0, buffer = 0, wayOut = 0;
            char side[8] = {};
            if (std::sscanf(parts[1].c_str(),
                            "back into the depot from %u m %7s of WG1 after %u s, %u m short of the buffer, "
                            "way out after %u s",
                            &from, side, &stand, &buffer, &wayOut) == 5 ||
                std::sscanf(parts[1].c_str(),
                            "back into the depot from %u m %7s WG1 after %u s, %u m short of the buffer, way out "
                            "after %u s",
                            &from, side, &stand, &buffer, &wayOut) == 5) {
                const std::string where = side;
                if (where != "short" && where != "past") return fail("no side in '" + parts[1] + "'");
                s.backIn = BackIn{true, where == "short" ? -int32_t(from) : int32_t(from), stand, buffer, wayOut};
                k = 2;
            }
        }
        for (; k < parts.size() && s.legs < DutyLegs; ++k) {
            std::string leg = parts[k];
            const std::string platforms = Duty[s.legs].platforms;
            if (leg.compare(0, platforms.size() + 1, platforms + " ") != 0) break;
            const std::string onTheLine = " (on the line)";
            if (leg.size() > onTheLine.size() && leg.compare(leg.size() - onTheLine.size(), onTheLine.size(),
                                                             onTheLine) == 0) {
                s.betweenStations = true;
                leg.erase(leg.size() - onTheLine.size());
            }
            std::vector<std::string> fields = split(leg.substr(platforms.size() + 1), ',');
            StopPlan stop;
            std::string how = fields[0];
            const std::string paren = takeKeys(how, stop.keys);
            if (!paren.empty()) return fail(paren);
            bool found = false;
            for (int n = StopPlan::Skip; n >= 0 && !found; --n) {
                const std::string word = name(StopPlan::How(n));
                if (how.compare(0, word.size(), word) != 0) continue;
                found = true;
                stop.how = StopPlan::How(n);
                if (how.size() > word.size()) stop.metres = float(std::atoi(how.c_str() + word.size()));
            }
            if (!found) return fail("no stop in '" + leg + "'");
            for (size_t f = 1; f < fields.size(); ++f) {
                std::string field = fields[f];
                unsigned n = 0;
                if (field.compare(0, 8, "running ") == 0) {
                    const size_t close = field.rfind(')');
                    if (close == std::string::npos) return fail("no keys in '" + field + "'");
                    std::string keys = field.substr(7, close - 6);
                    const std::string bad = takeKeys(keys, stop.running);
                    if (!bad.empty()) return fail(bad);
                    if (std::sscanf(field.c_str() + close + 1, " put right after %u s", &n) != 1)
                        return fail("no put right in '" + field + "'");
                    stop.putRight = n;
                } else if (field.compare(0, 6, "stand ") == 0) {
                    const std::string bad = takeKeys(field, stop.keys);
                    if (!bad.empty()) return fail(bad);
                    stop.stand = uint32_t(std::atoi(field.c_str() + 6));
                } else if (field != "change ends") {
                    return fail("unknown '" + field + "'");
                }
            }
            s.stops.push_back(stop);
            ++s.legs;
        }
        if ((s.legs == 0 && !s.backIn.done) || k >= parts.size()) return fail("no legs or no hand-over");
        std::vector<std::string> handOver = split(parts[k++], ',');
        std::string last = handOver.back();
        const std::string bad = takeKeys(last, s.handOverKeys);
        if (!bad.empty()) return fail(bad);
        unsigned n = 0;
        if (std::sscanf(last.c_str(), "A running after %u s", &n) == 1) s.aiRunning = true, s.runningFor = n;
        else if (last == "cab off") s.switchOff = true;
        else if (std::sscanf(last.c_str(), "cab off after %u s", &n) == 1) s.switchOff = true, s.standBeforeA = n;
        else if (std::sscanf(last.c_str(), "E and A after %u s", &n) == 1) s.standBeforeA = n;
        else return fail("no hand-over in '" + last + "'");
        s.changeEndsFirst = handOver.size() == 2 && handOver[0] == "change ends";
        if (handOver.size() > (s.changeEndsFirst ? 2u : 1u)) return fail("unknown hand-over '" + parts[k - 1] + "'");
        if (k < parts.size()) {
            std::vector<std::string> fields = split(parts[k++], ',');
            if (fields.size() < 2 || std::sscanf(fields[0].c_str(), "taken back after %u s", &n) != 1)
                return fail("no take-back in '" + parts[k - 1] + "'");
            s.takeBack = true;
            s.takeBackAfter = n;
            for (size_t f = 0; f < fields.size(); ++f) {
                std::string field = fields[f];
                const std::string wrong = takeKeys(field, s.takenKeys);
                if (!wrong.empty()) return fail(wrong);
                if (f == 0) continue;
                if (field == "braked at -4") s.taken = HardBrake;
                else if (field == "emergency brake") s.taken = EmergencyBrake;
                else if (std::sscanf(field.c_str(), "to the next platform %u m short", &n) == 1)
                    s.taken = ToPlatform, s.takenMetres = float(n);
                else if (std::sscanf(field.c_str(), "A again after %u s", &n) == 1) s.holdTaken = n;
                else return fail("unknown '" + field + "'");
            }
        }
        if (k != parts.size()) return fail("more than a schedule: '" + parts[k] + "'");
        return true;
    }

private:
    // Splits at `sep` followed by a blank, outside parentheses.
    static std::vector<std::string> split(const std::string& text, char sep) {
        std::vector<std::string> out(1);
        int depth = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            depth += c == '(' ? 1 : c == ')' ? -1 : 0;
            if (c == sep && depth == 0 && i + 1 < text.size() && text[i + 1] == ' ') {
                out.emplace_back();
                ++i;
            } else {
                out.back() += c;
            }
        }
        return out;
    }
    // Takes a trailing " (key at N s, ...)" off `field` into `keys`; returns
    // what could not be read, or "".
    static std::string takeKeys(std::string& field, Presses& keys) {
        const size_t open = field.find(" (");
        if (open == std::string::npos || field.back() != ')') return "";
        const std::string list = field.substr(open + 2, field.size() - open - 3);
        field.erase(open);
        for (const std::string& item : split(list, ',')) {
            Press p;
            bool found = false;
            // Longest names first: "Shift+P" before "P".
            for (int n = Press::Handle; n >= 0 && !found; --n) {
                const std::string word = Press::names()[n];
                int notch = 0;
                unsigned at = 0;
                if (n == Press::Handle) {
                    found = std::sscanf(item.c_str(), "handle %d at %u s", &notch, &at) == 2;
                } else if (item.compare(0, word.size() + 4, word + " at ") == 0) {
                    found = std::sscanf(item.c_str() + word.size(), " at %u s", &at) == 1;
                }
                if (found) p = Press{Press::Key(n), notch, at};
            }
            if (!found) return "unknown key '" + item + "'";
            keys.push_back(p);
        }
        return "";
    }
};

}  // namespace hands
