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
#include "track/LineCuts.h"
#include "track/SwitchJoint.h"
#include "track/TerrainTrackObject.h"
#include "track/Track.h"
#include "track/TrackJoint.h"
#include "track/TrackObjectKind.h"
#include "track/TrackPosition.h"
#include "traffic/AutoBlockRule.h"
#include "traffic/Block.h"
#include "traffic/Control.h"
#include "traffic/JunctionGroup.h"
#include "traffic/JunctionGroupMode.h"
#include "traffic/Platform.h"
#include "traffic/Route.h"
#include "traffic/ServiceOrder.h"
#include "traffic/Timetable.h"
#include "traffic/TimetableEntry.h"
#include "traffic/TrainRecord.h"
#include "traffic/Yard.h"
#include "train/BlockAt.h"
#include "train/TrainAtpSystemDef.h"

namespace TrafficControl {

namespace {

namespace Kinds = Scene::TrackObjectKinds;
using Scene::TerrainTrackObject;
using Scene::Track;
using Scene::TrackJoint;

// A way's end this near a cut of the line ends at the cut (metres).
const float AtCut = 0.1f;
// A run that is never sent on its own leaves after every other.
const uint32_t Never = 0xFFFFFFFFu;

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

// The platform a block belongs to; "" for none.
String platformOf(const Block* block) {
    if (!block) return String();
    return block->platform ? block->platform->name : block->platformName;
}

// The platforms that route setting sends trains into, with the destination
// codes each admits: those of an automatic routing rule's end (in any mode
// of any junction group: the signalman switches modes) or of a fixed
// route's end.
class RouteSettingEnds {
public:
    explicit RouteSettingEnds(const Control& system) {
        for (const auto& named : system.junctionGroups) {
            if (!named.second) continue;
            for (const JunctionGroupMode* mode : named.second->modes) {
                if (!mode) continue;
                for (const AutoBlockRule* rule : mode->rules)
                    for (const AutoBlockEnd* end : rule->ends)
                        if (end) ends[platformOf(end->block)].push_back(rule);
                for (const FixedRoute* route : mode->fixedRoutes)
                    if (route) ends[platformOf(route->end)].push_back(nullptr);
            }
        }
    }
    // Whether route setting may send the run numbered so into the platform.
    // A number that carries no destination code may carry any.
    bool maySend(const String& platform, const String& number) const {
        auto found = ends.find(platform);
        if (platform.empty() || found == ends.end()) return false;
        if (!TrainRecord::numbersService(number)) return true;
        const String destination = TrainRecord::destinationOf(number);
        for (const AutoBlockRule* rule : found->second)
            if (!rule || rule->admits(destination)) return true;
        return false;
    }

private:
    // Per platform, the rules that end there; null for a fixed route, which
    // takes any train.
    std::map<String, std::vector<const AutoBlockRule*>> ends;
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

// A place where a way ends, a free end or a vacant place, met `metres`
// along the way at the end of a stretch.
struct WayEnding {
    int stretch;
    float metres;
    Vector3D at;
    bool bufferStop;  // a buffer stop stands on the stretch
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

// What the search of a way needs to know of the map beyond the track.
class MapLookups {
public:
    explicit MapLookups(const Scene::World& world) : world(world) {}

    // What lies at a place where a way ends.
    WayEnd endAt(const WayEnding& ending) {
        if (!cutsRead) {
            cuts = Scene::lineCuts(world);
            cutsRead = true;
        }
        for (const Scene::LineCut& cut : cuts)
            if ((cut.at - ending.at).length() <= AtCut) return WayEnd::Cut;
        return ending.bufferStop ? WayEnd::BufferStop : WayEnd::TrackEnd;
    }
    // The platform of the block a stretch's end lies in, as the block joints
    // bound to the system mark the blocks; "" outside a platform. The joint
    // is looked for back along the stretch first: ahead of a vacant place
    // lies the track of another place.
    String platformAt(const Stretch& s) {
        const auto key = std::make_pair(s.track, s.forward);
        auto found = platforms.find(key);
        if (found != platforms.end()) return found->second;
        const TrackPosition at =
            TrackPosition::fromParameter(const_cast<Track*>(s.track), s.forward ? 1.0f : 0.0f, s.forward ? -1 : 1);
        return platforms.emplace(key, platformOf(blockAt(at))).first->second;
    }

private:
    const Scene::World& world;
    bool cutsRead = false;
    std::vector<Scene::LineCut> cuts;
    std::map<std::pair<const Track*, bool>, String> platforms;
};

// Where a way ends short of its target.
struct ShortEnd {
    Vector3D at;
    WayEnd ending = WayEnd::Cut;
    bool leaves = false;
};

// What a search of one way found.
struct WayFound {
    std::vector<Stop> reached;  // the target's markers reached
    bool ends = false;          // unreached, and the way ends somewhere
    ShortEnd end;
    // The platforms of the target, none of whose markers was reached, that
    // the way leads into up to where it ends.
    std::vector<std::pair<String, ShortEnd>> into;
};

// Of the places where a way ends, the nearest where the line is cut, else
// the nearest; null without one.
const WayEnding* chosenEnd(const std::vector<const WayEnding*>& endings, MapLookups& map, WayEnd* ending) {
    const WayEnding* chosen = nullptr;
    for (const WayEnding* e : endings) {
        const WayEnd here = map.endAt(*e);
        const bool better = !chosen || (here == WayEnd::Cut && *ending != WayEnd::Cut) ||
                            ((here == WayEnd::Cut) == (*ending == WayEnd::Cut) && e->metres < chosen->metres);
        if (better) chosen = e, *ending = here;
    }
    return chosen;
}

// Searches the way from a stop to the target, nearest pieces first, each
// piece entered at each end once.
WayFound searchWay(const Stop& start, const Target& target, MapLookups& map) {
    WayFound found;
    std::vector<Stretch> stretches;
    std::vector<WayEnding> endings;
    using Open = std::pair<float, int>;
    std::priority_queue<Open, std::vector<Open>, std::greater<Open>> open;
    std::set<std::pair<const Track*, bool>> entered;
    const TrackPosition& at = start.marker->trackPosition;
    stretches.push_back(Stretch{at.track, at.t, start.forward, 0.0f, -1});
    open.push({0.0f, 0});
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
        const Vector3D end = s.forward ? s.track->end.position : s.track->start.position;
        const TrackJoint* exit = s.forward ? s.track->endJoint : s.track->startJoint;
        const TrackJoint* next = exit ? exit->partner : nullptr;
        if (!next) {
            endings.push_back(WayEnding{index, metres, end, bufferStop});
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
                endings.push_back(WayEnding{index, metres, end, false});  // a vacant place
                continue;
            }
            const bool forward = place->end == 0;
            if (!entered.insert({place->track, forward}).second) continue;
            stretches.push_back(Stretch{place->track, forward ? 0.0f : 1.0f, forward, metres, index});
            open.push({metres, int(stretches.size() - 1)});
        }
    }

    if (!found.reached.empty()) {
        // A platform of the target that route setting may send the run into,
        // whose marker it does not reach: the block of the place where the
        // way ends is the platform's.
        if (target.yardTrack || target.names.size() < 2) return found;
        std::vector<String> unreached;
        for (const String& name : target.names) {
            bool reached = false;
            for (const Stop& stop : found.reached) reached = reached || stop.name == name;
            if (!reached) unreached.push_back(name);
        }
        for (const String& platform : unreached) {
            std::vector<const WayEnding*> inside;
            for (const WayEnding& e : endings)
                if (map.platformAt(stretches[size_t(e.stretch)]) == platform) inside.push_back(&e);
            ShortEnd into;
            into.leaves = true;  // the unit runs in from its last stop
            if (const WayEnding* e = chosenEnd(inside, map, &into.ending)) {
                into.at = e->at;
                found.into.push_back({platform, into});
            }
        }
        return found;
    }
    std::vector<const WayEnding*> all;
    for (const WayEnding& e : endings) all.push_back(&e);
    const WayEnding* chosen = chosenEnd(all, map, &found.end.ending);
    if (!chosen) return found;
    found.ends = true;
    found.end.at = chosen->at;
    // The protection looks along the way to its end for a block joint.
    for (int i = chosen->stretch; i >= 0 && !found.end.leaves; i = stretches[size_t(i)].previous) {
        const Stretch& s = stretches[size_t(i)];
        for (const Scene::ObjectHandle& handle : s.track->objects) {
            const auto* object = dynamic_cast<const TerrainTrackObject*>(handle.get());
            if (object && object->kind == Kinds::BlockJoint && s.holds(object->trackPosition.t) &&
                s.metresTo(object->trackPosition.t) <= TrainAtpSignalReach)
                found.end.leaves = true;
        }
    }
    return found;
}

// Every way searched once; the ways that cannot be driven gather their runs.
class Ways {
public:
    Ways(const Control& system, const Scene::World& world) : markers(world), routeSetting(system), map(world) {}

    const MapMarkers markers;
    const RouteSettingEnds routeSetting;
    std::vector<UndrivableWay> undrivable;

    // The way from the stop to the target; a run numbered `number` takes it,
    // leaving the stop at `time`.
    const WayFound& take(const Stop& from, const Target& target, const String& number, uint32_t time) {
        const Key key{from.marker, from.forward, target.yardTrack, either(target.names)};
        auto found = searched.find(key);
        if (found == searched.end()) {
            Searched way{searchWay(from, target, map), {}};
            std::vector<std::pair<String, ShortEnd>> named;
            if (way.found.reached.empty() && way.found.ends) named.push_back({String(), way.found.end});
            for (const auto& into : way.found.into) named.push_back(into);
            for (const auto& n : named) {
                way.undrivable.push_back(int(undrivable.size()));
                UndrivableWay u;
                u.from = from.name;
                u.to = target.text;
                u.into = n.first;
                u.end = n.second.at;
                u.ending = n.second.ending;
                u.leaves = n.second.leaves;
                undrivable.push_back(u);
            }
            found = searched.emplace(key, std::move(way)).first;
        }
        for (int i : found->second.undrivable) {
            UndrivableWay& way = undrivable[size_t(i)];
            if (!way.into.empty() && !routeSetting.maySend(way.into, number)) continue;
            if (std::find(way.runs.begin(), way.runs.end(), number) == way.runs.end()) way.runs.push_back(number);
            if (way.first.empty() || time < way.firstTime) way.first = number, way.firstTime = time;
        }
        return found->second.found;
    }

private:
    MapLookups map;
    using Key = std::tuple<const TerrainTrackObject*, bool, bool, String>;
    struct Searched {
        WayFound found;
        std::vector<int> undrivable;  // its entries in `undrivable`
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
    uint32_t leaving = run.time;  // when the run leaves the last stop
    for (const RouteStop* stop : run.route->stops) {
        if (starts.empty()) return;
        if (!stop || stop->kind == RouteStop::Departure) continue;
        Target target;
        for (const String& name : stop->stopNames)
            if (!name.empty()) target.names.push_back(name);
        target.text = either(target.names);
        if (!ways.markers.has(target)) continue;
        std::vector<Stop> next;
        for (const Stop& from : starts)
            for (Stop reached : ways.take(from, target, run.trainCode, leaving).reached) {
                if (stop->actions & StopAction::Reverse) reached.forward = !reached.forward;
                if (std::find(next.begin(), next.end(), reached) == next.end()) next.push_back(reached);
            }
        starts = next;
        leaving = run.time + stop->time;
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
    if (ways.markers.has(target))
        ways.take(atAiMarker(marker, track->code), target, departure.train, departure.time ? departure.time : Never);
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
            ways.take(atAiMarker(marker, path.block ? path.block->name : path.marker), target, arrival.train,
                      arrival.time ? arrival.time : Never);
}

}  // namespace

std::vector<UndrivableWay> undrivableWays(const Control& system, const Scene::World& world) {
    Ways ways(system, world);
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
    // A platform that route setting sends none of the runs into is not named.
    std::vector<UndrivableWay> named;
    for (UndrivableWay& way : ways.undrivable)
        if (!way.runs.empty()) named.push_back(std::move(way));
    return named;
}

}  // namespace TrafficControl
