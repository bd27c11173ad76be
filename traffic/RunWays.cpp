#include "traffic/RunWays.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <queue>
#include <set>
#include <tuple>
#include <utility>

#include "foundation/InWords.h"
#include "scene/World.h"
#include "track/SwitchJoint.h"
#include "track/TerrainTrackObject.h"
#include "track/Track.h"
#include "track/TrackJoint.h"
#include "track/TrackObjectKind.h"
#include "traffic/Block.h"
#include "traffic/Control.h"
#include "traffic/Route.h"
#include "traffic/Timetable.h"
#include "traffic/TimetableEntry.h"
#include "traffic/Yard.h"

namespace TrafficControl {

namespace {

namespace Kinds = Scene::TrackObjectKinds;
using Scene::TerrainTrackObject;
using Scene::Track;
using Scene::TrackJoint;

// How far ahead a cab's protection looks for the block joint through which
// it reads the next signal (metres); a unit whose protection reads none
// does not leave its stop.
const float ProtectionReach = 500.0f;
// The "reverse" action of a stop: the train goes on the other way.
const uint16_t ReverseAction = 0x0008;
// A route's departure: where the run takes over its train, not a stop to reach.
const uint8_t DepartureStop = 1;

// Where a unit stands at a stop, and which way it goes on.
struct Stop {
    const TerrainTrackObject* marker = nullptr;
    bool forward = true;  // along the marker's piece towards increasing t
    String name;

    bool operator==(const Stop& other) const { return marker == other.marker && forward == other.forward; }
};

// What a way leads to: the platform stop markers of these names that face
// the way, or (a yard track) the AI markers of these codes.
struct Target {
    std::vector<String> names;
    bool yardTrack = false;
    String text;  // how the stop is named: "EG1 or EG2", "Y1"
};

// "EG1 or EG2".
String either(const std::vector<String>& names) { return inWords(names, " or "); }

// The markers of the map by name.
class MapMarkers {
public:
    explicit MapMarkers(const Scene::World& world) {
        for (const Scene::ObjectHandle& handle : world.kindSet) {
            const auto* object = dynamic_cast<const TerrainTrackObject*>(handle.get());
            if (!object || !object->trackPosition.track) continue;
            if (object->kind == Kinds::AutoTrainMarker) {
                const String code = object->findVariable("code").toString();
                // Of two with one code the later in the set, as the activity finds them.
                if (!code.empty()) ai[code] = object;
            } else if (object->kind == Kinds::PlatformStop) {
                platformStops.insert(object->findVariable("platform").toString());
            }
        }
    }
    const TerrainTrackObject* aiMarker(const String& code) const {
        auto found = ai.find(code);
        return found == ai.end() ? nullptr : found->second;
    }
    // Whether the map has any marker of the target.
    bool has(const Target& target) const {
        for (const String& name : target.names)
            if (target.yardTrack ? ai.count(name) != 0 : platformStops.count(name) != 0) return true;
        return false;
    }

private:
    std::map<String, const TerrainTrackObject*> ai;
    std::set<String> platformStops;
};

// A run takes over its train at an AI marker: the train stands on the side
// the marker looks for it and goes on the other way.
Stop atAiMarker(const TerrainTrackObject* marker, const String& name) {
    return Stop{marker, marker->effectiveDirection() < 0, name};
}

// Whether a track object ends a way towards the target, met going forward
// (along increasing t) or back.
bool reaches(const TerrainTrackObject& object, bool forward, const Target& target) {
    if (target.yardTrack) {
        if (object.kind != Kinds::AutoTrainMarker) return false;
        const String code = object.findVariable("code").toString();
        return std::find(target.names.begin(), target.names.end(), code) != target.names.end();
    }
    if (object.kind != Kinds::PlatformStop) return false;
    const int8_t facing = int8_t(forward ? object.effectiveDirection() : -object.effectiveDirection());
    if (facing != 1) return false;
    const String platform = object.findVariable("platform").toString();
    return std::find(target.names.begin(), target.names.end(), platform) != target.names.end();
}

// A switch that a junction throws: a train may be routed into any of its places.
bool thrownByJunction(const TrackJoint& joint) {
    return Scene::isSwitchJoint(joint) && joint.carrier && joint.carrier->hasJunctionLink();
}

// What a search of one way found.
struct WayFound {
    std::vector<Stop> reached;  // the target's markers reached
    bool ends = false;          // unreached, and the way ends somewhere
    Vector3D end;
    bool cut = true;
    bool leaves = false;
};

// A piece walked in a search, from parameter `from` to its end ahead.
struct Stretch {
    const Track* track;
    float from;
    bool forward;
    float metres;  // walked before it
    int previous;  // the stretch walked before it; -1 for the first

    // Whether a parameter lies on the stretch (past the start on the first).
    bool holds(float t) const {
        if (previous >= 0) return true;
        return forward ? t > from : t < from;
    }
    float metresTo(float t) const { return metres + std::fabs(t - from) * track->length; }
};

// Searches the way from a stop to the target, nearest pieces first, each
// piece entered at each end once.
WayFound searchWay(const Stop& start, const Target& target) {
    WayFound found;
    std::vector<Stretch> stretches;
    using Open = std::pair<float, int>;
    std::priority_queue<Open, std::vector<Open>, std::greater<Open>> open;
    std::set<std::pair<const Track*, bool>> entered;
    const TrackPosition& at = start.marker->trackPosition;
    stretches.push_back(Stretch{at.track, at.t, start.forward, 0.0f, -1});
    open.push({0.0f, 0});
    int endStretch = -1;
    float endMetres = 0.0f;
    while (!open.empty()) {
        const int index = open.top().second;
        open.pop();
        const Stretch s = stretches[size_t(index)];
        const TerrainTrackObject* nearest = nullptr;
        float nearestMetres = 0.0f;
        bool bufferStop = false;
        for (const Scene::ObjectHandle& handle : s.track->objects) {
            const auto* object = dynamic_cast<const TerrainTrackObject*>(handle.get());
            if (!object || !s.holds(object->trackPosition.t)) continue;
            if (object->kind == Kinds::BufferStop) bufferStop = true;
            if (!reaches(*object, s.forward, target)) continue;
            const float metres = s.metresTo(object->trackPosition.t);
            if (!nearest || metres < nearestMetres) nearest = object, nearestMetres = metres;
        }
        if (nearest) {
            const Stop reached{nearest, s.forward, nearest->findVariable("platform").toString()};
            if (std::find(found.reached.begin(), found.reached.end(), reached) == found.reached.end())
                found.reached.push_back(reached);
            continue;  // the train stops there
        }
        const float metres = s.metresTo(s.forward ? 1.0f : 0.0f);
        // Of the places where the way ends, the nearest where the line is
        // cut, else the nearest at a buffer stop.
        auto endsHere = [&](bool cut) {
            if (endStretch < 0 || (cut && !found.cut) || (cut == found.cut && metres < endMetres)) {
                endStretch = index;
                endMetres = metres;
                found.cut = cut;
                found.end = s.forward ? s.track->end.position : s.track->start.position;
            }
        };
        const TrackJoint* exit = s.forward ? s.track->endJoint : s.track->startJoint;
        const TrackJoint* next = exit ? exit->partner : nullptr;
        if (!next) {
            endsHere(!bufferStop);
            continue;
        }
        std::vector<size_t> places;
        if (thrownByJunction(*next))
            for (size_t k = 0; k < next->branches.size(); ++k) places.push_back(k);
        else
            places.push_back(next->selected);
        for (size_t k : places) {
            const TrackBranch* place = k < next->branches.size() ? &next->branches[k] : nullptr;
            if (!place || !place->track) {
                endsHere(true);  // a vacant place
                continue;
            }
            const bool forward = place->end == 0;
            if (!entered.insert({place->track, forward}).second) continue;
            stretches.push_back(Stretch{place->track, forward ? 0.0f : 1.0f, forward, metres, index});
            open.push({metres, int(stretches.size() - 1)});
        }
    }
    if (!found.reached.empty() || endStretch < 0) return found;
    found.ends = true;
    // The protection looks along the way to its end for a block joint.
    for (int i = endStretch; i >= 0 && !found.leaves; i = stretches[size_t(i)].previous) {
        const Stretch& s = stretches[size_t(i)];
        for (const Scene::ObjectHandle& handle : s.track->objects) {
            const auto* object = dynamic_cast<const TerrainTrackObject*>(handle.get());
            if (object && object->kind == Kinds::BlockJoint && s.holds(object->trackPosition.t) &&
                s.metresTo(object->trackPosition.t) <= ProtectionReach)
                found.leaves = true;
        }
    }
    return found;
}

// Every way searched once; the ways that cannot be driven gather their runs.
class Ways {
public:
    explicit Ways(const Scene::World& world) : markers(world) {}

    const MapMarkers markers;
    std::vector<UndrivableWay> undrivable;

    // The way from the stop to the target; a run numbered `number` takes it.
    const WayFound& take(const Stop& from, const Target& target, const String& number) {
        const Key key{from.marker, from.forward, target.yardTrack, either(target.names)};
        auto found = searched.find(key);
        if (found == searched.end()) found = searched.emplace(key, Searched{searchWay(from, target), -1}).first;
        Searched& way = found->second;
        if (way.found.reached.empty() && way.found.ends) {
            if (way.undrivable < 0) {
                way.undrivable = int(undrivable.size());
                UndrivableWay named;
                named.from = from.name;
                named.to = target.text;
                named.end = way.found.end;
                named.cut = way.found.cut;
                named.leaves = way.found.leaves;
                undrivable.push_back(named);
            }
            std::vector<String>& runs = undrivable[size_t(way.undrivable)].runs;
            if (std::find(runs.begin(), runs.end(), number) == runs.end()) runs.push_back(number);
        }
        return way.found;
    }

private:
    using Key = std::tuple<const TerrainTrackObject*, bool, bool, String>;
    struct Searched {
        WayFound found;
        int undrivable;  // its entry in `undrivable`, -1 while it has none
    };
    std::map<Key, Searched> searched;
};

// A timetable run: from the AI markers of its route to its stops in turn.
void timetableRun(Ways& ways, const TimetableEntry& run) {
    if (!run.route) return;
    std::vector<Stop> starts;
    for (const auto& marker : run.route->aiMarkers)
        if (const TerrainTrackObject* object = ways.markers.aiMarker(marker.second))
            starts.push_back(atAiMarker(object, marker.first ? marker.first->name : marker.second));
    std::sort(starts.begin(), starts.end(), [](const Stop& a, const Stop& b) { return a.name < b.name; });
    for (const RouteStop* stop : run.route->stops) {
        if (starts.empty()) return;
        if (!stop || stop->kind == DepartureStop) continue;
        Target target;
        for (const String& name : stop->stopNames)
            if (!name.empty()) target.names.push_back(name);
        target.text = either(target.names);
        if (!ways.markers.has(target)) continue;
        std::vector<Stop> next;
        for (const Stop& from : starts)
            for (Stop reached : ways.take(from, target, run.trainCode).reached) {
                if (stop->actions & ReverseAction) reached.forward = !reached.forward;
                if (std::find(next.begin(), next.end(), reached) == next.end()) next.push_back(reached);
            }
        starts = next;
    }
}

// A yard's departure: from the end of its track towards its target's stops.
void yardDeparture(Ways& ways, const YardDeparture& departure) {
    const YardTrack* track = departure.assignedTrack ? departure.assignedTrack : departure.scheduledTrack;
    if (departure.departed || departure.cancelled || !departure.direction || !departure.target || !track) return;
    const TerrainTrackObject* marker = ways.markers.aiMarker(departure.direction == 1 ? track->marker1 : track->marker2);
    if (!marker) return;
    Target target;
    target.names.assign(departure.target->stops.begin(), departure.target->stops.end());
    target.text = either(target.names);
    if (ways.markers.has(target)) ways.take(atAiMarker(marker, track->code), target, departure.train);
}

// A yard's arrival: from where its train waits into its track.
void yardArrival(Ways& ways, const YardArrival& arrival) {
    const YardTrack* track = arrival.assignedTrack ? arrival.assignedTrack : arrival.scheduledTrack;
    if (arrival.arrived || arrival.cancelled || !arrival.direction || !arrival.target || !track) return;
    Target target;
    target.yardTrack = true;
    for (const String& code : {track->marker1, track->marker2})
        if (!code.empty() && std::find(target.names.begin(), target.names.end(), code) == target.names.end())
            target.names.push_back(code);
    target.text = track->code;
    if (!ways.markers.has(target)) return;
    for (const YardArrivePath& path : arrival.target->arrives)
        if (const TerrainTrackObject* marker = ways.markers.aiMarker(path.marker))
            ways.take(atAiMarker(marker, path.block ? path.block->name : path.marker), target, arrival.train);
}

}  // namespace

std::vector<UndrivableWay> undrivableWays(const Control& system, const Scene::World& world) {
    Ways ways(world);
    for (const auto& named : system.timetables) {
        const Timetable* timetable = named.second;
        if (!timetable) continue;
        for (size_t i = timetable->currentIndex; i < timetable->entries.size(); ++i)
            if (const TimetableEntry* run = timetable->entries[i]) timetableRun(ways, *run);
    }
    for (const Yard* yard : system.yards) {
        if (!yard) continue;
        for (const YardSchedule* schedule : yard->schedules) {
            for (const YardDeparture& departure : schedule->departures) yardDeparture(ways, departure);
            for (const YardArrival& arrival : schedule->arrivals) yardArrival(ways, arrival);
        }
        for (const YardDeparture* departure : yard->departures) yardDeparture(ways, *departure);
        for (const YardArrival* arrival : yard->arrivals) yardArrival(ways, *arrival);
    }
    return ways.undrivable;
}

}  // namespace TrafficControl
