// Objects > Edit object on "Sample Line" with the signalman's panel shown
// (F8): what a click on the panel does to the selected object's link to
// traffic control. The panel's drag button and a click on an empty part of
// it change nothing; a left click on a signal binds a post to it, on a block
// boundary binds a block joint to it; a post's `signal` variable and its
// link are one name, changed from either side; Unbind clears each kind of
// link; the variable rows show what the selection holds. Each map read
// back in a fresh world.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "SampleEditor.h"
#include "fixtures/LinesideHands.h"
#include "fixtures/TrackHands.h"
#include "tools/sample/SamplePlan.h"
#include "track/TrackJoint.h"
#include "editor/EditorPanel.h"
#include "editor/ObjectEditorEdit.h"
#include "fixtures/ControlFileHands.h"
#include "foundation/DataStream.h"
#include "foundation/PackIndex.h"
#include "hud/HUDList.h"
#include "hud/HUDText.h"
#include "scene/World.h"
#include "track/TerrainTrackObject.h"
#include "track/TrackPosition.h"
#include "track/TrackObjectKind.h"
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/Control.h"
#include "traffic/SchematicDisplay.h"
#include "traffic/Junction.h"
#include "traffic/Signal.h"
#include "traffic/TrackBindings.h"
#include "train/TrainWheel.h"

namespace {

using fixtures::controlLinks;
namespace Kinds = Scene::TrackObjectKinds;

class PanelLinkClicks : public SampleLineEditor {
protected:
    void SetUp() override {
        SampleLineEditor::SetUp();
        if (HasFatalFailure()) return;
        editor->onCommand(302);  // Objects > Edit object
        tool = dynamic_cast<ObjectEditorEdit*>(editor->activeTool());
        ASSERT_NE(tool, nullptr);
        ASSERT_NE(editor->panel, nullptr);
        display = editor->panel->display();
        ASSERT_NE(display, nullptr);
    }
    ObjectEditorEdit* tool = nullptr;
    TrafficControl::Display* display = nullptr;

    Scene::TerrainTrackObject* post(const char* signal) {
        for (Scene::TerrainTile* tile : world().tiles)
            for (Scene::TerrainObject* object : tile->objects) {
                auto* o = dynamic_cast<Scene::TerrainTrackObject*>(object);
                if (o && o->kind == Kinds::Signal && o->signal && o->signal->name == signal) return o;
            }
        return nullptr;
    }
    // The block joint at the start of the block.
    Scene::TerrainTrackObject* joint(const char* block) {
        for (Scene::TerrainTile* tile : world().tiles)
            for (Scene::TerrainObject* object : tile->objects) {
                auto* o = dynamic_cast<Scene::TerrainTrackObject*>(object);
                if (o && o->kind == Kinds::BlockJoint && o->controlCursor.isValid() &&
                    o->controlCursor.block->name == block && o->controlCursor.point == 0)
                    return o;
            }
        return nullptr;
    }
    // A click on the object in the world with the panel put away, then F8.
    void select(Scene::TerrainTrackObject* object) {
        if (editor->panelShown) editor->onCommand(602);
        aim(object->worldPosition + Vector3D(0, object->kind == Kinds::Signal ? 1.5f : 0.0f, 0));
        click();
        ASSERT_EQ(tool->selected(), object);
        editor->onCommand(602);  // F8
        for (int i = 0; i < 3; ++i) frame();
    }
    void frames() {
        for (int i = 0; i < 5; ++i) frame();
    }
    // Mouse events on the panel as the window delivers them.
    void move(ScreenPoint p, uint16_t held = 0, ScreenPoint delta = ScreenPoint{0, 0}) {
        editor->onMouseMove(p, delta, held, false, false, 0);
    }
    void panelClick(ScreenPoint p, uint16_t button) {
        move(p);
        frame();
        editor->onMouseDown(p, button, false, false, 0);
        editor->onMouseUp(p, ScreenPoint{0, 0}, button, false, false, 0);
        frames();
    }
    // The right button held from a to b and let go there.
    void drag(ScreenPoint a, ScreenPoint b) {
        move(a);
        editor->onMouseDown(a, 4, false, false, 0);
        move(b, 4, ScreenPoint{int16_t(b.x - a.x), int16_t(b.y - a.y)});
        editor->onMouseUp(b, ScreenPoint{int16_t(b.x - a.x), int16_t(b.y - a.y)}, 4, false, false, 0);
        frames();
    }
    bool inPanel(const Vector2D& p) const {
        return p.x > display->topLeft.x + 12 && p.x < display->bottomRight.x - 160 && p.y > display->topLeft.y + 12 &&
               p.y < display->bottomRight.y - 30;
    }
    // A point of the panel that names nothing: no signal, no element, no
    // track position near it.
    ScreenPoint emptyPoint() {
        const ScreenPoint p = fixtures::emptyPanelPoint(*display);
        EXPECT_TRUE(display->contains(p)) << "no empty point on the panel";
        return p;
    }
    // The panel dragged with the right button until the point (a function of
    // the pan) lies well inside it; the point then.
    template <class Where>
    ScreenPoint bringIntoView(Where where) {
        for (int i = 0; i < 40 && !inPanel(where()); ++i) {
            const Vector2D p = where();
            const Vector2D middle((display->topLeft.x + display->bottomRight.x) / 2,
                                  (display->topLeft.y + display->bottomRight.y) / 2);
            Vector2D step = middle - p;
            if (step.x > 200) step.x = 200;
            if (step.x < -200) step.x = -200;
            if (step.y > 100) step.y = 100;
            if (step.y < -100) step.y = -100;
            const ScreenPoint a{int16_t(middle.x), int16_t(middle.y)};
            drag(a, ScreenPoint{int16_t(a.x + step.x), int16_t(a.y + step.y)});
        }
        EXPECT_TRUE(inPanel(where()));
        const Vector2D p = where();
        return ScreenPoint{int16_t(p.x), int16_t(p.y)};
    }
    ScreenPoint signalPoint(const char* name) {
        TrafficControl::Signal* s = display->control->findSignal(name);
        EXPECT_TRUE(s) << name;
        if (!s) return ScreenPoint{0, 0};
        const ScreenPoint scale{display->grid[0], display->grid[1]};
        return bringIntoView([&] { return display->topLeft + display->pan + s->symbolOffset(scale) + Vector2D(5, 5); });
    }
    // The screen point of a block element's start (point 0) or end (1).
    ScreenPoint elementPoint(TrafficControl::BlockElement* e, uint8_t point) {
        return bringIntoView([&] { return display->toScreen(point ? e->endPoint : e->startPoint); });
    }
    std::string record(Scene::TerrainTrackObject* o) {
        DataStream out(true);
        out.mode = 3;
        o->writeRecord(out);
        return std::string((const char*)out.buffer, (size_t)out.size());
    }
    std::map<uint32_t, std::string> savedLinks() {
        Scene::World fresh(engine.get(), game.get());
        MapFile map(&fresh, game.get());
        const SavedLoad load = loadSaved(map);
        EXPECT_TRUE(load.opened && load.loaded) << load.printed;
        std::map<uint32_t, std::string> links = controlLinks(fresh);
        fresh.clear();
        return links;
    }
    // The post's variable "signal", and the row the variable list shows for it.
    std::string variable(Scene::TerrainTrackObject* o) { return o->variable(hashName("signal")).toString().c_str(); }
    std::string shown() const { return editor->messageShown() ? editor->message.c_str() : ""; }
    std::vector<std::string> rows(const char* name) {
        std::vector<std::string> all;
        auto* list = control<Scene::HUDList>(name);
        for (uint32_t i = 0; list && i < list->size(); ++i) all.push_back(list->item(i).text.c_str());
        return all;
    }
    // An axle counter placed with Objects > Add object 3 m past the block
    // joint at the start of WGB and bound to the boundary that one counts;
    // Objects > Edit object again.
    Scene::TerrainTrackObject* placeCounter() {
        Scene::TerrainTrackObject* wgb = joint("WGB");
        if (!wgb) return nullptr;
        Vector3D at;
        wgb->trackPosition.track->getPoseAtDistance(wgb->trackPosition.distance + 3.0f, &at, nullptr);
        Scene::TerrainTrackObject* counter = fixtures::addObject(*this, "Axle counter", at, {});
        if (counter) counter->setCursor(wgb->controlCursor, editor->controls.front());
        editor->onCommand(302);
        tool = dynamic_cast<ObjectEditorEdit*>(editor->activeTool());
        return counter;
    }
    // The departure board of the platform of the block.
    Scene::TerrainTrackObject* board(const char* block) {
        for (Scene::TerrainTile* tile : world().tiles)
            for (Scene::TerrainObject* object : tile->objects) {
                auto* o = dynamic_cast<Scene::TerrainTrackObject*>(object);
                if (o && o->kind == Kinds::None && o->controlCursor.isValid() && o->controlCursor.block->name == block)
                    return o;
            }
        return nullptr;
    }
    std::string signalRow() {
        auto* list = control<Scene::HUDList>("editobj_variables");
        for (uint32_t i = 0; list && i < list->size(); ++i)
            if (list->item(i).text.substr(0, 7) == "signal ") return list->item(i).text.c_str();
        return "";
    }
};

bool contains(const std::string& bytes, const char* text) { return bytes.find(text) != std::string::npos; }

}  // namespace

// A right click on the panel without moving (as a drag starts) with the
// WG2E post selected, a left click on an empty part of it with the post and
// with the block joint at the start of WGB selected. None changes a link,
// nor does dragging the panel about; none is an edit. A left click that
// binds nothing says why on the message line.
TEST_F(PanelLinkClicks, TheDragButtonAndEmptyClicksChangeNoLink) {
    const std::map<uint32_t, std::string> original = controlLinks(world());
    Scene::TerrainTrackObject* wg2e = post("WG2E");
    Scene::TerrainTrackObject* wgb = joint("WGB");
    ASSERT_TRUE(wg2e && wgb);
    const TrafficControl::TrackCursor counted = wgb->controlCursor;

    select(wg2e);
    EXPECT_EQ(display->selectedSignal, wg2e->signal) << "the panel shows the post's signal";
    panelClick(emptyPoint(), 4);
    ASSERT_TRUE(wg2e->signal);
    EXPECT_EQ(wg2e->signal->name, "WG2E");
    signalPoint("WG1E");  // the panel dragged about
    panelClick(signalPoint("WG1E"), 4);
    ASSERT_TRUE(wg2e->signal);
    EXPECT_EQ(wg2e->signal->name, "WG2E") << "a right click on another signal";
    EXPECT_EQ(display->selectedSignal, wg2e->signal);
    EXPECT_FALSE(editor->messageShown()) << "a right click says nothing";
    panelClick(emptyPoint(), 1);
    ASSERT_TRUE(wg2e->signal);
    EXPECT_EQ(wg2e->signal->name, "WG2E") << "a left click on no signal";
    EXPECT_EQ(shown().rfind("No signal there: the post's link is unchanged.", 0), 0u) << shown();

    select(wgb);
    panelClick(emptyPoint(), 1);
    EXPECT_EQ(shown().rfind("No block point there: the object's link is unchanged.", 0), 0u) << shown();
    EXPECT_TRUE(wgb->controlCursor.isValid());
    EXPECT_EQ(wgb->controlCursor.element, counted.element);
    EXPECT_EQ(wgb->controlCursor.point, counted.point);
    EXPECT_EQ(wgb->controlCursor.orientation, counted.orientation);
    panelClick(emptyPoint(), 4);
    EXPECT_EQ(wgb->controlCursor.element, counted.element);
    EXPECT_EQ(shown().rfind("Turned round: the next click on a block point binds the object reversed", 0), 0u)
        << shown();
    EXPECT_FALSE(editor->hasUnsavedEdits()) << "no click changed the map";

    EXPECT_EQ(controlLinks(world()), original);
    save();
    EXPECT_EQ(savedLinks(), original);
}

// A left click on a signal binds the selected post to it and gives the post's
// `signal` variable its name; a left click on a block boundary binds the
// block joint to it, one on a point inside a block does not. Saved and read
// back.
TEST_F(PanelLinkClicks, ALeftClickBindsWhereTheUserMeansIt) {
    Scene::TerrainTrackObject* wg2e = post("WG2E");
    Scene::TerrainTrackObject* wgb = joint("WGB");
    ASSERT_TRUE(wg2e && wgb);

    select(wg2e);
    panelClick(signalPoint("WG1E"), 1);
    ASSERT_TRUE(wg2e->signal);
    EXPECT_EQ(wg2e->signal->name, "WG1E");
    EXPECT_EQ(shown(), "Bound: the post shows signal \"WG1E\" (it showed \"WG2E\").");
    EXPECT_EQ(variable(wg2e), "WG1E") << "the variable follows the link";
    EXPECT_EQ(signalRow(), "signal <WG1E>");
    EXPECT_TRUE(editor->hasUnsavedEdits());

    // A point inside a block (both sides in the same block), then a block
    // boundary, as the panel's cursor finds them under the mouse.
    // The field below the variable's row follows a pick on the panel too.
    select(wg2e);
    choose("editobj_variables", "signal <WG1E>");
    EXPECT_EQ(control<Scene::HUDText>("editobj_variable")->value, "WG1E");
    panelClick(signalPoint("WG2E"), 1);
    EXPECT_EQ(signalRow(), "signal <WG2E>");
    EXPECT_EQ(control<Scene::HUDText>("editobj_variable")->value, "WG2E");
    panelClick(signalPoint("WG1E"), 1);
    EXPECT_EQ(control<Scene::HUDText>("editobj_variable")->value, "WG1E");

    select(wgb);
    TrafficControl::BlockElement* boundary = nullptr;
    std::vector<TrafficControl::BlockElement*> inner;
    for (auto& entry : display->control->blocks) {
        TrafficControl::Block* b = entry.second;
        for (TrafficControl::BlockElement* e : b->elements) {
            if (e == wgb->controlCursor.element) continue;
            TrafficControl::TrackCursor c;
            c.place(e, 0);
            if (c.block == c.nextBlock && e->index > 0) inner.push_back(e);
            if (!boundary && c.block != c.nextBlock && c.nextBlock && b->name != "WGB") boundary = e;
        }
    }
    ASSERT_TRUE(boundary);
    bool clickedInside = false;
    for (TrafficControl::BlockElement* e : inner) {
        const ScreenPoint insideAt = elementPoint(e, 0);
        const TrafficControl::TrackCursor under = display->placeCursorAt(insideAt);
        if (!under.isValid() || under.block != under.nextBlock) continue;
        panelClick(insideAt, 1);
        EXPECT_EQ(wgb->controlCursor.block->name, "WGB") << "not bound inside a block";
        clickedInside = true;
        break;
    }
    EXPECT_TRUE(clickedInside) << "no point inside a block on the panel";
    const ScreenPoint boundaryAt = elementPoint(boundary, 0);
    move(boundaryAt);
    const TrafficControl::TrackCursor meant = display->placeCursorAt(boundaryAt);
    ASSERT_TRUE(meant.isValid() && meant.block != meant.nextBlock);
    const std::string green = fixtures::enteredUnderMouse(*display);
    panelClick(boundaryAt, 1);
    ASSERT_TRUE(wgb->controlCursor.isValid());
    EXPECT_EQ(wgb->controlCursor.element, meant.element);
    EXPECT_EQ(wgb->controlCursor.point, meant.point);
    TrafficControl::Boundary bound;
    ASSERT_TRUE(TrafficControl::boundaryAt(wgb->controlCursor, &bound));
    // The block the panel drew green.
    EXPECT_EQ(shown(), "Bound: the block joint counts at boundary " +
                           std::string(TrafficControl::boundaryName(bound).c_str()) +
                           ": a train running the way the piece under it was laid enters " + green +
                           " (it was bound in block WGB).");
    const std::string jointLink = controlLinks(world())[wgb->id];

    save();
    const std::map<uint32_t, std::string> links = savedLinks();
    EXPECT_EQ(links.at(wg2e->id), "signal WG1E");
    EXPECT_EQ(links.at(wgb->id), jointLink);
}

// Typing the post's `signal` variable binds the post to that signal at once:
// the panel shows it, the row shows the name typed, the map records it.
// Emptied, the variable leaves the post without a signal.
TEST_F(PanelLinkClicks, TypingAPostsSignalNameBindsItAndThePanelFollows) {
    Scene::TerrainTrackObject* wg2e = post("WG2E");
    ASSERT_TRUE(wg2e);
    select(wg2e);
    const std::string row = signalRow();
    ASSERT_EQ(row, "signal <WG2E>");
    choose("editobj_variables", row.c_str());
    type("editobj_variable", "WG1E");
    frames();
    ASSERT_TRUE(wg2e->signal);
    EXPECT_EQ(wg2e->signal->name, "WG1E");
    EXPECT_EQ(display->selectedSignal, wg2e->signal) << "the panel follows";
    EXPECT_EQ(signalRow(), "signal <WG1E>");
    EXPECT_TRUE(contains(record(wg2e), "WG1E"));
    EXPECT_FALSE(contains(record(wg2e), "WG2E"));
    save();
    EXPECT_EQ(savedLinks().at(wg2e->id), "signal WG1E");

    type("editobj_variable", "");
    frames();
    EXPECT_EQ(wg2e->signal, nullptr);
    EXPECT_EQ(display->selectedSignal, nullptr);
    EXPECT_EQ(signalRow(), "signal <>");
    save();
    EXPECT_EQ(savedLinks().count(wg2e->id), 0u);
}

// Unbind in the Edit object window clears the selected object's link, one
// kind at a time: a post's signal (and its `signal` variable), a block
// joint's boundary, an axle counter's, a departure board's block, a switch's
// junction (the piece on X1A's single side selected). Pressed again it says there is
// nothing to unbind. Saved and read back without those links, the others
// as they were.
TEST_F(PanelLinkClicks, UnbindClearsEachKindOfLink) {
    const sample::LinePlan plan = sample::samplePlan();
    Scene::TrackJoint* x1a = fixtures::switchJointAt(world(), plan.rowPoint(sample::RowA, 130.0f));
    ASSERT_TRUE(x1a && x1a->carrier && x1a->carrier->junction);
    Scene::Track* singleSide = fixtures::switchPiece(x1a, fixtures::SingleSide);
    ASSERT_TRUE(singleSide);
    Scene::TerrainTrackObject* counter = placeCounter();
    ASSERT_TRUE(counter && tool);
    struct Row {
        const char* what;
        Scene::TerrainObject* object;  // the one selected
        Scene::TerrainObject* bound;   // the one whose link goes
        std::string said;
    };
    Vector3D x1aAt;
    ASSERT_TRUE(x1a->pose(&x1aAt, nullptr));
    const Row table[] = {
        {"post", post("WG2E"), post("WG2E"), "Unbound: the post shows no signal (it showed \"WG2E\")."},
        {"block joint", joint("WGB"), joint("WGB"), "Unbound: the block joint counts at no block boundary"},
        {"axle counter", counter, counter, "Unbound: the axle counter counts at no block boundary"},
        {"departure board", board("WG2"), board("WG2"), "Unbound: the object is bound to no block"},
        {"switch", dynamic_cast<Scene::TerrainObject*>(singleSide->owner.get()), x1a->carrier,
         String::format("Unbound: the switch at %.1f, %.1f follows no junction and stands at its leg straight on.",
                        x1aAt.x, x1aAt.z)
             .c_str()},
    };
    std::map<uint32_t, std::string> links = controlLinks(world());
    for (const Row& row : table) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(row.object && row.bound && links.count(row.bound->id));
        if (editor->panelShown) editor->onCommand(602);
        Vector3D at;
        if (auto* track = dynamic_cast<Scene::TerrainTrackObject*>(row.object))
            at = track->worldPosition + Vector3D(0, track->kind == Kinds::Signal ? 1.5f : 0.0f, 0);
        else
            singleSide->getPose(0.5f, &at, nullptr);
        for (float up : {0.0f, 0.5f, 1.0f, 2.0f, 3.0f}) {
            aim(at + Vector3D(0, up, 0));
            click();
            if (tool->selected() == row.object) break;
        }
        ASSERT_EQ(tool->selected(), row.object);
        editor->onCommand(602);
        frames();
        press("editobj_unbind");
        frames();
        EXPECT_EQ(shown().rfind(row.said, 0), 0u) << shown();
        EXPECT_EQ(controlLinks(world()).count(row.bound->id), 0u);
        links.erase(row.bound->id);
        EXPECT_EQ(controlLinks(world()), links) << "the others keep theirs";
        press("editobj_unbind");
        EXPECT_EQ(shown(), "The selected object is bound to nothing: nothing to unbind.");
    }
    EXPECT_EQ(variable(dynamic_cast<Scene::TerrainTrackObject*>(table[0].object)), "")
        << "the post's variable goes with its signal";
    EXPECT_TRUE(editor->hasUnsavedEdits());
    save();
    EXPECT_EQ(savedLinks(), links);
}

// After a post, a selection whose item has no variables (a piece of track)
// shows no rows, an empty field and empty offsets: typing there changes
// nothing and is no edit.
TEST_F(PanelLinkClicks, ASelectionWithoutVariablesShowsNoneOfTheLastOnes) {
    Scene::TerrainTrackObject* wg2e = post("WG2E");
    ASSERT_TRUE(wg2e);
    select(wg2e);
    choose("editobj_variables", "signal <WG2E>");
    ASSERT_EQ(control<Scene::HUDText>("editobj_variable")->value, "WG2E");
    editor->onCommand(602);
    const sample::LinePlan plan = sample::samplePlan();
    aim(plan.rowPoint(sample::RowA, 275.0f));
    click();
    ASSERT_TRUE(tool->selected());
    ASSERT_FALSE(tool->selectedTrackObject()) << "a piece of track";
    EXPECT_EQ(rows("editobj_variables"), std::vector<std::string>());
    EXPECT_EQ(control<Scene::HUDText>("editobj_variable")->value, "");
    // Nor the post's offsets: a piece has none.
    for (const char* field : {"editobj_px", "editobj_py", "editobj_pz", "editobj_rx", "editobj_ry", "editobj_rz"})
        EXPECT_EQ(control<Scene::HUDText>(field)->value, "") << field;
    type("editobj_variable", "WG1E");
    frames();
    EXPECT_FALSE(editor->hasUnsavedEdits());
    EXPECT_EQ(wg2e->signal->name, "WG2E");
}

// Objects > Add object, "Signal post": the `signal <>` row shows the name
// typed into the field below it.
TEST_F(PanelLinkClicks, AddObjectsVariableRowShowsTheNameTyped) {
    editor->onCommand(301);
    choose("addobj_packlist", "sample");
    choose("addobj_objlist", "Signal post");
    choose("addobj_variables", "signal <>");
    type("addobj_variable", "WGAW");
    EXPECT_EQ(rows("addobj_variables"), std::vector<std::string>{"signal <WGAW>"});
    type("addobj_variable", "");
    EXPECT_EQ(rows("addobj_variables"), std::vector<std::string>{"signal <>"});
}

// The block joint on X1's diagonal counts the boundary WGB | WGA. On the
// panel that boundary lies in the middle of the diagonal, where the strokes
// of X1A and X1B end: the track positions there (the wheel steps through
// them) are the boundary seen from WGA and from WGB. Where a stroke leaves
// its track every position lies inside one block. A click in the middle
// with the joint selected binds it to the boundary.
TEST_F(PanelLinkClicks, ACrossoverDiagonalsBoundaryLiesInTheMiddleOfTheDiagonal) {
    TrafficControl::Junction* x1a = display->control->findJunction("X1A");
    TrafficControl::Junction* x1b = display->control->findJunction("X1B");
    ASSERT_TRUE(x1a && x1b);
    ASSERT_EQ(x1a->junctionPoint, x1b->junctionPoint) << "the strokes meet in the middle";
    // Every track position under the point, as the wheel steps through them.
    auto under = [&](ScreenPoint p) {
        std::vector<TrafficControl::TrackCursor> found;
        display->candidateIndex = 0;
        for (int k = 0; k < 9; ++k) {
            display->candidateIndex = uint8_t(k);
            const TrafficControl::TrackCursor c = display->placeCursorAt(p);
            if (!c.isValid() || display->candidateIndex != k) break;
            found.push_back(c);
        }
        display->candidateIndex = 0;
        return found;
    };
    Scene::TerrainTrackObject* counter = nullptr;
    for (Scene::TerrainTile* tile : world().tiles)
        for (Scene::TerrainObject* object : tile->objects) {
            auto* o = dynamic_cast<Scene::TerrainTrackObject*>(object);
            if (o && o->kind == Kinds::BlockJoint && o->controlCursor.isValid() && o->controlCursor.point == 2 &&
                o->controlCursor.element->junction == x1b)
                counter = o;
        }
    ASSERT_TRUE(counter);
    select(counter);
    const ScreenPoint middle = bringIntoView([&] { return display->toScreen(x1a->junctionPoint); });
    std::set<std::string> seen;
    for (const TrafficControl::TrackCursor& c : under(middle)) {
        EXPECT_NE(c.block, c.nextBlock) << "a boundary";
        if (c.block && c.nextBlock) seen.insert(std::string(c.block->name.c_str()) + " | " + c.nextBlock->name.c_str());
    }
    EXPECT_EQ(seen, (std::set<std::string>{"WGA | WGB", "WGB | WGA"}));
    for (TrafficControl::Junction* j : {x1a, x1b}) {
        const ScreenPoint leaves = bringIntoView([&] { return display->toScreen(j->branchPoint); });
        for (const TrafficControl::TrackCursor& c : under(leaves))
            EXPECT_EQ(c.block, c.nextBlock) << j->name.c_str() << ": inside a block where the stroke leaves its track";
    }
    counter->setCursor(TrafficControl::TrackCursor(), nullptr);
    const ScreenPoint at = bringIntoView([&] { return display->toScreen(x1a->junctionPoint); });
    panelClick(at, 1);
    TrafficControl::Boundary boundary;
    ASSERT_TRUE(TrafficControl::boundaryAt(counter->controlCursor, &boundary));
    EXPECT_EQ(TrafficControl::boundaryName(boundary), "WGA | WGB");
}

// The block joint at WG1 | WGA, which the sample binds at the start of WGA.
// Unbound and bound back by the README's words (a click on the boundary with
// WGA green, the block a train running the way of its piece enters) it is
// stored at the other side of the same point: the end of WG1, turned round.
// It counts as before: a wheel run over it forward and back moves its axle
// between the same blocks, and the signal ahead of it either way is the same.
// Saved and read back so.
TEST_F(PanelLinkClicks, ABlockJointBoundBackAtTheOtherSideOfItsPointCountsAsBefore) {
    Scene::TerrainTrackObject* wga = joint("WGA");
    ASSERT_TRUE(wga);
    const TrafficControl::TrackCursor sample = wga->controlCursor;
    TrafficControl::Block* wg1Block = display->control->findBlock("WG1");
    TrafficControl::Block* wgaBlock = display->control->findBlock("WGA");
    ASSERT_TRUE(wg1Block && wgaBlock);
    // A wheel from 3 m before the joint over it and back, with its axle in
    // WG1 at first; the axles of both blocks after each run, and the signals
    // ahead of the joint both ways.
    auto counting = [&] {
        const uint16_t kept[2] = {wg1Block->axleCount, wgaBlock->axleCount};
        wg1Block->axleCount = 1;
        wgaBlock->axleCount = 0;
        TrackPosition from = TrackPosition::fromDistance(wga->trackPosition.track, wga->trackPosition.distance, 1);
        from.advance(-3.0f);
        TrainWheel wheel(&world(), from.track, from.t, from.direction);
        auto axles = [&] {
            return "WG1 " + std::to_string(wg1Block->axleCount) + ", WGA " + std::to_string(wgaBlock->axleCount);
        };
        wheel.update(6.0f, 1.0f);
        std::string text = "over it: " + axles();
        wheel.update(6.0f, -1.0f);
        text += "; back: " + axles();
        for (const auto& entry : world().tracks) entry.second->removeVehicle(wheel.handle());
        for (int8_t way : {1, -1}) {
            const TrafficControl::Signal* ahead = wga->controlCursor.nextSignal(way);
            text += "; ahead " + std::to_string(way) + ": " + (ahead ? ahead->name.c_str() : "none");
        }
        wg1Block->axleCount = kept[0];
        wgaBlock->axleCount = kept[1];
        return text;
    };
    const std::string before = counting();
    ASSERT_EQ(before.rfind("over it: WG1 0, WGA 1; back: WG1 1, WGA 0", 0), 0u) << before;

    select(wga);
    press("editobj_unbind");
    frames();
    ASSERT_FALSE(wga->controlCursor.isValid());
    fixtures::clickPanelAt(*this, sample.position(), ScreenPoint{300, int16_t(engine->settings.height - 90)}, 1, "WGA");
    frames();
    TrafficControl::Boundary was, now;
    ASSERT_TRUE(TrafficControl::boundaryAt(sample, &was));
    ASSERT_TRUE(TrafficControl::boundaryAt(wga->controlCursor, &now));
    EXPECT_FALSE(was < now || now < was) << "the same boundary";
    EXPECT_EQ(wga->controlCursor.element->block, wg1Block) << "stored at the other side of the point";
    EXPECT_NE(wga->controlCursor.orientation, 1) << "turned round";
    EXPECT_EQ(counting(), before);

    const std::string link = controlLinks(world())[wga->id];
    save();
    EXPECT_EQ(savedLinks()[wga->id], link);
}
