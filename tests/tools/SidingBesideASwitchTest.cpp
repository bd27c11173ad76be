// A turnout laid at a plain joint beside a switch (a siding at the far end
// of X1B's single side, or a piece laid over that single side) stays with
// an object that follows no junction whatever is deleted and laid again
// around it: X1B throws its own switch only, and the siding's joint leads
// on along the line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RelayEditor.h"
#include "fixtures/TrackHands.h"
#include "scene/TerrainObject.h"
#include "traffic/Control.h"
#include "traffic/Junction.h"

namespace {

using fixtures::End;

class SidingBesideASwitch : public PristineRelayEditor {
protected:
    // What is laid at the joint at (398, 505), where track 327 meets X1B's
    // single side, track 329.
    enum Laid { Siding, OverTheSingleSide };
    enum Step { Delete327, Relay327, Delete329, Relay329 };

    Scene::Track* t327() { return pieceBetween(398, 500, 398, 505); }
    Scene::Track* t329() { return pieceBetween(398, 505, 398, 510); }
    Scene::Track* t325() { return pieceBetween(398, 450, 398, 500); }

    // X1B thrown either way: the line is sound, the object that carries the
    // joint at 505 follows no junction, and a train coming along 327 runs on
    // into 329.
    void expectTheLineLeadsOn(const char* when) {
        SCOPED_TRACE(when);
        TrafficControl::Junction* x1b = editor->controls.front()->findJunction("X1B");
        ASSERT_TRUE(x1b);
        for (uint8_t position : {1, 0}) {
            x1b->setPosition(position);
            tick();
            EXPECT_EQ(lines(fixtures::jointFaults(world())), "") << "thrown " << int(position);
            Scene::Track *before = t327(), *after = t329();
            if (!before || !after) continue;
            ASSERT_TRUE(after->startJoint && after->startJoint->carrier);
            EXPECT_FALSE(after->startJoint->carrier->hasJunctionLink());
            EXPECT_EQ(fixtures::pieceAhead(before, before->length - 1.0f, 1, 3.0f), after) << "thrown " << int(position);
        }
    }
};

// The steps as a user met them, and other orders: a siding laid in curve
// mode from 327's end (or a piece laid over the single side), then 327
// deleted and laid again from 325 to 329, or 329 deleted and laid again
// first. After every step the line leads on; the siding (or the piece laid
// over) deleted at the end, the network is the sample's.
TEST_F(SidingBesideASwitch, WhateverIsDeletedAndLaidAgainAroundItTheLineLeadsOn) {
    const struct {
        const char* name;
        Laid laid;
        std::vector<Step> steps;
    } rows[] = {
        {"siding, 327 deleted and laid again", Siding, {Delete327, Relay327}},
        {"siding, 329 then 327 deleted and laid again", Siding, {Delete329, Relay329, Delete327, Relay327}},
        {"siding, both deleted, laid again 327 first", Siding, {Delete329, Delete327, Relay327, Relay329}},
        {"laid over 329, 327 deleted and laid again", OverTheSingleSide, {Delete327, Relay327}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        openPristine();
        ASSERT_TRUE(t325() && t327() && t329());
        editor->message = String();
        Scene::Track* laid = row.laid == Siding
                                 ? fixtures::lay(*this, End{t327(), 1}, Vector3D(393, 0, 525), 20.0f, {EditorTrackCurve})
                                 : fixtures::lay(*this, End{t327(), 1}, End{t329(), 1}, {EditorTrackStraight});
        ASSERT_TRUE(laid);
        ASSERT_EQ(laid->startJoint, t329()->startJoint) << "a place of the joint at 505";
        EXPECT_EQ(message().find("X1B is"), std::string::npos) << message();
        ASSERT_NO_FATAL_FAILURE(expectTheLineLeadsOn("laid"));
        for (Step step : row.steps) {
            switch (step) {
            case Delete327: ASSERT_TRUE(fixtures::deletePiece(*this, t327())); break;
            case Delete329: ASSERT_TRUE(fixtures::deletePiece(*this, t329())); break;
            case Relay327:
                // S into 329, or without it 5 m in dynamic mode to 505.
                ASSERT_TRUE(t329() ? fixtures::lay(*this, End{t325(), 1}, End{t329(), 0}, {EditorTrackStraight})
                                   : fixtures::lay(*this, End{t325(), 1}, Vector3D(398, 0.5f, 505), 5.0f,
                                                   {EditorTrackDynamic}));
                break;
            case Relay329: {
                // S from 327 into X1B's leg straight on.
                Scene::TrackJoint* x1b = fixtures::switchJointAt(world(), Vector3D(398, 0.5f, 510));
                ASSERT_TRUE(x1b && x1b->branches[0].track && t327());
                ASSERT_TRUE(fixtures::lay(*this, End{t327(), 1}, End{x1b->branches[0].track, 0}, {EditorTrackStraight}));
                break;
            }
            }
            save();
            ASSERT_NO_FATAL_FAILURE(expectTheLineLeadsOn(step == Delete327   ? "327 deleted"
                                                         : step == Relay327  ? "327 laid again"
                                                         : step == Delete329 ? "329 deleted"
                                                                             : "329 laid again"));
        }
        std::string faults;
        savedGraph(*names, &faults);
        EXPECT_EQ(faults, "");
        Scene::Track* left = nullptr;
        for (const auto& entry : world().tracks)
            if ((entry.second->start.position - laid->start.position).length() < 0.05f &&
                (entry.second->end.position - laid->end.position).length() < 0.05f)
                left = entry.second;
        ASSERT_TRUE(left);
        ASSERT_TRUE(fixtures::deletePiece(*this, left));
        expectOriginal();
    }
}

}  // namespace
