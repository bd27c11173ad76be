#include "track/TrackDelete.h"

#include <set>

#include "scene/TerrainObject.h"
#include "scene/World.h"
#include "track/LaidOver.h"
#include "track/LineAtTurnout.h"
#include "track/LineCuts.h"
#include "track/SwitchJoint.h"
#include "track/Track.h"
#include "track/TrackJoint.h"

namespace Scene {

namespace {

// Whether the line ran on from the end `which` of a piece that goes: to a
// piece that stays, into a vacant place, through pieces that go to one of
// these, or at a free end that is a cut. A buffer stop or the end of a
// siding ends the line there: a piece at such an end was no place the line
// ran through, and no cut is left where it lay.
bool ranOn(const World& world, const std::set<const Track*>& going, const Track& t, uint8_t which,
           std::set<std::pair<const Track*, uint8_t>>& seen) {
    if (!seen.insert({&t, which}).second) return false;
    const TrackJoint* joint = which ? t.endJoint : t.startJoint;
    if (!joint || !joint->partner) return endIsCut(world, t, which);
    if (joint->partner->branches.empty()) return true;
    for (const TrackBranch& b : joint->partner->branches) {
        if (b.vacant() || (b.track && !going.count(b.track))) return true;
        if (b.track && ranOn(world, going, *b.track, uint8_t(1 - b.end), seen)) return true;
    }
    return false;
}

}  // namespace

void deleteWithTrack(World& world, const std::vector<ObjectHandle>& objects) {
    std::set<const Track*> going;
    for (const ObjectHandle& handle : objects)
        if (auto* object = dynamic_cast<TerrainObject*>(handle.get()))
            for (Track* t : object->ownTracks)
                if (world.findTrack(t->id) == t) going.insert(t);
    auto isGoing = [&](const Track* t) { return going.count(t) != 0; };
    // The pieces the line ran through, whose courses are kept while a free
    // end lies on them: taken before anything goes.
    std::set<const Track*> onTheLine;
    for (const Track* t : going) {
        std::set<std::pair<const Track*, uint8_t>> seen0, seen1;
        if (ranOn(world, going, *t, 0, seen0) && ranOn(world, going, *t, 1, seen1)) onTheLine.insert(t);
    }

    std::set<uint32_t> touched;
    auto touch = [&](const TrackJoint* joint) {
        if (!joint) return;
        touched.insert(joint->id);
        if (joint->partner) touched.insert(joint->partner->id);
    };
    std::set<uint32_t> partnered;
    for (const auto& entry : world.joints)
        if (entry.second && entry.second->partner) partnered.insert(entry.first);

    for (const ObjectHandle& handle : objects) {
        auto* object = dynamic_cast<TerrainObject*>(handle.get());
        if (!object) {
            if (BaseObject* other = handle.get()) other->destroy();
            continue;
        }
        std::set<const Track*> own;
        for (Track* track : object->ownTracks) {
            if (world.findTrack(track->id) != track) continue;  // a preview's
            own.insert(track);
            touch(track->startJoint);
            touch(track->endJoint);
            if (onTheLine.count(track)) world.deletedCourses.push_back(track->outline());
            if (Track* over = pieceLaidOver(world, *track, isGoing)) {
                takeOverPlaces(world, *track, *over);
                touch(over->startJoint);
                touch(over->endJoint);
            }
            for (uint8_t which = 0; which < 2; ++which) {
                uint8_t end = 0;
                if (Track* part = partLaidOver(world, *track, which, isGoing, &end)) {
                    takeOverEnd(world, *track, which, *part, end);
                    touch(end ? part->endJoint : part->startJoint);
                }
            }
        }
        // A turnout that no junction throws keeps the place it leads into:
        // the joints that hold the pieces that go.
        auto isOwn = [&](const TrackBranch& b) { return b.track && own.count(b.track) != 0; };
        std::set<TrackJoint*> holding;
        for (const Track* track : own)
            for (TrackJoint* joint : {track->startJoint, track->endJoint})
                if (joint) holding.insert(joint);
        for (TrackJoint* joint : holding) {
            if (isSwitchJoint(*joint)) continue;
            const int vacant = lineAfterDelete(*joint, isOwn);
            if (vacant < 0) continue;
            const TrackBranch* place = &joint->branches[size_t(vacant)];
            joint->vacateBranches([&](const TrackBranch& b) { return &b == place; });
        }
        object->destroy();
    }

    // Joints that lost their partner: each joins a free end facing it in
    // line (a turnout left with no piece but the deleted one's vacant place
    // went, and the track across it meets the piece laid back there).
    for (uint32_t id : partnered) {
        TrackJoint* joint = world.findJoint(id);
        if (!joint || joint->partner || !joint->hasPiece()) continue;
        joint->autoConnect(&world);
        touch(joint);
    }
    settleLines(world, std::vector<uint32_t>(touched.begin(), touched.end()));
    forgetMendedCourses(world);
}

}  // namespace Scene
