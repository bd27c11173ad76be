#pragma once
// Where the line leads: a walk along the selected places from every track
// end of a reference network, with every switch at rest and every switch
// thrown, to where it stops. Compared with the same walks on the reference,
// a walk must end where it ended there, or stop at a place kept vacant (or
// a free end) on the course of a piece of the reference that was deleted and
// not laid again; every piece it passes lies along the reference's line
// (it never runs onto a stray). Wherever a walk now stops short of where it
// stopped on the reference, the user was told the place.
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "JointGraph.h"
#include "scene/TerrainObject.h"
#include "scene/World.h"
#include "track/Track.h"
#include "track/TrackJoint.h"

namespace fixtures {

// The places "x, z" (to one decimal) a text names.
inline std::vector<std::pair<float, float>> placesNamed(const std::string& text) {
    std::vector<std::pair<float, float>> places;
    const char* p = text.c_str();
    while (*p) {
        char* end = nullptr;
        const float x = std::strtof(p, &end);
        if (end != p && end[0] == ',' && end[1] == ' ' && std::string(p, static_cast<const char*>(end)).find('.') != std::string::npos) {
            char* after = nullptr;
            const float z = std::strtof(end + 2, &after);
            if (after != end + 2) {
                places.push_back({x, z});
                p = after;
                continue;
            }
        }
        p = end != p ? end : p + 1;
    }
    return places;
}

class LineWalks {
public:
    // The walks of the reference network, by the names of `names`.
    LineWalks(const Scene::World& reference, const PieceNames& names_) : names(names_) {
        for (const auto& entry : reference.tracks) {
            const Scene::Track* t = entry.second;
            courses.push_back(t->outline());
            for (uint8_t which = 0; which < 2; ++which) {
                Start s;
                s.at = which ? t->end.position : t->start.position;
                s.far = which ? t->start.position : t->end.position;
                t->getPoseAtDistance(t->length * 0.5f, &s.inside, nullptr);
                for (int thrown = 0; thrown < 2; ++thrown) s.ends[thrown] = walk(*t, which, thrown != 0);
                starts.push_back(s);
            }
        }
    }

    // Every walk on `world` that stops elsewhere than it stopped on the
    // reference (at a free end or a vacant place) where `said` does not name
    // the place (within 0.2 m): one line each; "" when every such stop was
    // said.
    std::string stopsUnsaid(const Scene::World& world, const std::string& said) const {
        const std::vector<std::pair<float, float>> named = placesNamed(said);
        std::string text;
        std::set<std::string> told;
        eachWalk(world, [&](const Scene::Track* from, uint8_t which, bool thrown, const Stop& now, const Stop& was) {
            if (!now.stopped || now.where == was.where) return;
            for (const auto& place : named)
                if (std::hypot(place.first - now.at.x, place.second - now.at.z) <= 0.2f) return;
            char at[64];
            std::snprintf(at, sizeof at, "%.1f, %.1f", now.at.x, now.at.z);
            if (told.insert(at).second)
                text += "from " + names.end(from, which) + (thrown ? " thrown" : " at rest") + ": stops at " + at +
                        " (" + now.where + "), unsaid\n";
        });
        return text;
    }
    // Every walk on `world` that ends elsewhere than on the reference, and
    // not where a piece of the reference is gone: one line each (the first
    // eight); "" when the line leads where it led.
    std::string faults(const Scene::World& world) const {
        std::vector<std::shared_ptr<const Scene::Track>> gone;
        for (const auto& course : courses)
            if (!laidWhereItLay(world, *course)) gone.push_back(course);
        std::string text;
        int wrong = 0;
        std::map<const Scene::Track*, bool> along;
        eachWalk(world, [&](const Scene::Track* from, uint8_t which, bool thrown, const Stop& now, const Stop& was) {
            std::string off;
            for (const Scene::Track* passed : now.passed) {
                auto known = along.find(passed);
                if (known == along.end()) known = along.emplace(passed, alongTheLine(*passed)).first;
                if (off.empty() && !known->second) off = names.end(passed, 0);
            }
            if (!off.empty()) {
                if (++wrong <= 8)
                    text += "from " + names.end(from, which) + (thrown ? " thrown" : " at rest") + ": passes " + off +
                            " off the line\n";
                return;
            }
            if (now.where == was.where) return;
            bool atGone = false;
            for (const auto& course : gone) atGone |= course->distanceTo(now.at) < 0.15f;
            if (atGone && now.stopped) return;
            if (++wrong <= 8)
                text += "from " + names.end(from, which) + (thrown ? " thrown" : " at rest") + ": " + now.where +
                        ", was " + was.where + "\n";
        });
        if (wrong > 8) text += "and " + std::to_string(wrong - 8) + " more\n";
        return text;
    }

private:
    struct Stop {
        std::string where;
        Vector3D at;           // where the walk stopped
        bool stopped = false;  // at a free end or a vacant place
        std::vector<const Scene::Track*> passed;
    };
    struct Start {
        Vector3D at, far, inside;  // the end walked from, the other, the middle
        Stop ends[2];
    };
    const PieceNames& names;
    std::vector<std::shared_ptr<const Scene::Track>> courses;
    std::vector<Start> starts;

    // Each walk of the reference from a piece `world` still has where it
    // lay, with where it stops now and where it stopped on the reference.
    template <class Visit>
    void eachWalk(const Scene::World& world, Visit visit) const {
        for (const Start& s : starts) {
            const Scene::Track* from = pieceFrom(world, s);
            if (!from) continue;
            const uint8_t which = (from->end.position - s.at).length() < 0.15f ? 1 : 0;
            for (int thrown = 0; thrown < 2; ++thrown)
                visit(from, which, thrown != 0, walk(*from, which, thrown != 0), s.ends[thrown]);
        }
    }
    // The place a switch's joint selects with every switch at rest or
    // thrown; any other joint's selection.
    static size_t placeOf(const Scene::TrackJoint& j, bool thrown) {
        const Scene::TerrainObject* carrier = j.carrier;
        if (!carrier || !carrier->drivesSwitches()) return j.selected;
        uint8_t state = thrown ? 1 : 0;
        if (carrier->hasJunctionLink() && carrier->linkMode == Scene::TerrainObject::LinkInverted)
            state = uint8_t(1 - state);
        return j.branches.size() > state ? state : j.selected;
    }
    // The walk into `from` through its end `which` and on.
    Stop walk(const Scene::Track& from, uint8_t which, bool thrown) const {
        std::set<std::pair<const Scene::Track*, uint8_t>> seen;
        const Scene::Track* t = &from;
        uint8_t entered = which;
        std::vector<const Scene::Track*> passed;
        auto stop = [&](const std::string& where, const Vector3D& at, bool stopped) {
            return Stop{where, at, stopped, passed};
        };
        for (int step = 0; step < 2000; ++step) {
            if (!seen.insert({t, entered}).second) return stop("a loop", Vector3D(), false);
            passed.push_back(t);
            const uint8_t out = uint8_t(1 - entered);
            const Scene::TrackJoint* j = out ? t->endJoint : t->startJoint;
            const Vector3D at = out ? t->end.position : t->start.position;
            if (!j || !j->partner) return stop("the end " + names.end(t, out), at, true);
            const Scene::TrackJoint* k = j->partner;
            const size_t place = placeOf(*k, thrown);
            if (place >= k->branches.size()) return stop("past the places at " + names.end(t, out), at, true);
            const TrackBranch& b = k->branches[place];
            if (b.vacant()) return stop("a vacant place beyond " + names.end(t, out), at, true);
            if (!b.track) return stop("a place on no piece beyond " + names.end(t, out), at, false);
            t = b.track;
            entered = b.end;
        }
        return stop("too far", Vector3D(), false);
    }
    // Whether a piece lies along the reference's courses (its ends and
    // middle within 0.15 m of them).
    bool alongTheLine(const Scene::Track& piece) const {
        if (names.end(&piece, 0).compare(0, 3, "new") != 0) return true;
        for (float u : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
            Vector3D p;
            piece.getPose(u, &p, nullptr);
            bool near = false;
            for (const auto& course : courses)
                if (course->distanceTo(p) < 0.15f) {
                    near = true;
                    break;
                }
            if (!near) return false;
        }
        return true;
    }
    // The piece of `world` that lies where the reference piece lay, from end
    // to end.
    static const Scene::Track* pieceFrom(const Scene::World& world, const Start& s) {
        for (const auto& entry : world.tracks) {
            const Scene::Track* t = entry.second;
            for (uint8_t which = 0; which < 2; ++which)
                if (((which ? t->end.position : t->start.position) - s.at).length() < 0.15f &&
                    ((which ? t->start.position : t->end.position) - s.far).length() < 0.15f &&
                    t->distanceTo(s.inside) < 0.15f)
                    return t;
        }
        return nullptr;
    }
    // Whether a piece of `world` lies where the reference piece lay, from
    // end to end.
    static bool laidWhereItLay(const Scene::World& world, const Scene::Track& course) {
        for (const auto& entry : world.tracks) {
            const Scene::Track* t = entry.second;
            const bool same = (t->start.position - course.start.position).length() < 0.15f &&
                              (t->end.position - course.end.position).length() < 0.15f;
            const bool turned = (t->start.position - course.end.position).length() < 0.15f &&
                                (t->end.position - course.start.position).length() < 0.15f;
            if (same || turned) return true;
        }
        return false;
    }
};

}  // namespace fixtures
