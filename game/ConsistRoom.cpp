#include "game/ConsistRoom.h"

#include <algorithm>
#include <map>
#include <utility>

#include "track/TerrainTrackObject.h"
#include "track/TrackObjectKind.h"
#include "track/TrackPosition.h"
#include "track/TrackSearch.h"
#include "train/Train.h"
#include "train/TrainCoupler.h"
#include "train/TrainXML.h"

float clearTrack(const TrackPosition& from, float length) {
    // Far enough to find an end of a vehicle that stands across `from`.
    const float reach = length + 200.0f;
    std::map<const Train*, std::pair<float, float>> spans;  // signed metres along `from`
    for (int8_t side : {int8_t(1), int8_t(-1)}) {
        TrackSearchFilter filter;
        filter.insert(TrackSearchQuery::vehicleEnds(reach, 1));
        std::vector<TrackSearchResult> hits;
        from.search(side, filter, hits);
        for (const TrackSearchResult& hit : hits) {
            auto* coupler = dynamic_cast<TrainCoupler*>(hit.vehiclePart.get());
            const Train* owner = coupler ? coupler->owner : nullptr;
            if (!owner || !owner->definition || hit.distance > reach) continue;
            // The vehicle's other end lies a vehicle's length from this one,
            // towards its end 1 from its end 0 (an end standing exactly at
            // `from` is not reported, its other end is).
            const float at = float(side) * hit.distance;
            const float towardsEnd1 = float(side * hit.facing);
            const float other = at + (coupler->end() == 0 ? 1.0f : -1.0f) * towardsEnd1 * owner->definition->length;
            const float lo = std::min(at, other), hi = std::max(at, other);
            auto found = spans.find(owner);
            if (found == spans.end()) {
                spans[owner] = {lo, hi};
            } else {
                found->second.first = std::min(found->second.first, lo);
                found->second.second = std::max(found->second.second, hi);
            }
        }
    }
    const float touch = 0.01f;  // vehicles end to end do not overlap
    float clear = length;
    for (const auto& entry : spans)
        if (entry.second.second > touch) clear = std::min(clear, std::max(entry.second.first, 0.0f));
    return clear;
}

size_t vehiclesThatFit(const TrackPosition& from, const std::vector<float>& lengths,
                       const Scene::TerrainTrackObject* marker) {
    float length = 0;
    for (float l : lengths) length += l;
    // A buffer stop or end stop, whichever way it faces, ends the stretch: no
    // vehicle stands across one.
    float stop = length;
    TrackSearchFilter filter;
    filter.insert(TrackSearchQuery::objects(Scene::TrackObjectKinds::EndStop, length, 0, 1));
    filter.insert(TrackSearchQuery::objects(Scene::TrackObjectKinds::BufferStop, length, 0, 1));
    std::vector<TrackSearchResult> hits;
    from.search(1, filter, hits);
    for (const TrackSearchResult& hit : hits)
        if (hit.trackObject.get() != marker) stop = std::min(stop, hit.distance);
    const float touch = 0.01f;  // a vehicle may end at the stop's face
    TrackPosition p = from;
    float reached = 0;
    size_t fit = 0;
    for (float l : lengths) {
        // The same walk as placing takes, through the joints as they are set.
        if (!p.move(l)) break;
        reached += l;
        if (reached > stop + touch) break;
        ++fit;
    }
    return fit;
}

size_t vehiclesWithin(const std::vector<float>& lengths, float metres) {
    const float touch = 0.01f;  // a vehicle may end where the room does
    size_t fit = 0;
    float reached = 0;
    for (; fit < lengths.size(); ++fit) {
        reached += lengths[fit];
        if (reached > metres + touch) break;
    }
    return fit;
}
