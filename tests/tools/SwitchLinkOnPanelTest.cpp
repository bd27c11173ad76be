// Objects > Edit object at a switch of "Sample Line", with the signalman's
// panel shown (F8): any piece at the switch (its single side, either leg, a
// diagonal) shows the switch's junction on the panel, a click on the
// junction there links the switch so that its junction throws that switch
// alone, and Unbind clears the link. A delete that takes a switch's link
// names it; Terrain > Remove tile does not count a switch's carrier of its
// own among the tile's objects.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "RelayEditor.h"
#include "editor/EditorPanel.h"
#include "editor/ObjectEditorEdit.h"
#include "editor/TerrainEditor.h"
#include "fixtures/ControlFileHands.h"
#include "fixtures/LinesideHands.h"
#include "fixtures/TrackHands.h"
#include "platform/window/MessageBox.h"
#include "scene/TerrainObject.h"
#include "scene/TerrainTile.h"
#include "tools/sample/SamplePlan.h"
#include "track/SwitchJoint.h"
#include "traffic/BlockElement.h"
#include "traffic/Control.h"
#include "traffic/Junction.h"
#include "traffic/SchematicDisplay.h"

namespace {

using fixtures::Across;
using fixtures::End;
using fixtures::DivergingLeg;
using fixtures::SingleSide;
using fixtures::StraightLeg;
using fixtures::SwitchPiece;

class SwitchLinkOnPanel : public PristineRelayEditor {
protected:
    const sample::LinePlan plan = sample::samplePlan();
    ObjectEditorEdit* tool = nullptr;

    Vector3D switchAt(const char* name) const {
        for (const sample::SwitchPlan& s : plan.switches)
            if (s.name == name) return plan.rowPoint(s.row, s.s);
        ADD_FAILURE() << "no switch " << name;
        return Vector3D();
    }
    std::string shown() const { return editor->messageShown() ? editor->message.c_str() : ""; }
    TrafficControl::Display* panel() { return editor->panel ? editor->panel->display() : nullptr; }
    TrafficControl::Junction* junction(const char* name) { return editor->controls.front()->findJunction(name); }
    // The objects of the world that follow the junction.
    int following(const char* name) {
        int count = 0;
        for (Scene::TerrainTile* tile : world().tiles)
            for (Scene::TerrainObject* object : tile->objects)
                count += object->junction && object->junction->name == name;
        return count;
    }

    // The point of the piece where a third of it lies behind towards `near`.
    static Vector3D pointNear(const Scene::Track* piece, const Vector3D& near) {
        Vector3D start, end, at;
        piece->getPose(0.0f, &start, nullptr);
        piece->getPose(1.0f, &end, nullptr);
        piece->getPose((start - near).length() < (end - near).length() ? 0.35f : 0.65f, &at, nullptr);
        return at;
    }
    // Objects > Edit object and a click on the piece where a third of it
    // lies behind towards the switch at `near`; the panel shown (F8). Whether
    // the click selected the piece's carrier.
    bool selectPieceNear(Scene::Track* piece, const Vector3D& near) {
        if (editor->panelShown) editor->onCommand(602);  // it lies over the mouse's point
        editor->onCommand(302);
        tool = dynamic_cast<ObjectEditorEdit*>(editor->activeTool());
        if (!tool || !piece) return false;
        aim(pointNear(piece, near));
        click();
        frame();
        if (!editor->panelShown) editor->onCommand(602);
        frame();
        frame();
        return tool->selection.get() == piece->owner.get();
    }
    // A click on the piece as selectPieceNear makes it, in the Edit object
    // tool already open: a new selection.
    bool reselectPieceNear(Scene::Track* piece, const Vector3D& near) {
        if (editor->panelShown) editor->onCommand(602);
        aim(pointNear(piece, near));
        click();
        frame();
        editor->onCommand(602);
        frame();
        frame();
        return tool && tool->selection.get() == piece->owner.get();
    }
    // "the switch at 402.0, 530.0": the switch as the editor names it.
    static std::string placeOf(const Scene::TrackJoint& joint) {
        Vector3D at;
        EXPECT_TRUE(joint.pose(&at, nullptr));
        return String::format("the switch at %.1f, %.1f", at.x, at.z).c_str();
    }
    // The switch links of the saved map, read back in a fresh world.
    std::map<uint32_t, std::string> savedLinks() {
        Scene::World fresh(engine.get(), game.get());
        MapFile map(&fresh, game.get());
        const SavedLoad load = loadSaved(map);
        EXPECT_TRUE(load.opened && load.loaded) << load.printed;
        std::map<uint32_t, std::string> links = fixtures::controlLinks(fresh);
        fresh.clear();
        return links;
    }
    // A click on the junction's line on the panel, dragged into view.
    void clickJunction(const char* name) {
        TrafficControl::Junction* j = junction(name);
        ASSERT_TRUE(j);
        ASSERT_TRUE(fixtures::clickJunction(*this, *j)) << name << " on the panel";
        tick();
        tick();
    }
};

// X4A's single side, leg straight on and diagonal deleted (the last takes
// the switch's link, and says so), laid again diagonal first. From each of
// its three pieces in turn the panel shows X4A's junction; Unbind clears the
// link, a click on X4A on the panel links it again. The network is then the
// original one: X4A's junction throws X4A's joint and no other.
TEST_F(SwitchLinkOnPanel, ARelaidSwitchIsLinkedFromAnyPieceAtIt) {
    const Vector3D x4a = switchAt("X4A");
    Scene::TrackJoint* turnout = fixtures::switchJointAt(world(), x4a);
    ASSERT_TRUE(turnout);
    Across across[3];
    Scene::Track* pieces[3];
    for (SwitchPiece which : {StraightLeg, DivergingLeg, SingleSide}) {
        pieces[which] = fixtures::switchPiece(turnout, which);
        ASSERT_TRUE(across[which].read(pieces[which]));
    }
    const float singleLength = pieces[SingleSide]->length;
    for (SwitchPiece which : {SingleSide, StraightLeg}) {
        ASSERT_TRUE(fixtures::deletePiece(*this, pieces[which]));
        EXPECT_EQ(shown().find("junction link"), std::string::npos) << "the switch keeps its link: " << shown();
    }
    ASSERT_EQ(following("X4A"), 1);
    ASSERT_TRUE(fixtures::deletePiece(*this, pieces[DivergingLeg]));
    EXPECT_NE(shown().find(", the switch link to junction X4A. "), std::string::npos) << shown();
    EXPECT_EQ(following("X4A"), 0);

    // The single side from the track beyond it to the switch, the leg
    // straight on (S) from the track after it and the diagonal (G) from
    // X4B, each into the single side's end.
    auto beyond = [&](SwitchPiece which) {
        const End from = across[which].from(world());
        return from.track ? from : across[which].to(world());
    };
    ASSERT_TRUE(beyond(SingleSide).track && beyond(DivergingLeg).track && beyond(StraightLeg).track);
    Scene::Track* single = fixtures::lay(*this, beyond(SingleSide), x4a, singleLength, {EditorTrackDynamic});
    ASSERT_TRUE(single);
    ASSERT_TRUE(fixtures::lay(*this, beyond(StraightLeg), End{single, 1}, {EditorTrackStraight}));
    ASSERT_TRUE(fixtures::lay(*this, beyond(DivergingLeg), End{single, 1}, {EditorTrackJoin}));
    turnout = fixtures::switchJointAt(world(), x4a);
    ASSERT_TRUE(turnout);
    ASSERT_EQ(turnout->branches.size(), 2u);

    bool linked = false;
    for (SwitchPiece which : {StraightLeg, SingleSide, DivergingLeg}) {
        SCOPED_TRACE(which == StraightLeg ? "leg straight on" : which == SingleSide ? "single side" : "diagonal");
        ASSERT_TRUE(selectPieceNear(fixtures::switchPiece(turnout, which), x4a));
        ASSERT_EQ(panel()->tool, TrafficControl::Display::ToolJunction);
        EXPECT_EQ(panel()->selectedJunction, linked ? junction("X4A") : nullptr) << "the panel shows the link";
        if (linked) {
            press("editobj_unbind");
            frame();
            EXPECT_EQ(following("X4A"), 0);
            EXPECT_EQ(shown().rfind("Unbound: " + placeOf(*turnout) + " follows no junction and stands at its leg straight on.", 0), 0u) << shown();
            EXPECT_EQ(panel()->selectedJunction, nullptr);
        }
        clickJunction("X4A");
        EXPECT_EQ(following("X4A"), 1);
        ASSERT_TRUE(turnout->carrier);
        EXPECT_EQ(turnout->carrier->junction, junction("X4A")) << "the junction throws X4A's joint";
        EXPECT_EQ(panel()->selectedJunction, junction("X4A"));
        linked = true;
        key(EditorCancel);
    }
    EXPECT_TRUE(editor->hasUnsavedEdits());
    editor->onCommand(602);
    expectOriginal();
}

// X1B's single side and leg straight on deleted, then X1A's: X1A's joint
// sits on a carrier of its own, which is not drawn. A click on the diagonal
// near X1A shows X1A's junction on the panel (the message line says which of
// the diagonal's two switches); Unbind and a click on X1A there work on it.
// Remove tile does not count that carrier among the objects of its tile.
TEST_F(SwitchLinkOnPanel, ASwitchOnACarrierOfItsOwnIsReachedThroughAPieceAtIt) {
    const Vector3D x1a = switchAt("X1A"), x1b = switchAt("X1B");
    Across across[4];
    Scene::Track* pieces[4];
    pieces[0] = fixtures::switchPiece(fixtures::switchJointAt(world(), x1b), SingleSide);
    pieces[1] = fixtures::switchPiece(fixtures::switchJointAt(world(), x1b), StraightLeg);
    pieces[2] = fixtures::switchPiece(fixtures::switchJointAt(world(), x1a), SingleSide);
    pieces[3] = fixtures::switchPiece(fixtures::switchJointAt(world(), x1a), StraightLeg);
    float lengths[4];
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(across[i].read(pieces[i]));
        lengths[i] = pieces[i]->length;
    }
    for (Scene::Track* piece : pieces) ASSERT_TRUE(fixtures::deletePiece(*this, piece));
    Scene::TrackJoint* turnout = fixtures::switchJointAt(world(), x1a);
    ASSERT_TRUE(turnout && turnout->carrier);
    Scene::TerrainObject* own = turnout->carrier;
    ASSERT_TRUE(Scene::isOwnCarrier(*own));
    ASSERT_EQ(own->junction, junction("X1A"));

    // The question of Remove tile (answered Cancel) counts what the user sees.
    std::set<const Scene::BaseObject*> going;
    for (Scene::TerrainObject* object : own->tile->objects) {
        if (!Scene::isOwnCarrier(*object)) going.insert(object);
        for (Scene::Track* track : object->ownTracks)
            for (const Scene::ObjectHandle& standing : track->objects) going.insert(standing.get());
    }
    const size_t seen = going.size();
    editor->onCommand(204);
    auto* remover = dynamic_cast<TerrainEditor*>(editor->activeTool());
    ASSERT_TRUE(remover);
    Platform::queueAnswer(1);
    remover->clickAt(own->tile, x1a);
    ASSERT_FALSE(Platform::shownMessages().empty());
    const std::string asked = Platform::shownMessages().back().text;
    EXPECT_NE(asked.find("? " + std::to_string(seen) + " objects ("), std::string::npos) << asked;
    key(EditorCancel);

    Scene::Track* diagonal = fixtures::switchPiece(turnout, DivergingLeg);
    ASSERT_TRUE(selectPieceNear(diagonal, x1a));
    ASSERT_EQ(panel()->tool, TrafficControl::Display::ToolJunction);
    EXPECT_EQ(panel()->selectedJunction, junction("X1A"));
    EXPECT_NE(shown().find("shows and binds " + placeOf(*turnout) + ", the one nearer"), std::string::npos) << shown();
    press("editobj_unbind");
    frame();
    EXPECT_FALSE(own->hasJunctionLink());
    clickJunction("X1A");
    ASSERT_TRUE(turnout->carrier);
    EXPECT_EQ(turnout->carrier->junction, junction("X1A"));
    key(EditorCancel);

    // Near its other end the diagonal shows X1B's.
    ASSERT_TRUE(selectPieceNear(diagonal, x1b));
    EXPECT_EQ(panel()->selectedJunction, junction("X1B"));
    key(EditorCancel);
    editor->onCommand(602);  // the panel put away

    // Each switch's single side from the track beyond it to the switch, then
    // the leg from the track after it into the new single side.
    for (int k : {2, 0}) {
        const End from = across[k].from(world()), to = across[k].to(world());
        const End beyond = from.track ? from : to;
        ASSERT_TRUE(beyond.track) << k;
        Scene::Track* single = fixtures::lay(*this, beyond, k == 2 ? x1a : x1b, lengths[k], {EditorTrackDynamic});
        ASSERT_TRUE(single) << k;
        const End legFrom = across[k + 1].from(world()).track ? across[k + 1].from(world()) : across[k + 1].to(world());
        ASSERT_TRUE(fixtures::lay(*this, legFrom, End{single, 1}, {EditorTrackStraight})) << k + 1;
    }
    expectOriginal();
}

// Edit object, a click on X1's diagonal near X1A, F8. A right click without
// moving on an empty part of the panel (a drag that did not move) turns
// round what the next click binds, and says so; the README's click on X1A's
// line then binds X1A inverted and says so, with where the switch leads at
// rest: saved so, its joint then selects the diagonal. Turned back, the
// click binds it the normal way again and says so; once more it is
// "Already bound". Saved, the links are the sample's.
TEST_F(SwitchLinkOnPanel, ABindAfterARightClickWithoutMovingSaysItIsInverted) {
    const Vector3D x1a = switchAt("X1A");
    Scene::TrackJoint* turnout = fixtures::switchJointAt(world(), x1a);
    ASSERT_TRUE(turnout && turnout->carrier);
    Scene::TerrainObject* carrier = turnout->carrier;
    const uint32_t carrierId = carrier->id;
    ASSERT_EQ(carrier->linkMode, Scene::TerrainObject::LinkDirect);
    const std::map<uint32_t, std::string> sample = fixtures::controlLinks(world());
    ASSERT_TRUE(selectPieceNear(fixtures::switchPiece(turnout, DivergingLeg), x1a));
    ASSERT_EQ(panel()->selectedJunction, junction("X1A"));
    const ScreenPoint empty = fixtures::emptyPanelPoint(*panel());
    ASSERT_TRUE(panel()->contains(empty));

    fixtures::clickStill(*this, empty, 4);
    EXPECT_EQ(shown(),
              "Turned round: the next click on a junction binds it inverted (with the junction at rest it leads onto "
              "its diverging leg). A right click without moving turns it back.");
    EXPECT_EQ(carrier->linkMode, Scene::TerrainObject::LinkDirect) << "nothing bound yet";
    clickJunction("X1A");
    EXPECT_EQ(shown(), "Bound the other way: " + placeOf(*turnout) +
                           " now follows junction X1A inverted: with X1A at rest it leads onto its diverging leg (it "
                           "led onto its leg straight on). To bind it the normal way, right click the panel without "
                           "moving, then click X1A again.");
    EXPECT_EQ(carrier->linkMode, Scene::TerrainObject::LinkInverted);
    junction("X1A")->setPosition(0);
    tick();
    EXPECT_EQ(turnout->selected, 1) << "at rest onto the diagonal";
    save();
    EXPECT_EQ(savedLinks()[carrierId], "junction X1A mode 1");

    fixtures::clickStill(*this, empty, 4);
    EXPECT_EQ(shown(),
              "Turned back: the next click on a junction binds it the normal way (with the junction at rest it leads "
              "onto its leg straight on).");
    clickJunction("X1A");
    EXPECT_EQ(shown(), "Bound the other way: " + placeOf(*turnout) +
                           " now follows junction X1A the normal way: with X1A at rest it leads onto its leg "
                           "straight on (it led onto its diverging leg).");
    clickJunction("X1A");
    EXPECT_EQ(shown(), "Already bound: " + placeOf(*turnout) + " follows that junction; its link is unchanged.");
    tick();
    EXPECT_EQ(turnout->selected, 0);
    save();
    EXPECT_EQ(savedLinks(), sample);
}

// The README's steps: Edit object, X1A's single side, F8, a left click on
// the line of YW1, the depot's junction, which throws the depot's switch.
// The bind asks first, naming both switches by where they lie; "Cancel", and
// no box to ask with, bind nothing and say so. "Bind" binds and says that
// YW1 throws both. Turned round, a click on YW1 binds the other way without
// a question, the switch named by where it lies, not "YW1". Saved, the
// depot's switch keeps its link.
TEST_F(SwitchLinkOnPanel, ABindToAJunctionThatThrowsAnotherSwitchAsksFirst) {
    const Vector3D x1a = switchAt("X1A");
    Scene::TrackJoint* turnout = fixtures::switchJointAt(world(), x1a);
    Scene::TrackJoint* depot = fixtures::switchJointAt(world(), switchAt("YW1"));
    ASSERT_TRUE(turnout && turnout->carrier && depot && depot->carrier);
    const uint32_t depotCarrier = depot->carrier->id;
    const std::string ours = placeOf(*turnout), theirs = placeOf(*depot);
    ASSERT_TRUE(selectPieceNear(fixtures::switchPiece(turnout, SingleSide), x1a));
    ASSERT_EQ(panel()->selectedJunction, junction("X1A"));
    const std::string asked = "Junction YW1 already throws " + theirs + ". Bind " + ours +
                              " to it as well? Then YW1 throws both, and " + ours + " no longer follows X1A.";

    for (int answer : {1, Platform::QuestionNotShown}) {
        SCOPED_TRACE(answer == 1 ? "Cancel" : "no box to ask with");
        Platform::clearShownMessages();
        if (answer >= 0) Platform::queueAnswer(answer);
        clickJunction("YW1");
        ASSERT_EQ(Platform::shownMessages().size(), 1u);
        EXPECT_EQ(Platform::shownMessages()[0].text, asked);
        EXPECT_EQ(shown().rfind("Not bound: " + ours + " still follows junction X1A, and junction YW1 throws " +
                                    theirs + " alone",
                                0),
                  0u)
            << shown();
        EXPECT_EQ(answer == 1, shown().find("no message box") == std::string::npos) << shown();
        EXPECT_EQ(turnout->carrier->junction, junction("X1A"));
        EXPECT_EQ(following("YW1"), 1);
        EXPECT_EQ(panel()->selectedJunction, junction("X1A")) << "the panel shows the link kept";
        EXPECT_FALSE(editor->hasUnsavedEdits());
    }

    Platform::clearShownMessages();
    Platform::queueAnswer(0);
    clickJunction("YW1");
    ASSERT_EQ(Platform::shownMessages().size(), 1u);
    EXPECT_EQ(Platform::shownMessages()[0].text, asked);
    EXPECT_EQ(shown(), "Bound: " + ours +
                           " follows junction YW1: with YW1 at rest it leads onto its leg straight on (it followed "
                           "X1A). Junction YW1 throws " +
                           theirs + " too.");
    EXPECT_EQ(turnout->carrier->junction, junction("YW1"));
    EXPECT_EQ(following("YW1"), 2);
    EXPECT_EQ(following("X1A"), 0);

    Platform::clearShownMessages();
    fixtures::clickStill(*this, fixtures::emptyPanelPoint(*panel()), 4);
    clickJunction("YW1");
    EXPECT_TRUE(Platform::shownMessages().empty()) << "the same junction the other way asks nothing";
    EXPECT_EQ(shown().rfind("Bound the other way: " + ours + " now follows junction YW1 inverted: ", 0), 0u)
        << shown();
    EXPECT_EQ(turnout->carrier->linkMode, Scene::TerrainObject::LinkInverted);
    save();
    std::map<uint32_t, std::string> links = savedLinks();
    EXPECT_EQ(links[depotCarrier], "junction YW1 mode 0") << "the depot's switch is unchanged";
    EXPECT_EQ(links[turnout->carrier->id], "junction YW1 mode 1");
}

// A right click without moving turns round what the next left click on the
// panel binds; that click ends it, whatever it did, and so do Escape with a
// new Edit object, a new selection and Unbind: after each a click on X1A
// binds the way the link stands ("Already bound"; after Unbind the normal
// way).
TEST_F(SwitchLinkOnPanel, ATurnRoundEndsAtTheNextClickEscapeANewSelectionAndUnbind) {
    const Vector3D x1a = switchAt("X1A");
    Scene::TrackJoint* turnout = fixtures::switchJointAt(world(), x1a);
    ASSERT_TRUE(turnout && turnout->carrier);
    Scene::Track* single = fixtures::switchPiece(turnout, SingleSide);
    ASSERT_TRUE(selectPieceNear(single, x1a));
    const std::string ours = placeOf(*turnout);
    enum Ender { EmptyClick, Escape, NewSelection, Unbind };
    const char* const names[] = {"a left click on an empty part", "Escape", "a new selection", "Unbind"};
    for (Ender ender : {EmptyClick, Escape, NewSelection, Unbind}) {
        SCOPED_TRACE(names[ender]);
        fixtures::clickStill(*this, fixtures::emptyPanelPoint(*panel()), 4);
        ASSERT_EQ(shown().rfind("Turned round: ", 0), 0u) << shown();
        switch (ender) {
        case EmptyClick: fixtures::clickStill(*this, fixtures::emptyPanelPoint(*panel()), 1); break;
        case Escape:
            key(EditorCancel);
            frame();
            ASSERT_TRUE(selectPieceNear(single, x1a));
            break;
        case NewSelection: ASSERT_TRUE(reselectPieceNear(single, x1a)); break;
        case Unbind:
            press("editobj_unbind");
            tick();
            break;
        }
        clickJunction("X1A");
        EXPECT_EQ(shown(), ender == Unbind ? "Bound: " + ours +
                                                 " follows junction X1A: with X1A at rest it leads onto its leg "
                                                 "straight on."
                                           : "Already bound: " + ours + " follows that junction; its link is "
                                                                        "unchanged.");
        EXPECT_EQ(turnout->carrier->linkMode, Scene::TerrainObject::LinkDirect);
        EXPECT_EQ(editor->hasUnsavedEdits(), ender == Unbind);
    }
}

// X1A bound inverted (a right click without moving, a click on X1A): with
// X1A at rest the switch leads onto its diverging leg. Unbind leaves it at
// its leg straight on, and says so; saved and read back so. A click on X1A
// then binds it the normal way.
TEST_F(SwitchLinkOnPanel, UnbindLeavesTheSwitchAtItsLegStraightOn) {
    const Vector3D x1a = switchAt("X1A");
    Scene::TrackJoint* turnout = fixtures::switchJointAt(world(), x1a);
    ASSERT_TRUE(turnout && turnout->carrier);
    const std::string ours = placeOf(*turnout);
    ASSERT_TRUE(selectPieceNear(fixtures::switchPiece(turnout, DivergingLeg), x1a));
    fixtures::clickStill(*this, fixtures::emptyPanelPoint(*panel()), 4);
    clickJunction("X1A");
    ASSERT_EQ(turnout->carrier->linkMode, Scene::TerrainObject::LinkInverted);
    junction("X1A")->setPosition(0);
    tick();
    ASSERT_EQ(turnout->selected, 1) << "at rest onto the diagonal";

    press("editobj_unbind");
    tick();
    EXPECT_EQ(shown(), "Unbound: " + ours +
                           " follows no junction and stands at its leg straight on. Bind it again with a click on "
                           "the signalman's panel (F8).");
    EXPECT_FALSE(turnout->carrier->hasJunctionLink());
    EXPECT_EQ(turnout->selected, 0);
    junction("X1A")->setPosition(1);
    tick();
    EXPECT_EQ(turnout->selected, 0) << "the junction throws it no more";
    save();
    Scene::World fresh(engine.get(), game.get());
    {
        MapFile map(&fresh, game.get());
        const SavedLoad load = loadSaved(map);
        ASSERT_TRUE(load.opened && load.loaded) << load.printed;
        Scene::TrackJoint* saved = fixtures::switchJointAt(fresh, x1a);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->selected, 0) << "saved at its leg straight on";
        EXPECT_FALSE(saved->carrier && saved->carrier->hasJunctionLink());
    }
    fresh.clear();

    // The inverted bind is gone with the link: a click on X1A binds it the normal way.
    clickJunction("X1A");
    EXPECT_EQ(shown(), "Bound: " + ours + " follows junction X1A: with X1A at rest it leads onto its leg straight on.");
    EXPECT_EQ(turnout->carrier->linkMode, Scene::TerrainObject::LinkDirect);
}

// A map the build before saved after a siding was laid at the far end of
// X1B's leg straight on while that leg's carrier followed X1B: the siding's
// joint sits on the same carrier and X1B throws it too. Opened, the siding's
// joint leaves that carrier: X1B throws its own joint only, and the
// siding's joint leads straight on.
TEST_F(SwitchLinkOnPanel, ASidingThrownWithItsSwitchIsMendedWhenTheMapIsOpened) {
    const Vector3D x1b = switchAt("X1B");
    Scene::TrackJoint* turnout = fixtures::switchJointAt(world(), x1b);
    Scene::Track* leg = fixtures::switchPiece(turnout, StraightLeg);
    Across single;
    ASSERT_TRUE(single.read(fixtures::switchPiece(turnout, SingleSide)));
    ASSERT_TRUE(fixtures::deletePiece(*this, fixtures::switchPiece(turnout, SingleSide)));
    ASSERT_EQ(turnout->carrier, leg->owner.get()) << "the leg's carrier took the switch";
    Scene::Track* siding = fixtures::laySiding(*this, End{leg, 1});
    ASSERT_TRUE(siding && siding->startJoint && siding->startJoint->branches.size() == 2);
    // As the build before left it: the siding's joint on the leg's carrier,
    // thrown to the siding.
    Scene::TrackJoint* sidings = siding->startJoint;
    const uint32_t sidingsId = sidings->id;
    sidings->carrier->releaseJoint(sidings);
    turnout->carrier->addJoint(sidings);
    sidings->selected = 1;
    ASSERT_TRUE(fixtures::lay(*this, single.from(world()), End{leg, 0}, {EditorTrackStraight}));
    ASSERT_NE(lines(fixtures::jointFaults(world())).find("junction X1B throws 2 joints"), std::string::npos);
    save();
    openSampleLine();
    turnout = fixtures::switchJointAt(world(), x1b);
    ASSERT_TRUE(turnout);
    EXPECT_EQ(lines(fixtures::jointFaults(world())), "");
    sidings = world().joints[sidingsId];
    ASSERT_TRUE(sidings);
    EXPECT_NE(sidings->carrier, turnout->carrier);
    for (uint8_t position : {1, 0, 1}) {
        junction("X1B")->setPosition(position);
        tick();
        EXPECT_EQ(turnout->selected, position);
        EXPECT_EQ(sidings->selected, 0) << "the siding's joint leads straight on";
    }
    save();
    std::string faults;
    savedGraph(*names, &faults);
    EXPECT_EQ(faults, "");
}

}  // namespace
