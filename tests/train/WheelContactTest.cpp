/*
 * Drives a single wheel over objects placed on a track and checks what each one changes on the
 * wheel, its bogie or the traffic blocks. WheelScene puts the wheel at 100 m, and an update with a
 * time and a speed carries it past objects a little further on; a negative speed brings it back.
 * TwoBlocks supplies the blocks on both sides of a joint, where axles are counted. Wheels created
 * directly on the track test the count made at placement.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TrainScene.h"
#include "scene/TerrainTile.h"
#include "track/TerrainTrackObject.h"
#include "track/TrackObjectKind.h"
#include "train/TrainBogie.h"
#include "train/TrainBogieDef.h"
#include "train/TrainWheel.h"

namespace {

using namespace Scene::TrackObjectKinds;

// A bogie with one bare wheelset at 100 m and track objects placed around it.
struct WheelScene {
    TrainScene s;
    Train* t;
    TrainBogie* bogie;
    TrainWheel* wheel;
    TrainWheelDef def;

    explicit WheelScene(int8_t magnet = 0) {
        auto d = vehicleDefinition();
        d->bogies.resize(1);
        t = s.vehicle(s.define(std::move(d)));
        bogie = t->bogies[0];
        def.trackMagnet = magnet;
        // The constructor takes the place as a fraction of the track length, hence the division.
        wheel = new TrainWheel(s.world.get(), s.track, 100.0f / s.track->length, 1);
        wheel->bogie = bogie;
        // The wheel points at the scene's own def, so a copied scene would leave it tied to the
        // original.
        wheel->definition = &def;
        bogie->wheels.push_back(wheel);
    }
    // Places an object at a distance in metres and enters it in two lists: the tile holds the
    // object, the track a handle to it. The heading turns it about the vertical axis, and pi makes
    // it face the other way.
    Scene::TerrainTrackObject* object(float at, uint16_t kind, float heading = 0.0f) {
        const int16_t grid[2] = {0, 0};
        Scene::TerrainTile* tile = s.world->getTile(grid);
        TrackPosition position = TrackPosition::fromDistance(s.track, at, 1);
        Vector3D zero, rotation(0.0f, heading, 0.0f), one(1.0f, 1.0f, 1.0f);
        auto* o = new Scene::TerrainTrackObject(s.world->newObjectId(), s.world.get(), tile, nullptr, &position, &zero,
                                                &rotation, &one);
        tile->objects.push_back(o);
        s.track->objects.push_back(o->handle());
        o->setKind(kind);
        return o;
    }
};

} // namespace

TEST(WheelContact, SectionMarkersOpenAheadAndCloseBehind) {
    WheelScene w;
    Scene::TerrainTrackObject* height = w.object(100.5f, HeightLimitMarker);
    height->variable("height").setFloat(4.5f);
    w.object(100.6f, NoThirdRailMarker);
    w.object(100.7f, NoWireMarker);
    w.object(100.8f, NoiseLevelMarker)->variable("level").setFloat(0.7f);
    // One second at 1 m/s takes the wheel from 100 m to 101 m, past the four markers between 100.5
    // m and 100.8 m.
    w.wheel->update(1.0f, 1.0f);
    EXPECT_FLOAT_EQ(w.wheel->heightLimit, 4.5f);
    EXPECT_EQ(w.wheel->noShoeContact, 1);
    EXPECT_EQ(w.wheel->noPantographContact, 1);
    EXPECT_FLOAT_EQ(w.bogie->curveNoiseLevel, 0.7f);
    // Back over them: the sections close.
    w.wheel->update(1.0f, -1.0f);
    EXPECT_FLOAT_EQ(w.wheel->heightLimit, 0.0f);
    EXPECT_EQ(w.wheel->noShoeContact, 0);
    EXPECT_EQ(w.wheel->noPantographContact, 0);
    EXPECT_FLOAT_EQ(w.bogie->curveNoiseLevel, 0.0f);
}

TEST(WheelContact, FrogSwaysTheBogieOnlyWhenFacing) {
    WheelScene w;
    w.object(100.5f, Frog);
    w.wheel->update(0.1f, 10.0f);
    float expected = std::pow(10.0f, 0.9f) * 0.01f / 15.0f;  // about 0.0053 m
    EXPECT_NEAR(w.bogie->bounceAmplitude, expected, 1e-6f);
    // Near the limit the push is cut off: 0.029 + 0.0053 would be 0.0343, but the amplitude stops
    // at 0.03. The run backwards in between adds nothing.
    w.bogie->bounceAmplitude = 0.029f;
    w.wheel->update(0.1f, -10.0f);  // back over it: facing -1
    EXPECT_FLOAT_EQ(w.bogie->bounceAmplitude, 0.029f);
    w.wheel->update(0.1f, 10.0f);
    EXPECT_FLOAT_EQ(w.bogie->bounceAmplitude, 0.03f);
}

// The sign of the magnet must fit the way the marker faces: +1 reads an unturned marker and -1 a
// turned one. A magnet of 0 reads none.
TEST(WheelContact, TrackMagnetReadsMarkersOnItsSide) {
    struct Case {
        int8_t magnet;
        float heading;  // pi turns the marker round
        bool point;
    } cases[] = {{1, 0.0f, true}, {1, 3.1415927f, false}, {-1, 3.1415927f, true}, {0, 0.0f, false}};
    for (const Case& k : cases) {
        WheelScene w(k.magnet);
        w.object(100.5f, PointMarker, k.heading)->variable("system").setString("ATB");
        w.wheel->update(1.0f, 1.0f);
        EXPECT_EQ(w.wheel->pointSystem == "ATB", k.point) << int(k.magnet) << " " << k.heading;
    }
}

TEST(WheelContact, LinkedSignalMarkersSetAndClear) {
    struct Case {
        uint16_t kind;
        float heading;
        bool set;
    } cases[] = {
        // magnet +1 reads markers whose relative facing is -1 (turned round)
        {LinkedSignalForward, 3.1415927f, false},
        {LinkedSignalBackward, 3.1415927f, true},
    };
    for (const Case& k : cases) {
        WheelScene w(1);
        // The old name tells clearing from doing nothing: the forward marker must leave an empty
        // text, the backward one the new name.
        w.wheel->linkedSystem = "old";
        w.object(100.5f, k.kind, k.heading)->variable("system").setString("new");
        w.wheel->update(1.0f, 1.0f);
        EXPECT_EQ(w.wheel->linkedSystem, k.set ? String("new") : String()) << k.kind;
    }
}

#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/Control.h"

namespace {

// Blocks A (ahead of a joint at 100.5 m) and B (behind it), keeping no train records.
struct TwoBlocks {
    // The control comes first because members are initialised in order and both blocks are given
    // its address.
    Control control;
    TrafficControl::Block ahead{&control, "A"}, behind{&control, "B"};
    TrafficControl::BlockElement* element = new TrafficControl::BlockElement(&ahead);
    TwoBlocks() {
        ahead.mode = behind.mode = 13;
        ahead.elements.push_back(element);
    }
    // With orientation 1 the cursor's block lies ahead of the joint and nextBlock behind it.
    // Exchanging the two would reverse the expected counts.
    void bind(Scene::TerrainTrackObject* joint) {
        joint->controlCursor.place(element, 0);
        joint->controlCursor.orientation = 1;
        joint->controlCursor.block = &ahead;
        joint->controlCursor.nextBlock = &behind;
    }
};

} // namespace

TEST(WheelContact, AxlesMoveBetweenBlocksAtAJoint) {
    for (uint16_t kind : {BlockJoint, AxleCounter}) {
        WheelScene w;
        TwoBlocks b;
        b.bind(w.object(100.5f, kind));
        // The wheel was created before the joint was bound, so its axle is entered by hand in the
        // block where it stands. Crossing the joint then moves the count from 1 and 0 to 0 and 1,
        // and the way back restores it.
        b.behind.axleCount = 1;
        w.wheel->update(1.0f, 1.0f);
        EXPECT_EQ(b.ahead.axleCount, 1) << kind;
        EXPECT_EQ(b.behind.axleCount, 0) << kind;
        w.wheel->update(1.0f, -1.0f);
        EXPECT_EQ(b.ahead.axleCount, 0) << kind;
        EXPECT_EQ(b.behind.axleCount, 1) << kind;
        // The blocks are destroyed before the scene, so the track drops its objects while the
        // blocks they point to still exist.
        w.s.track->objects.clear();
    }
}

// A placed wheel counts into the block of the nearest joint or axle counter
// ahead, whichever kind it is; behind it only when there is none ahead.
TEST(WheelContact, PlacedWheelCountsAtTheNearestJointOrCounter) {
    // In the first case the counter is 30 m ahead and the joint 50.5 m, so the counter is used. At
    // equal distance the joint wins. In the last two cases both lie behind the wheel, and the one
    // at 20 m is nearer than the one at 10 m.
    const struct {
        float joint, counter;  // metres; the wheel stands at 50 m
        bool counterCounts;
    } cases[] = {{100.5f, 80.0f, true}, {100.5f, 150.0f, false}, {100.5f, 100.5f, false}, {20.0f, 10.0f, false},
                 {10.0f, 20.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "joint " << c.joint << ", counter " << c.counter);
        WheelScene w;
        TwoBlocks atJoint, atCounter;
        atJoint.bind(w.object(c.joint, BlockJoint));
        atCounter.bind(w.object(c.counter, AxleCounter));
        TrackPosition at = TrackPosition::fromDistance(w.s.track, 50.0f, 1);
        TrainWheel placed(w.s.world.get(), nullptr, nullptr, at, &w.def);
        // Ahead the wheel stands behind the object; behind it, ahead of it.
        const bool ahead = c.joint > 50.0f;
        TwoBlocks& counted = c.counterCounts ? atCounter : atJoint;
        TwoBlocks& other = c.counterCounts ? atJoint : atCounter;
        EXPECT_EQ((ahead ? counted.behind : counted.ahead).axleCount, 1);
        // Together with the check above, this shows that the axle was counted once and in one
        // block only.
        EXPECT_EQ(counted.behind.axleCount + counted.ahead.axleCount, 1);
        EXPECT_EQ(other.behind.axleCount + other.ahead.axleCount, 0);
        w.s.track->objects.clear();
    }
}

TEST(WheelContact, PlacedWheelCountsIntoItsBlock) {
    WheelScene w;
    TwoBlocks b;
    b.bind(w.object(100.5f, BlockJoint));
    TrackPosition at = TrackPosition::fromDistance(w.s.track, 50.0f, 1);
    // Creating the wheel is enough to count it, without an update. The joint is 50.5 m ahead, so
    // the axle belongs to the block behind it.
    TrainWheel placed(w.s.world.get(), nullptr, nullptr, at, &w.def);
    EXPECT_EQ(b.behind.axleCount, 1);
    EXPECT_EQ(b.ahead.axleCount, 0);
    w.s.track->objects.clear();
}
