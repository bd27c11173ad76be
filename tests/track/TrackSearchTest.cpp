/*
 * Checks the two ways of looking along the track from a TrackPosition: findNext answers a single
 * query with a single result, while search works through a filter of queries and adds to a list of
 * results. Both walk from piece to piece over the selected branches and add up the metres, but
 * they differ in how they treat joints, ties, headings and limits, and many tests run both on one
 * scene to pin that down. search also changes the filter, where the queries left over are those
 * still open. Scenes place objects by t, so on 80 m pieces a distance is 80 per full piece plus 80
 * times t.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TrackObjectScene.h"
#include "track/TrackSearch.h"

using Scene::TerrainTrackObject;
using Scene::Track;
namespace Kinds = Scene::TrackObjectKinds;

namespace {

TrackSearchQuery nextQuery(uint16_t kind, float maxDistance, uint8_t blocked = 0) {
    TrackSearchQuery q = TrackSearchQuery::objects(kind, maxDistance);
    q.blockedByVehicles = blocked;
    return q;
}

// The filter is passed by reference so that callers can check afterwards which queries are still
// open. Side 1 walks the way the position faces.
std::vector<TrackSearchResult> searchFor(const TrackPosition& from, int side, TrackSearchFilter& filter) {
    std::vector<TrackSearchResult> results;
    from.search(int8_t(side), filter, results);
    return results;
}

// Three pieces of 80 m in a line, joined end to start.
struct Line : TrackObjectScene {
    // net belongs to the base class and therefore exists before these initialisers run. Each piece
    // begins where the one before it ends.
    Track* a = net.straight(80);
    Track* b = net.straight(80, 0, 80);
    Track* c = net.straight(80, 0, 160);
    Line() {
        net.connect(a, 1, b, 0);
        net.connect(b, 1, c, 0);
    }
};

}  // namespace

TEST(TrackSearchTest, QueryKeysAndFilterInsertion) {
    TrackSearchFilter filter;
    filter.insert(TrackSearchQuery::vehicleEnds(10));
    TrackSearchQuery other = TrackSearchQuery::vehicleEnds(99);
    other.kind = 7;
    // The kind is no part of the key for vehicle ends, so this counts as a duplicate. The first
    // query stays, which is why its limit of 10 and not 99 is found below.
    EXPECT_FALSE(filter.insert(other).second);
    filter.insert(TrackSearchQuery::endOfTrack(5));
    TrackSearchQuery end2 = TrackSearchQuery::endOfTrack(50);
    end2.kind = 3;
    EXPECT_FALSE(filter.insert(end2).second);
    filter.insert(TrackSearchQuery::objects(17, 1));
    filter.insert(TrackSearchQuery::objects(1, 1));
    // For objects the kind decides and the distance does not, so a second limit for kind 17 is
    // refused.
    EXPECT_FALSE(filter.insert(TrackSearchQuery::objects(17, 300)).second);
    ASSERT_EQ(filter.size(), 4u);
    // Object queries come first, ordered by kind, then vehicle ends, then the end of track.
    auto it = filter.begin();
    EXPECT_EQ(it->kind, 1);
    EXPECT_EQ((++it)->kind, 17);
    EXPECT_EQ((++it)->category, TrackSearchVehicleEnds);
    EXPECT_EQ(it->maxDistance, 10.0f);
    EXPECT_EQ((++it)->category, TrackSearchEndOfTrack);
}

TEST(TrackSearchTest, StepToNextTrackFollowsTheSelectedBranch) {
    TrackObjectScene s;
    Track* a = s.net.straight(10);
    Track* b = s.net.straight(20, 5);
    s.net.connect(a, 1, b, 1);
    TrackPosition p = TrackPosition::fromParameter(a, 0.5f, 1);
    // The step goes to the entered end of the next piece, wherever on a it began. b is joined by
    // its end, which gives t 1 and the full 20 m.
    ASSERT_TRUE(p.stepToNextTrack(1));
    EXPECT_EQ(p.track, b);
    EXPECT_EQ(p.t, 1.0f);
    EXPECT_EQ(p.distance, 20.0f);
    EXPECT_EQ(p.direction, -1);  // entered at its end
    // Backwards from a's middle: a has no start joint.
    TrackPosition q = TrackPosition::fromParameter(a, 0.5f, 1);
    EXPECT_FALSE(q.stepToNextTrack(-1));
    EXPECT_EQ(q.track, a);
    // A selection beyond the branches ends the network, position unchanged.
    b->endJoint->partner->selected = 5;
    b->endJoint->partner = a->endJoint;
    // Leaving b through its end leads to this joint, which has a single branch, so index 3 selects
    // nothing.
    a->endJoint->selected = 3;
    TrackPosition r = TrackPosition::fromParameter(b, 0.5f, 1);
    EXPECT_FALSE(r.stepToNextTrack(1));
    EXPECT_EQ(r.track, b);
}

// Objects exactly at a joint: findNext counts the start and far end of every
// stretch; search counts neither on the first piece, and the entered end of
// every later piece.
TEST(TrackSearchTest, ObjectsAtTheStartAndAtJoints) {
    Line s;
    TerrainTrackObject* atEnd = s.object(s.a, 1.0f, 1, Kinds::CodeMarker);
    TerrainTrackObject* atStartB = s.object(s.b, 0.0f, 1, Kinds::Signal);
    TrackPosition fromEnd = TrackPosition::fromParameter(s.a, 1.0f, 1);

    // The marker lies exactly at the starting parameter and is still found, at distance 0.
    TrackSearchResult r = fromEnd.findNext(nextQuery(Kinds::CodeMarker, 500));
    EXPECT_EQ(r.trackObject.get(), atEnd);
    EXPECT_EQ(r.distance, 0.0f);
    EXPECT_EQ(r.facing, 1);
    EXPECT_EQ(r.valid, 1);

    TrackSearchFilter f;
    f.insert(TrackSearchQuery::objects(Kinds::CodeMarker, 500));
    f.insert(TrackSearchQuery::objects(Kinds::Signal, 500));
    // The same marker is passed over here. The signal is reported because b is a later piece, and
    // at 0 m because nothing of a was left to walk.
    auto results = searchFor(fromEnd, 1, f);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].trackObject.get(), atStartB);
    EXPECT_EQ(results[0].distance, 0.0f);

    // An object at the start parameter itself.
    TerrainTrackObject* here = s.object(s.b, 0.5f, 1, Kinds::HaltMarker);
    TrackPosition mid = TrackPosition::fromParameter(s.b, 0.5f, 1);
    EXPECT_EQ(mid.findNext(nextQuery(Kinds::HaltMarker, 500)).trackObject.get(), here);
    TrackSearchFilter g;
    g.insert(TrackSearchQuery::objects(Kinds::HaltMarker, 500));
    EXPECT_TRUE(searchFor(mid, 1, g).empty());
}

TEST(TrackSearchTest, EqualDistancesAndFacing) {
    Line s;
    TerrainTrackObject* first = s.object(s.b, 0.5f, 1, Kinds::PointMarker);
    TerrainTrackObject* second = s.object(s.b, 0.5f, -1, Kinds::PointMarker);
    TrackPosition start = TrackPosition::fromParameter(s.a, 0.0f, 1);
    TrackSearchResult r = start.findNext(nextQuery(Kinds::PointMarker, 500));
    // On a tie findNext returns the object placed last, while search below returns the one placed
    // first. Both lie at 80 + 40 = 120 m.
    EXPECT_EQ(r.trackObject.get(), second);
    EXPECT_EQ(r.facing, -1);
    EXPECT_FLOAT_EQ(r.distance, 120.0f);

    TrackSearchFilter f;
    f.insert(TrackSearchQuery::objects(Kinds::PointMarker, 500));
    auto results = searchFor(start, 1, f);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].trackObject.get(), first);
    EXPECT_EQ(results[0].facing, 1);

    // A required facing skips the other one; searching the other way round
    // (from the far end, against the pieces) turns the facings.
    TrackSearchFilter g;
    g.insert(TrackSearchQuery::objects(Kinds::PointMarker, 500, -1));
    results = searchFor(start, 1, g);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].trackObject.get(), second);
    // From the far end the walk runs against the pieces, so the object placed with direction 1 now
    // meets it with facing -1. The distance is again 80 + 40.
    TrackPosition back = TrackPosition::fromParameter(s.c, 1.0f, -1);
    TrackSearchFilter h;
    h.insert(TrackSearchQuery::objects(Kinds::PointMarker, 500, -1));
    results = searchFor(back, 1, h);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].trackObject.get(), first);
    EXPECT_FLOAT_EQ(results[0].distance, 120.0f);
}

// The offset heading turns an object round for searches, except block
// joints and axle counters in search; halt markers facing against the walk
// are never reported by search.
TEST(TrackSearchTest, HeadingRuleAndHaltMarkers) {
    // An offset heading turns the object when it lies between a quarter and three quarters of a
    // full turn, about 1.571 to 4.712, after whole turns are taken off. So 1.5 and 4.8 change
    // nothing, while 7 + 3.1416 = 10.14 comes down to 3.86 and turns it. A turned object with
    // direction -1 ends up facing 1, as in the last halt marker row, the only one of the three
    // that search reports.
    struct Case {
        uint16_t kind;
        float heading;
        int direction;
        int nextFacing;    // findNext
        int searchFacing;  // search; 0: not reported
    } cases[] = {
        {Kinds::Signal, 0.0f, 1, 1, 1},
        {Kinds::Signal, 3.1415927f, 1, -1, -1},
        {Kinds::Signal, -3.1415927f, -1, 1, 1},
        {Kinds::Signal, 1.5f, 1, 1, 1},       // below a quarter turn
        {Kinds::Signal, 4.8f, 1, 1, 1},       // beyond three quarters
        {Kinds::Signal, 7.0f + 3.1415927f, 1, -1, -1},
        {Kinds::BlockJoint, 3.1415927f, 1, -1, 1},
        {Kinds::AxleCounter, 3.1415927f, -1, 1, -1},
        {Kinds::HaltMarker, 0.0f, -1, -1, 0},
        {Kinds::HaltMarker, 3.1415927f, 1, -1, 0},
        {Kinds::HaltMarker, 3.1415927f, -1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " heading " << c.heading);
        // A fresh scene for each row, so that no object from an earlier row can be found first.
        Line s;
        s.object(s.b, 0.25f, c.direction, c.kind, c.heading);
        TrackPosition start = TrackPosition::fromParameter(s.a, 0.5f, 1);
        EXPECT_EQ(start.findNext(nextQuery(c.kind, 500)).facing, c.nextFacing);
        TrackSearchFilter f;
        f.insert(TrackSearchQuery::objects(c.kind, 500));
        auto results = searchFor(start, 1, f);
        if (c.searchFacing == 0) {
            EXPECT_TRUE(results.empty());
        } else {
            ASSERT_EQ(results.size(), 1u);
            EXPECT_EQ(results[0].facing, c.searchFacing);
            // 40 m are left on a and 20 m lead to the object on b.
            EXPECT_FLOAT_EQ(results[0].distance, 60.0f);
        }
    }
}

TEST(TrackSearchTest, BlockJointBehindAStandingTrain) {
    Line s;
    s.object(s.b, 0.5f, 1, Kinds::BlockJoint);
    s.wheel(s.b, 0.25f);
    TrackPosition start = TrackPosition::fromParameter(s.a, 0.5f, 1);
    // The wheel stands at 60 m, before the block joint at 80 m. With the flag set it hides the
    // joint; without the flag the joint is found past the train.
    EXPECT_FALSE(start.findNext(nextQuery(Kinds::BlockJoint, 500, 1)).trackObject.isAlive());
    EXPECT_TRUE(start.findNext(nextQuery(Kinds::BlockJoint, 500, 0)).trackObject.isAlive());

    TrackSearchFilter f;
    TrackSearchQuery blocked = TrackSearchQuery::objects(Kinds::BlockJoint, 500);
    // The flag is set separately because objects() is not given it here.
    blocked.blockedByVehicles = 1;
    f.insert(blocked);
    auto results = searchFor(start, 1, f);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(f.size(), 1u);  // the request is still open
}

TEST(TrackSearchTest, DistanceLimitIsCheckedPerPiece) {
    Line s;
    Track* d = s.net.straight(80, 0, 240);
    s.net.connect(s.c, 1, d, 0);
    for (Track* t : {s.a, s.b, s.c, d}) s.object(t, 0.99f, 1, Kinds::PlatformStop);
    TrackPosition start = TrackPosition::fromParameter(s.a, 0.0f, 1);
    TrackSearchFilter f;
    // The last argument asks for every match instead of just the nearest.
    f.insert(TrackSearchQuery::objects(Kinds::PlatformStop, 100, 0, 1));
    auto results = searchFor(start, 1, f);
    // The limit is compared with the metres walked up to the start of a piece, not with each
    // object. b begins at 80, below 100, so its object at 80 + 79.2 = 159.2 is reported although
    // it lies beyond the limit. c begins at 160 and is not searched.
    ASSERT_EQ(results.size(), 2u);
    EXPECT_NEAR(results[1].distance, 159.2f, 1e-3f);

    // findNext enters the next piece only while less than the limit was walked.
    TrackPosition late = TrackPosition::fromParameter(s.a, 0.995f, 1);
    // Only 0.4 m of a is left. A limit of 0.5 still lets the walk enter b and find the object at
    // 0.4 + 79.2 = 79.6, while 0.3 ends it at the joint.
    EXPECT_NEAR(late.findNext(nextQuery(Kinds::PlatformStop, 0.5f)).distance, 79.6f, 1e-3f);
    EXPECT_FALSE(late.findNext(nextQuery(Kinds::PlatformStop, 0.3f)).trackObject.isAlive());
    // With a limit of 0 nothing is found even on the starting piece, which has an object at 79.2
    // m.
    EXPECT_FALSE(start.findNext(nextQuery(Kinds::PlatformStop, 0.0f)).trackObject.isAlive());
}

TEST(TrackSearchTest, EndOfTrack) {
    struct Case {
        float maxDistance;
        size_t results;
    } cases[] = {{160, 1}, {159, 0}, {500, 1}};
    // The last piece begins at 160 m, so a limit of 160 still reaches it and reports the end at
    // 240, while 159 stops before it. A limit equal to the distance walked is therefore enough
    // here.
    for (const Case& c : cases) {
        Line s;
        TrackPosition start = TrackPosition::fromParameter(s.a, 0.0f, 1);
        TrackSearchFilter f;
        f.insert(TrackSearchQuery::endOfTrack(c.maxDistance));
        auto results = searchFor(start, 1, f);
        ASSERT_EQ(results.size(), c.results) << c.maxDistance;
        if (c.results) {
            EXPECT_EQ(results[0].endOfTrack, 1);
            EXPECT_EQ(results[0].valid, 1);
            // The end of the track has no facing, which 0 stands for.
            EXPECT_EQ(results[0].facing, 0);
            EXPECT_FLOAT_EQ(results[0].distance, 240.0f);
        }
    }
}

TEST(TrackSearchTest, VehicleEndsAndBufferStops) {
    Line s;
    TrainCoupler* near = s.coupler(s.b, 0.5f, -1);
    s.coupler(s.b, 0.75f, 1);
    s.wheel(s.b, 0.4f);
    s.object(s.c, 0.5f, 1, Kinds::BufferStop);
    s.object(s.c, 0.9f, 1, Kinds::BufferStop);
    TrackPosition start = TrackPosition::fromParameter(s.a, 0.0f, 1);

    TrackSearchFilter nearest;
    nearest.insert(TrackSearchQuery::vehicleEnds(500));
    nearest.insert(TrackSearchQuery::objects(Kinds::EndStop, 500));
    // The wheel at 112 m is nearer than the coupler at 120 but is not reported, since it does not
    // count as a vehicle end.
    auto results = searchFor(start, 1, nearest);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].vehiclePart.get(), near);
    EXPECT_EQ(results[0].facing, -1);
    EXPECT_FLOAT_EQ(results[0].distance, 120.0f);
    // 160 + 40 m. The second buffer stop at 232 m is not reported, although the request remains
    // open.
    EXPECT_FLOAT_EQ(results[1].distance, 200.0f);  // the buffer stop, through the end-stop request
    EXPECT_EQ(nearest.size(), 1u);                 // the end-stop request stays open

    TrackSearchFilter all;
    // Asking for all of them also brings the coupler at 140 m.
    all.insert(TrackSearchQuery::vehicleEnds(500, 1));
    results = searchFor(start, 1, all);
    EXPECT_EQ(results.size(), 2u);
}

TEST(TrackSearchTest, SearchSortsAndCountsEarlierResults) {
    Line s;
    s.object(s.b, 0.5f, 1, Kinds::Gate);
    std::vector<TrackSearchResult> results;
    results.push_back(TrackSearchResult::atEndOfTrack(500));
    results.push_back(TrackSearchResult::atEndOfTrack(5));
    TrackSearchFilter f;
    f.insert(TrackSearchQuery::objects(Kinds::Gate, 500));
    // The return value is the size of the whole list, the two results already there included. The
    // list is sorted as a whole, so the earlier 500 and 5 change places around the new 120.
    EXPECT_EQ(TrackPosition::fromParameter(s.a, 0.0f, 1).search(1, f, results), 3);
    EXPECT_EQ(results[0].distance, 5.0f);
    EXPECT_FLOAT_EQ(results[1].distance, 120.0f);
    EXPECT_EQ(results[2].distance, 500.0f);
    // A request for the nearest object leaves the filter once it is answered.
    EXPECT_TRUE(f.empty());
}

TEST(TrackSearchTest, ResultKeepsItsHandleBlockAfterTheObjectIsGone) {
    Line s;
    TerrainTrackObject* o = s.object(s.b, 0.5f, 1, Kinds::CodeMarker);
    TrackSearchResult r = TrackPosition::fromParameter(s.a, 0.0f, 1).findNext(nextQuery(Kinds::CodeMarker, 500));
    ASSERT_TRUE(r.trackObject.isAlive());
    // Taken off the tile first, so that the tile does not keep a pointer to a deleted object.
    s.tile->objects.remove(o);
    delete o;
    EXPECT_FALSE(r.trackObject.isAlive());
    // valid records that the search found something and does not follow the object's life. Callers
    // that want to use the object have to ask isAlive.
    EXPECT_EQ(r.valid, 1);
    // Dead handles on the piece are skipped.
    EXPECT_FALSE(TrackPosition::fromParameter(s.a, 0.0f, 1).findNext(nextQuery(Kinds::CodeMarker, 500)).trackObject.isAlive());
}

// A walk round a ring with no limit ends after a bounded number of pieces.
TEST(TrackSearchTest, EndlessRingsEnd) {
    auto ring = TrackNetwork::ringWithSwitches(20, 5);
    TrackPosition start = TrackPosition::fromParameter(ring->tracks[0].get(), 0.0f, 1);
    // No distance walked ever reaches infinity, so the limit cannot end this walk.
    EXPECT_FALSE(start.findNext(nextQuery(Kinds::Signal, INFINITY)).trackObject.isAlive());
    TrackSearchFilter f;
    // Comparisons such as less or greater with NaN are false, so this limit cannot be counted on
    // to stop the walk either.
    f.insert(TrackSearchQuery::objects(Kinds::Signal, NAN));
    f.insert(TrackSearchQuery::endOfTrack(INFINITY));
    std::vector<TrackSearchResult> results;
    // Giving up on a ring is not the same as reaching an end, so the end-of-track request gets no
    // result.
    EXPECT_EQ(start.search(1, f, results), 0);
}
