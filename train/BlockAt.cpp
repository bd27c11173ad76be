#include "train/BlockAt.h"

#include <vector>

#include "track/TerrainTrackObject.h"
#include "track/TrackObjectKind.h"
#include "track/TrackPosition.h"
#include "track/TrackSearch.h"
#include "traffic/TrackCursor.h"

namespace {

// The nearest block joint or axle counter within 2 km on one side (the
// joint when both stand at the same distance). A search walks on until
// every kind asked for is found, so the counter is looked for only as far
// as the nearest joint: on a line without axle counters asking for both
// would walk the whole 2 km from every wheel.
void nearestJointOrCounter(const TrackPosition& from, int8_t side, std::vector<TrackSearchResult>& results) {
    using namespace Scene::TrackObjectKinds;
    std::vector<TrackSearchResult> joints, counters;
    TrackSearchFilter filter;
    filter.insert(TrackSearchQuery::objects(BlockJoint, 2000.0f));
    from.search(side, filter, joints);
    filter.clear();
    filter.insert(TrackSearchQuery::objects(AxleCounter, joints.empty() ? 2000.0f : joints.front().distance));
    from.search(side, filter, counters);
    if (!counters.empty() && (joints.empty() || counters.front().distance < joints.front().distance))
        results.push_back(counters.front());
    else if (!joints.empty())
        results.push_back(joints.front());
}

}  // namespace

TrafficControl::Block* blockAt(const TrackPosition& position) {
    if (!position.track) return nullptr;
    std::vector<TrackSearchResult> results;
    nearestJointOrCounter(position, 1, results);
    if (results.empty()) nearestJointOrCounter(position, -1, results);
    if (results.empty()) return nullptr;
    auto* o = dynamic_cast<Scene::TerrainTrackObject*>(results.front().trackObject.get());
    if (!o || !o->controlCursor.isValid()) return nullptr;
    const bool same = (results.front().facing == 1) == (o->controlCursor.orientation == 1);
    return same ? o->controlCursor.nextBlock : o->controlCursor.block;
}
