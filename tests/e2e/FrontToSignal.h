// How far the front of a unit driven from a cab is from a signal's post.
#pragma once

#include <cmath>
#include <vector>

#include "track/TerrainTrackObject.h"
#include "track/TrackObjectKind.h"
#include "track/TrackSearch.h"
#include "traffic/Signal.h"
#include "train/TrainCab.h"
#include "train/TrainCoupler.h"

// Metres from the unit's front (the coupler at the cab's end) to the post of
// the named signal ahead; negative, how far behind, once the front has passed
// it; NaN when it is within 200 m on neither side.
inline float frontToSignal(const TrainCab* cab, const char* name) {
    const TrainCoupler* front = cab->directionCoupler();
    if (!front) return NAN;
    const int8_t ahead = front->end() == 1 ? 1 : -1;
    for (int8_t side : {ahead, int8_t(-ahead)}) {
        TrackSearchFilter filter;
        filter.insert(TrackSearchQuery::objects(Scene::TrackObjectKinds::Signal, 200.0f, 0, 1));
        std::vector<TrackSearchResult> hits;
        front->trackPosition.search(side, filter, hits);
        for (const TrackSearchResult& hit : hits) {
            auto* o = dynamic_cast<Scene::TerrainTrackObject*>(hit.trackObject.get());
            if (o && o->signal && o->signal->name == name) return side == ahead ? hit.distance : -hit.distance;
        }
    }
    return NAN;
}
