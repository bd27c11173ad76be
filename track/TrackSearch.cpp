/*
 * Looks along the network from a position, piece by piece, for track objects, couplers and the end
 * of the track. findNext returns the nearest object of one kind, while search answers a set of
 * requests in a single walk and shrinks that set as it goes. Both work on a copy of the position,
 * which stepToNextTrack carries over the joints, and describe the part of each piece ahead by a
 * Stretch, which turns parameters into metres since the start of the search.
 */
#include "track/TrackSearch.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "foundation/Stats.h"
#include "scene/BaseObject.h"
#include "scene/DynamicTrackObject.h"
#include "track/TerrainTrackObject.h"
#include "track/Track.h"
#include "track/TrackJoint.h"
#include "track/TrackPosition.h"
#include "train/TrackLink.h"

using Scene::TerrainTrackObject;
namespace Kinds = Scene::TrackObjectKinds;

TrackSearchResult TrackSearchResult::fromVehiclePart(Scene::BaseObject* part, float distance, int8_t facing) {
    TrackSearchResult r;
    r.vehiclePart = part->handle();
    r.valid = r.vehiclePart.isAlive() ? 1 : 0;
    r.distance = distance;
    r.facing = facing;
    return r;
}

TrackSearchResult TrackSearchResult::fromTrackObject(Scene::BaseObject* object, float distance, int8_t facing) {
    TrackSearchResult r;
    r.trackObject = object->handle();
    r.valid = r.trackObject.isAlive() ? 1 : 0;
    r.distance = distance;
    r.facing = facing;
    return r;
}

TrackSearchResult TrackSearchResult::atEndOfTrack(float distance) {
    TrackSearchResult r;
    r.endOfTrack = 1;
    r.distance = distance;
    r.valid = 1;
    return r;
}

namespace {

// The walk over one piece: start parameter, far end and the metres walked
// before the piece.
struct Stretch {
    float t0;
    float e;
    bool forward;  // along increasing t
    float length;
    float walked;

    // For a backward walk from 0.75 on an 80 metre piece, with 30 metres already walked, parameter
    // 0.25 lies at 30 + 0.5 * 80 = 70.
    float distanceTo(float p) const { return walked + std::fabs(p - t0) * length; }
    // +1 (along t) turned into the walk's sense.
    int8_t relative(int direction) const { return int8_t(forward ? direction : -direction); }
};

Stretch stretchOf(const TrackPosition& p, int side, float walked) {
    Stretch s;
    s.t0 = p.t;
    s.forward = p.direction * side > 0;
    s.e = s.forward ? 1.0f : 0.0f;
    s.length = p.track->length;
    s.walked = walked;
    return s;
}

// Metres left on the piece after the stretch.
float restOfPiece(const TrackPosition& p, bool forward) {
    return forward ? p.track->length - p.distance : p.distance;
}

}  // namespace

// Follows the selected branch of the partner joint and puts the position right at the joint. A
// failure leaves the position as it was, except that a branch without a track sets track to null.
bool TrackPosition::stepToNextTrack(int8_t side) {
    if (!track) return false;
    bool forward = direction * side > 0;
    Scene::TrackJoint* joint = forward ? track->endJoint : track->startJoint;
    if (!joint || !joint->partner) return false;
    Scene::TrackJoint* partner = joint->partner;
    // A selection beyond the branches is the end of the network.
    if (partner->selected >= partner->branches.size()) return false;
    const TrackBranch& branch = partner->branches[partner->selected];
    track = branch.track;
    if (!track) return false;
    t = branch.end ? 1.0f : 0.0f;
    distance = t * track->length;
    // Entering by the same kind of end as it left reverses t; with direction flipped, direction *
    // side still leads away from the joint.
    if (branch.end == (forward ? 1 : 0)) direction = int8_t(-direction);
    return true;
}

// Takes the nearest matching object on the first piece that has one, since later pieces lie
// farther away. An empty result with valid 0 stands for no hit, whatever the reason.
TrackSearchResult TrackPosition::findNext(const TrackSearchQuery& query) const {
    statsCount(3, 0);
    TrackPosition p = *this;
    if (!p.track || !(query.maxDistance > 0.0f)) return TrackSearchResult();

    TerrainTrackObject* best = nullptr;
    float bestDistance = 0.0f;
    int8_t bestFacing = 0;
    float walked = 0.0f;
    for (int pieces = 0; pieces <= kMaxCrossings; ++pieces) {
        Stretch s = stretchOf(p, query.direction, walked);
        float lo = std::min(s.t0, s.e), hi = std::max(s.t0, s.e);
        for (const Scene::ObjectHandle& h : p.track->objects) {
            auto* object = dynamic_cast<TerrainTrackObject*>(h.get());
            if (!object || object->kind != query.kind) continue;
            float at = object->trackPosition.t;
            // Both ends count here, so an object right at the starting point is a hit.
            if (!(lo <= at && at <= hi)) continue;
            float d = s.distanceTo(at);
            // At equal distances the later one in the list wins.
            if (!best || d <= bestDistance) {
                best = object;
                bestDistance = d;
                bestFacing = s.relative(object->effectiveDirection());
            }
        }
        // Runs after the objects, when the best on this piece is known. A wheel strictly nearer
        // than it, or any wheel ahead if the piece has no such object, ends the search with
        // nothing.
        if (query.kind == Kinds::BlockJoint && query.blockedByVehicles) {
            for (const Scene::ObjectHandle& h : p.track->vehicleParts) {
                Scene::DynamicTrackObject* wheel = TrackLink::asWheel(h.get());
                if (!wheel) continue;
                float at = wheel->trackPosition.t;
                bool inside = s.forward ? (s.t0 < at && at <= s.e) : (s.e <= at && at < s.t0);
                if (!inside) continue;
                if (!best || s.distanceTo(at) < bestDistance) return TrackSearchResult();
            }
        }
        if (best) break;
        walked += restOfPiece(p, s.forward);
        if (!p.stepToNextTrack(query.direction)) break;
        // The limit is tested between pieces, not against each hit: with a limit of 50 and pieces
        // of 40 and 100 metres, the second is still searched to its end.
        if (!(walked < query.maxDistance)) break;
    }
    if (!best) return TrackSearchResult();
    return TrackSearchResult::fromTrackObject(best, bestDistance, bestFacing);
}

int TrackPosition::search(int8_t side, TrackSearchFilter& filter, std::vector<TrackSearchResult>& results) const {
    statsCount(3, 0);
    TrackPosition p = *this;
    if (p.track && !filter.empty()) {
        float walked = 0.0f;
        // Stays -1 until a wheel is met and is kept from piece to piece, so a wheel also hides
        // block joints on later pieces.
        float firstWheel = -1.0f;
        bool laterPiece = false;
        // The 0 limits do not matter, as requests compare by category and kind.
        TrackSearchQuery vehicleKey = TrackSearchQuery::vehicleEnds(0.0f);
        TrackSearchQuery endKey = TrackSearchQuery::endOfTrack(0.0f);
        // A walk round a loop of pieces of length 0 ends like the end of the network.
        for (int pieces = 0; pieces <= kMaxCrossings; ++pieces) {
            Stretch s = stretchOf(p, side, walked);
            // The starting point of the search is left out, but on later pieces the start is the
            // joint, where that piece's objects must count.
            auto inside = [&](float at) {
                if (laterPiece && at == s.t0) return true;
                return s.forward ? (s.t0 < at && at <= s.e) : (s.e <= at && at < s.t0);
            };
            std::map<TrackSearchQuery, TrackSearchResult> nearest;
            auto keep = [&](const TrackSearchQuery& key, TrackSearchResult&& hit) {
                auto it = nearest.find(key);
                if (it == nearest.end())
                    nearest.emplace(key, std::move(hit));
                else if (hit.distance < it->second.distance)
                    it->second = std::move(hit);
            };

            auto vehicleRequest = filter.find(vehicleKey);
            // Has to come before the track objects, since the block joint test below needs
            // firstWheel.
            for (const Scene::ObjectHandle& h : p.track->vehicleParts) {
                Scene::BaseObject* part = h.get();
                if (!part) continue;
                if (Scene::DynamicTrackObject* wheel = TrackLink::asWheel(part)) {
                    if (firstWheel == -1.0f && inside(wheel->trackPosition.t))
                        firstWheel = s.distanceTo(wheel->trackPosition.t);
                } else if (Scene::DynamicTrackObject* coupler = TrackLink::asCoupler(part)) {
                    if (vehicleRequest == filter.end() || !inside(coupler->trackPosition.t)) continue;
                    TrackSearchResult hit = TrackSearchResult::fromVehiclePart(
                        coupler, s.distanceTo(coupler->trackPosition.t), s.relative(coupler->trackPosition.direction));
                    if (vehicleRequest->collectAll)
                        results.push_back(std::move(hit));
                    else
                        keep(vehicleKey, std::move(hit));
                }
            }

            for (const Scene::ObjectHandle& h : p.track->objects) {
                auto* object = dynamic_cast<TerrainTrackObject*>(h.get());
                if (!object) continue;
                TrackSearchFilter::const_iterator request = filter.end();
                // A buffer stop also answers a request for end stops; if both are asked for, the
                // first in the filter's order is used.
                if (object->kind == Kinds::BufferStop) {
                    for (auto it = filter.begin(); it != filter.end(); ++it)
                        if (it->category == TrackSearchObjects && (it->kind == Kinds::BufferStop || it->kind == Kinds::EndStop)) {
                            request = it;
                            break;
                        }
                } else {
                    request = filter.find(TrackSearchQuery::objects(object->kind, 0.0f));
                }
                if (request == filter.end()) continue;
                // Block joints and axle counters are judged by their own direction, the other
                // kinds by effectiveDirection.
                bool plain = object->kind == Kinds::BlockJoint || object->kind == Kinds::AxleCounter;
                int8_t facing = s.relative(plain ? object->trackPosition.direction : object->effectiveDirection());
                float at = object->trackPosition.t;
                if (!inside(at)) continue;
                if (request->facing != 0 && request->facing != facing) continue;
                float d = s.distanceTo(at);
                // A joint at the same distance as the wheel still counts.
                if (object->kind == Kinds::BlockJoint && request->blockedByVehicles && firstWheel != -1.0f && d > firstWheel)
                    continue;
                // A halt marker facing against the walk is dropped even when the request takes any
                // facing.
                if (object->kind == Kinds::HaltMarker && facing == -1) continue;
                TrackSearchResult hit = TrackSearchResult::fromTrackObject(object, d, facing);
                if (request->collectAll)
                    results.push_back(std::move(hit));
                else
                    keep(TrackSearchQuery::objects(object->kind, 0.0f), std::move(hit));
            }

            // Erasing a request keeps later, farther pieces from adding a second hit. It waits
            // until both loops above are done, as their iterators point into filter.
            for (auto& entry : nearest) {
                results.push_back(entry.second);
                filter.erase(entry.first);
            }

            walked += restOfPiece(p, s.forward);
            if (!p.stepToNextTrack(side)) {
                if (filter.count(endKey)) results.push_back(TrackSearchResult::atEndOfTrack(walked));
                break;
            }
            // A request with limit 50 survives a first piece of 30 metres and goes after a second
            // of 40, so its hits may lie up to 70 metres away.
            for (auto it = filter.begin(); it != filter.end();) {
                if (it->maxDistance < walked)
                    it = filter.erase(it);
                else
                    ++it;
            }
            laterPiece = true;
            if (filter.empty()) break;
        }
    }
    std::stable_sort(results.begin(), results.end());
    return int(results.size());
}
