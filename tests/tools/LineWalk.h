#pragma once
// Where the line leads: a walk along the selected places from every track
// end of a reference network, with every switch at rest and every switch
// thrown, to where it stops. Compared with the same walks on the reference,
// a walk must end where it ended there, or stop at a place kept vacant (or
// a free end) on the course of a piece of the reference that was deleted and
// not laid again; it never ends on a piece the reference lacked.
#include <cstdio>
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

    // Every walk on `world` that ends elsewhere than on the reference, and
    // not where a piece of the reference is gone: one line each (the first
    // eight); "" when the line leads where it led.
    std::string faults(const Scene::World& world) const {
        std::vector<std::shared_ptr<const Scene::Track>> gone;
        for (const auto& course : courses)
            if (!laidWhereItLay(world, *course)) gone.push_back(course);
        std::string text;
        int wrong = 0;
        for (const Start& s : starts) {
            const Scene::Track* from = pieceFrom(world, s);
            if (!from) continue;
            const uint8_t which = (from->end.position - s.at).length() < 0.15f ? 1 : 0;
            for (int thrown = 0; thrown < 2; ++thrown) {
                const Stop now = walk(*from, which, thrown != 0);
                const Stop& was = s.ends[thrown];
                if (now.where == was.where) continue;
                const bool onNew = now.where.find("new") != std::string::npos;
                bool atGone = false;
                for (const auto& course : gone) atGone |= course->distanceTo(now.at) < 0.15f;
                if (atGone && !onNew && now.stopped) continue;
                if (++wrong <= 8)
                    text += "from " + names.end(from, which) + (thrown ? " thrown" : " at rest") + ": " + now.where +
                            ", was " + was.where + "\n";
            }
        }
        if (wrong > 8) text += "and " + std::to_string(wrong - 8) + " more\n";
        return text;
    }

private:
    struct Stop {
        std::string where;
        Vector3D at;           // where the walk stopped
        bool stopped = false;  // at a free end or a vacant place
    };
    struct Start {
        Vector3D at, far, inside;  // the end walked from, the other, the middle
        Stop ends[2];
    };
    const PieceNames& names;
    std::vector<std::shared_ptr<const Scene::Track>> courses;
    std::vector<Start> starts;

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
        for (int step = 0; step < 2000; ++step) {
            if (!seen.insert({t, entered}).second) return Stop{"a loop", Vector3D(), false};
            const uint8_t out = uint8_t(1 - entered);
            const Scene::TrackJoint* j = out ? t->endJoint : t->startJoint;
            const Vector3D at = out ? t->end.position : t->start.position;
            if (!j || !j->partner) return Stop{"the end " + names.end(t, out), at, true};
            const Scene::TrackJoint* k = j->partner;
            const size_t place = placeOf(*k, thrown);
            if (place >= k->branches.size()) return Stop{"past the places at " + names.end(t, out), at, true};
            const TrackBranch& b = k->branches[place];
            if (b.vacant()) return Stop{"a vacant place beyond " + names.end(t, out), at, true};
            if (!b.track) return Stop{"a place on no piece beyond " + names.end(t, out), at, false};
            t = b.track;
            entered = b.end;
        }
        return Stop{"too far", Vector3D(), false};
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
