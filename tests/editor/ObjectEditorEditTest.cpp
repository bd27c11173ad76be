// The object editing tool: selecting with the mouse, deleting, the offset
// and cant fields, the coupling with the signalman's panel and the property
// panels (sub-meshes, variables, triggers and their targets, bed type, link).
#include <functional>

#include "ObjectToolScene.h"
#include "editor/EditorPanel.h"
#include "editor/ObjectEditorEdit.h"
#include "editor/EditorInputControl.h"
#include "platform/window/MessageBox.h"
#include "scene/TerrainSplineObject.h"
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/Control.h"
#include "traffic/SchematicDisplay.h"

using namespace editortest;

namespace {

const FileKey signalMesh = hashPackFile("alpha", "/Meshes/signal.msh");
const FileKey plainMesh = hashPackFile("alpha", "/Meshes/plain.msh");
// The same hash goes into the catalogue entry and into the lookups on the object, so its value is
// free to choose.
const uint32_t hashSignal = 0x201;

// A panel over a real schematic display of an empty system.
class DisplayPanel : public EditorPanel {
public:
    // Declared before schematic, whose constructor takes its address. Members are built in this
    // order and destroyed in reverse, so the display never outlives its system.
    Control system;
    TrafficControl::Display schematic;
    std::vector<int> tools;  // every setTool
    explicit DisplayPanel(Render::RenderEngine* engine)
        : schematic(&system, engine, Vector2D(0, 300), Vector2D(800, 600), nullptr) {}
    TrafficControl::Display* display() override { return &schematic; }
    // Forwards to the real display, so that a test can read the tool chosen for the selection from
    // schematic.tool.
    void setTool(int t) override {
        tools.push_back(t);
        schematic.setTool(t);
    }
    bool consoleActive() const override { return false; }
    // The panel does nothing per frame and takes no input of its own. The tests act on schematic
    // directly and then call the tool's update.
    void update(float) override {}
    void render(int) override {}
    bool onChar(char) override { return false; }
    bool onMouseDown(const ScreenPoint&, uint16_t, bool, bool, uint8_t) override { return false; }
    bool onMouseMove(const ScreenPoint&, const ScreenPoint&, uint16_t, bool, bool, uint8_t) override {
        return false;
    }
    bool onMouseUp(const ScreenPoint&, const ScreenPoint&, uint16_t, bool, bool, uint8_t) override { return false; }
};

// Opens the editor with the editing tool active, one catalogued mesh (signalMesh) and one that no
// catalogue offers (plainMesh). The tests put objects on the known mouse ray, click through the
// tool and compare the object with the controls of the "editobj" frame.
class ObjectEditorEditTest : public ObjectToolScene {
protected:
    ObjectEditorEdit* tool = nullptr;
    Render::Mesh* pickable = nullptr;

    void SetUp() override {
        ObjectToolScene::SetUp();
        Bytes vars;
        vars.text("signal").u32(hashSignal).u8(VARIABLE_STRING).text("S1");
        // The catalogue has to be on disk before the tool is made, since it is read at that
        // moment. The last argument but one of record and the 1 after it belong together: one
        // variable entry, count 1.
        catalogue(0, record(signalMesh, 0x02, 17, "Signal", {}, vars, 1), 1);
        pickable = mesh(signalMesh, true);
        // The two sub-meshes land in different lists. "lamp" has a single variant and default 255,
        // which means off, and goes to the list of switches; "head" has two variants and goes to
        // the list with a choice of parts.
        addSubMesh(pickable, "lamp", 1, 255, {{4, "on"}});
        addSubMesh(pickable, "head", 2, 0, {{0, "red"}, {1, "green"}});
        mesh(plainMesh, true);
        openEditor();
        tile();
        start();
    }
    void start() {
        // Command 302 makes the object editing tool the active one. When the cast fails, the fatal
        // assertion during SetUp keeps the test body from running.
        editor->onCommand(302);
        tool = dynamic_cast<ObjectEditorEdit*>(editor->activeTool());
        ASSERT_NE(tool, nullptr);
    }
    // Goes straight to the tool, not through the editor. Button 1 is the left one; the selection
    // test passes 4 for the right one.
    void leftClick() { tool->onMouseDown(ScreenPoint{400, 300}, 1, false, false, 0); }
    // A track object standing where the mouse ray meets it, on a piece along
    // z through the ray's point 5 m up.
    Scene::TerrainTrackObject* trackObjectOnRay(FileKey key = signalMesh) {
        // The piece starts at z = -5, so a distance of 10 along it gives z = 5. That is the point
        // (64, 5, 5), the same as onRay(5).
        Scene::Track* p = piece(Vector3D(64, 5, -5), Vector3D(64, 5, 15));
        return onTrack(engine->meshCache[key], p, 10);
    }
    // Lifts an object out of the mouse ray.
    static void moveAway(Scene::TerrainTrackObject* object) {
        // The offset puts the 2 m square about 100 m above the ray, while the object stays alive
        // and on its track. A later click can then meet something else or nothing.
        const Vector3D up(0, 100, 0), none;
        object->setOffset(&up, &none);
    }
    std::vector<std::string> triggerRows() { return rows("editobj_triggers"); }
};

}  // namespace

TEST_F(ObjectEditorEditTest, LeftClickSelectsMarksAndFillsTheFrame) {
    EXPECT_TRUE(control<Scene::HUDFrame>("editobj")->visible);
    Scene::TerrainTrackObject* object = trackObjectOnRay();
    // Half a metre sideways is visible in the px field, yet the square reaches 1 m to either side,
    // so the ray at x = 64 still hits it.
    const Vector3D aside(0.5f, 0, 0), none;
    object->setOffset(&aside, &none);
    object->addTrigger(false);
    object->addTrigger(true);

    tool->onMouseDown(ScreenPoint{400, 300}, 4, false, false, 0);
    EXPECT_FALSE(tool->selection.isAlive()) << "right button";
    leftClick();
    ASSERT_EQ(tool->selected(), object);
    EXPECT_EQ(object->selected, 1);
    EXPECT_EQ(rows("editobj_submeshmult"), (std::vector<std::string>{"lamp"}));
    EXPECT_EQ(rows("editobj_submesh"), (std::vector<std::string>{"head"}));
    EXPECT_EQ(rows("editobj_variables"), (std::vector<std::string>{"signal <S1>"}));
    EXPECT_EQ(object->variable(hashSignal).toString(), "S1") << "completed from the catalogue";
    // The number is the position in the object's trigger list plus one, counted across both kinds;
    // the argument of addTrigger decides the word.
    EXPECT_EQ(triggerRows(), (std::vector<std::string>{"Trigger 1", "AntiTrigger 2"}));
    EXPECT_EQ(control<Scene::HUDText>("editobj_px")->value, "0.500000");
    // A track object has no cant of its own, so the field stays empty. The label of the bed type
    // is empty too, because the object owns no track.
    EXPECT_EQ(control<Scene::HUDText>("editobj_cant1")->value, "");
    EXPECT_EQ(control<Scene::HUDLabel>("editobj_sound")->text, "");

    // Nothing under the mouse: the mark goes and nothing is selected.
    moveAway(object);
    leftClick();
    EXPECT_FALSE(tool->selection.isAlive());
    EXPECT_EQ(object->selected, 0);

    tool->onControl(EditorCancel, true);
    EXPECT_TRUE(tool->done);
}

TEST_F(ObjectEditorEditTest, OffsetFieldsApplyEveryCharacter) {
    Scene::TerrainTrackObject* object = trackObjectOnRay();
    leftClick();
    ASSERT_EQ(tool->selected(), object);
    // The texts are the stages of typing 1.5. The unfinished ones have to give a usable number as
    // well: an empty field counts as 0 and "1." as 1.
    const struct {
        const char* text;
        float y;
    } steps[] = {{"", 0}, {"1", 1}, {"1.", 1}, {"1.5", 1.5f}};
    for (const auto& s : steps) {
        type("editobj_py", s.text);
        EXPECT_FLOAT_EQ(object->offsetPosition.y, s.y) << s.text;
    }
    // One toggle is expected to end at 0, so a new object starts out following the cant.
    tool->onControl(EditorToggleCant, true);
    EXPECT_EQ(object->followCant, 0);
}

TEST_F(ObjectEditorEditTest, DeleteRemovesTheSelectionAndEndsPicking) {
    Scene::TerrainTrackObject* object = trackObjectOnRay();
    object->addTrigger(false);
    leftClick();
    // A trigger row has to be chosen first, as the targets picked afterwards belong to that
    // trigger.
    click("editobj_triggers", 0);
    press("editobj_selecttrig");
    EXPECT_TRUE(tool->targetMode);
    const char* const lists[] = {"editobj_submesh", "editobj_variables", "editobj_triggers"};
    const char* const offsets[] = {"editobj_px", "editobj_py", "editobj_pz", "editobj_rx", "editobj_ry", "editobj_rz"};
    std::vector<std::vector<std::string>> shown;
    // The texts are copied before the deletion, to be compared with what the frame shows
    // afterwards.
    for (const char* name : lists) shown.push_back(rows(name));
    std::vector<std::string> offsetTexts;
    for (const char* name : offsets) offsetTexts.push_back(control<Scene::HUDText>(name)->value.c_str());
    // No answer is queued for a question here, because the catalogue offers signalMesh. Deleting
    // an object that no catalogue offers asks first, as the cursor test shows.
    tool->onControl(EditorDelete, true);
    EXPECT_FALSE(tool->selection.isAlive());
    EXPECT_FALSE(tool->targetMode);
    EXPECT_FALSE(control<Scene::HUDButton>("editobj_selecttrig")->active);
    // The frame keeps showing the deleted object's values.
    for (size_t i = 0; i < std::size(lists); i++) EXPECT_EQ(rows(lists[i]), shown[i]) << lists[i];
    for (size_t i = 0; i < std::size(offsets); i++)
        EXPECT_EQ(control<Scene::HUDText>(offsets[i])->value.c_str(), offsetTexts[i]) << offsets[i];
    // Its handlers find no selection and do nothing; a press selects again.
    type("editobj_py", "3");
    press("editobj_addtrig");
    // Made after the typing and the button press, at the same spot as the deleted object. If
    // either action had been kept for the next selection, its offset or its trigger count would
    // change.
    Scene::TerrainTrackObject* next = trackObjectOnRay();
    const size_t triggers = next->triggers.size();
    leftClick();
    EXPECT_EQ(tool->selected(), next);
    EXPECT_FLOAT_EQ(next->offsetPosition.y, 0.0f);
    EXPECT_EQ(next->triggers.size(), triggers);
}

TEST_F(ObjectEditorEditTest, PanelsChangeTheSelectedObject) {
    Scene::TerrainTrackObject* object = trackObjectOnRay();
    leftClick();

    click("editobj_submesh", 0);  // "head"
    // The row "disabled" stands before the variants, so a row is the variant index plus one.
    // Default variant 0 therefore selects row 1, and choosing row 0 stores 255.
    EXPECT_EQ(rows("editobj_submeshpart"), (std::vector<std::string>{"disabled", "red", "green"}));
    EXPECT_EQ(control<Scene::HUDList>("editobj_submeshpart")->selectedIndex(), 1);
    click("editobj_submeshpart", 0);
    EXPECT_EQ(object->subMeshSelection(2).variant, 255);
    click("editobj_submeshmult", 0);
    // The stored value is the index of the variant, not its id: the lamp's "on" has id 4 but index
    // 0. A second click switches it back to 255.
    EXPECT_EQ(object->subMeshSelection(1).variant, 0);
    click("editobj_submeshmult", 0);
    EXPECT_EQ(object->subMeshSelection(1).variant, 255);

    click("editobj_variables", 0);
    EXPECT_EQ(control<Scene::HUDText>("editobj_variable")->value, "S1");
    type("editobj_variable", "S2");
    EXPECT_EQ(object->variable(hashSignal).toString(), "S2");
    EXPECT_EQ(rows("editobj_variables")[0], "signal <S2>") << "the row shows the value typed";

    press("editobj_addtrig");
    press("editobj_addantitrig");
    press("editobj_addtrig");
    EXPECT_EQ(triggerRows(), (std::vector<std::string>{"Trigger 1", "AntiTrigger 2", "Trigger 3"}));
    // Row 1 is the anti-trigger, so time and target go to getTrigger(1) and leave the triggers
    // beside it alone.
    click("editobj_triggers", 1);
    type("editobj_trigtimeout", "2.5");
    type("editobj_trigtarget", "B7");
    EXPECT_FLOAT_EQ(object->getTrigger(1).timeout, 2.5f);
    EXPECT_EQ(object->getTrigger(1).target, "B7");
    click("editobj_triggers", 0);
    press("editobj_removetrig");
    // Removing the first trigger moves the others up and numbers them again: the former 2 and 3
    // become 1 and 2.
    EXPECT_EQ(triggerRows(), (std::vector<std::string>{"AntiTrigger 1", "Trigger 2"}));
    click("editobj_triggers", 0);
    // The time moved along with its trigger, now in row 0. The field shows it with two decimals
    // although "2.5" was typed.
    EXPECT_EQ(control<Scene::HUDText>("editobj_trigtimeout")->value, "2.50");

    // Read before the press, since the button negates the value in place; onTrack starts with 1,
    // so -1 is expected.
    const int8_t direction = object->trackPosition.direction;
    press("editobj_inverttrig");
    EXPECT_EQ(object->trackPosition.direction, -direction);
}

// Every change the tool makes to an object is an edit the editor asks about;
// selecting, looking at the panels and choosing what is chosen already are none.
TEST_F(ObjectEditorEditTest, EveryChangeOfAnObjectIsAnEditAndLookingIsNone) {
    // The id is kept instead of the pointer, because the last step deletes the object and the
    // closing check looks it up in the world.
    const uint32_t id = trackObjectOnRay()->id;
    // Set in the step that starts link picking and used again in the last one, hence declared
    // outside the table and captured by reference.
    Scene::TerrainSingleObject* other = nullptr;
    // Saves the map (the edits so far are kept), then takes the step.
    auto edits = [&](const std::function<void()>& step) {
        testing::internal::CaptureStdout();
        editor->onCommand(103);
        testing::internal::GetCapturedStdout();
        // Starting from a saved state makes the result belong to this step alone; an edit left
        // over from the step before would hide a missing or wrong mark.
        EXPECT_FALSE(editor->hasUnsavedEdits());
        step();
        return editor->hasUnsavedEdits();
    };
    // The steps run in this order on one object and build on each other. Typing a trigger's time
    // needs the row shown before it, and typing the same value again needs the first typing. The
    // offset goes back to 0 so that later clicks find the object on the ray, and target picking is
    // switched off before the link is picked.
    const struct {
        const char* what;
        std::function<void()> step;
        bool edit;
    } steps[] = {
        {"select (the catalogue completes its variables)", [&] { leftClick(); }, false},
        {"offset typed", [&] { type("editobj_py", "1"); }, true},
        {"the same offset again", [&] { type("editobj_py", "1"); }, false},
        {"offset typed back (under the mouse again)", [&] { type("editobj_py", "0"); }, true},
        {"cant followed or not", [&] { tool->onControl(EditorToggleCant, true); }, true},
        {"sub-mesh shown", [&] { click("editobj_submesh", 0); }, false},
        {"sub-mesh variant", [&] { click("editobj_submeshpart", 0); }, true},
        {"the same variant", [&] { click("editobj_submeshpart", 0); }, false},
        {"lamp on or off", [&] { click("editobj_submeshmult", 0); }, true},
        {"variable shown", [&] { click("editobj_variables", 0); }, false},
        {"variable typed", [&] { type("editobj_variable", "S2"); }, true},
        {"trigger added", [&] { press("editobj_addtrig"); }, true},
        {"anti-trigger added", [&] { press("editobj_addantitrig"); }, true},
        {"trigger shown", [&] { click("editobj_triggers", 0); }, false},
        {"trigger time typed", [&] { type("editobj_trigtimeout", "2.5"); }, true},
        {"trigger target typed", [&] { type("editobj_trigtarget", "B7"); }, true},
        {"target picking on", [&] { press("editobj_selecttrig"); }, false},
        {"target picked", [&] { leftClick(); }, true},
        {"target picking off", [&] { press("editobj_selecttrig"); }, false},
        {"trigger removed", [&] { press("editobj_removetrig"); }, true},
        {"direction inverted", [&] { press("editobj_inverttrig"); }, true},
        {"link picking on",
         [&] {
             // onRay(3) is (64, 7, 3), nearer to the start of the ray than the edited object at z
             // = 5, so the click that picks the link meets this one.
             other = single(engine->meshCache[plainMesh], onRay(3));
             press("editobj_link");
         },
         false},
        {"link picked", [&] { leftClick(); }, true},
        {"bed type without own track", [&] { press("editobj_soundtoggle"); }, false},
        {"deleted",
         [&] {
             // While it stands in front, a click would select this object. Once it is gone the ray
             // reaches the edited object again, and that is the one deleted.
             other->destroy();
             leftClick();
             tool->onControl(EditorDelete, true);
         },
         true},
    };
    // The name of the step is printed on a failure. A step that goes wrong may make later ones
    // fail too, so the first message is the one to read.
    for (const auto& s : steps) EXPECT_EQ(edits(s.step), s.edit) << s.what;
    EXPECT_FALSE(tool->selection.isAlive());
    EXPECT_FALSE(world()->findObject(id).isAlive());
}

TEST_F(ObjectEditorEditTest, TargetAndLinkPickingToggleAndUnlink) {
    Scene::TerrainTrackObject* object = trackObjectOnRay();
    leftClick();
    press("editobj_addtrig");
    click("editobj_triggers", 0);
    press("editobj_selecttrig");
    // Target mode lasts over several clicks until its button is pressed again, whereas link mode
    // ends with one pick.
    ASSERT_TRUE(tool->targetMode);
    leftClick();  // the same object, as the one under the mouse
    EXPECT_EQ(object->getTrigger(0).objects.size(), 1u);
    // The highlighted objects follow the targets of the trigger shown: one after the first click,
    // none after the second, which takes the same target out again.
    EXPECT_EQ(tool->highlighted.size(), 1u);
    leftClick();
    EXPECT_TRUE(object->getTrigger(0).objects.empty());
    EXPECT_TRUE(tool->highlighted.empty());
    press("editobj_selecttrig");
    EXPECT_FALSE(tool->targetMode);

    Scene::TerrainSingleObject* other = single(engine->meshCache[plainMesh], onRay(3));  // nearer
    press("editobj_link");
    EXPECT_TRUE(control<Scene::HUDButton>("editobj_link")->active);
    leftClick();
    EXPECT_EQ(object->linkedObject.get(), other);
    EXPECT_FALSE(tool->linkMode);
    EXPECT_FALSE(control<Scene::HUDButton>("editobj_link")->active);

    other->destroy();
    // With the other object destroyed and this one lifted away, the ray meets nothing. The object
    // stays selected, so the click in link mode acts on its link.
    moveAway(object);
    press("editobj_link");
    leftClick();  // nothing under the mouse: the link goes
    EXPECT_FALSE(object->linkedObject.isAlive());
    // The id has to be cleared as well as the handle; the linked object was destroyed before the
    // click, so this check is the one that shows the link was removed.
    EXPECT_EQ(object->linkedId, 0u);
}

TEST_F(ObjectEditorEditTest, BedTypeButtonCyclesTheOwnTracks) {
    Scene::TerrainSingleObject* object = single(engine->meshCache[plainMesh], onRay(5));
    const Scene::ObjectHandle owner = object->handle();
    TrackFrame a, b;
    // The track is 10 m long and belongs to the object. It is separate from the pieces the fixture
    // keeps, and it is what makes the bed type button take effect.
    b.position = Vector3D(0, 0, 10);
    auto* own = new Scene::Track(&owner, Scene::Track::StraightChord, &a, &b, world()->newTrackId());
    // Type 2 is shown as "Steel". One press leads to 0, "Ballast", so the test covers the wrap at
    // the end of the cycle.
    own->bedType = 2;
    object->addTrack(own);
    leftClick();
    ASSERT_EQ(tool->selected(), object);
    EXPECT_EQ(control<Scene::HUDLabel>("editobj_sound")->text, "Steel");
    // Showing the bed type on selection must not count as a change; the press below must.
    EXPECT_FALSE(editor->hasUnsavedEdits());
    press("editobj_soundtoggle");
    EXPECT_EQ(control<Scene::HUDLabel>("editobj_sound")->text, "Ballast");
    EXPECT_EQ(own->bedType, 0);
    EXPECT_TRUE(editor->hasUnsavedEdits());
}

TEST_F(ObjectEditorEditTest, EachSelectionLoadsItsOwnCursorIntoThePanel) {
    auto* panel = new DisplayPanel(engine.get());
    // The editor gets a plain pointer. It has to be set back to null before the panel is deleted,
    // since the editor lives on until TearDown.
    editor->panel = panel;
    // A block of three elements in the panel's system.
    auto* block = new TrafficControl::Block(&panel->system, "B1");
    panel->system.blocks["B1"] = block;
    for (uint32_t i = 0; i < 3; ++i) {
        block->elements.push_back(new TrafficControl::BlockElement(block));
        // The index repeats the element's place in the block, which is not filled in by push_back.
        block->elements.back()->index = i;
    }
    // A left click on the panel with the cursor under the mouse.
    auto pick = [&](uint8_t point) {
        // The panel ignores mouse moves, so the cursor under the mouse is placed by hand. The
        // click at (400, 400) then makes it the picked one.
        panel->schematic.hoverCursor.place(block->elements[1], point);
        panel->schematic.onMouseDown(ScreenPoint{400, 400}, 1, false, false);
    };
    Scene::TerrainTrackObject* first = trackObjectOnRay(plainMesh);
    // Each object gets its own element, here 0 and for the second object 2, while the pick uses 1.
    // A cursor carried over to the wrong object is thus recognised by its element.
    first->controlCursor.place(block->elements[0], 1);
    leftClick();
    // The coupling between object and panel happens in update, so one call has to follow a
    // selection, a pick or a deletion before the result can be checked.
    tool->update(0.02f);
    EXPECT_EQ(panel->schematic.tool, TrafficControl::Display::ToolTrackCursor);
    EXPECT_EQ(panel->schematic.cursor.point, 1) << "loaded from the object";
    tool->update(0.02f);
    EXPECT_FALSE(editor->hasUnsavedEdits()) << "showing the cursor is no edit";
    panel->schematic.cursor.point = 2;  // shown differently, not picked
    tool->update(0.02f);
    EXPECT_EQ(first->controlCursor.point, 1) << "only a pick binds";
    EXPECT_EQ(panel->schematic.cursor.point, 1) << "the panel shows the object's cursor again";
    pick(0);  // the user picks in the panel
    tool->update(0.02f);
    EXPECT_EQ(first->controlCursor.element, block->elements[1]) << "written into the object";
    EXPECT_EQ(first->controlCursor.point, 0);
    EXPECT_TRUE(editor->hasUnsavedEdits());

    // Both objects stand at the same point, so the first one has to leave the ray before the
    // second can be clicked.
    moveAway(first);
    Scene::TerrainTrackObject* second = trackObjectOnRay(plainMesh);
    second->controlCursor.place(block->elements[2], 0);
    leftClick();
    ASSERT_EQ(tool->selected(), second);
    tool->update(0.02f);
    // The pick made for the first object must not be taken for a pick on the new selection, which
    // would overwrite element 2 with element 1.
    EXPECT_EQ(second->controlCursor.element, block->elements[2]) << "not the first object's cursor";
    EXPECT_EQ(panel->schematic.cursor.element, block->elements[2]);

    // No catalogue here offers the object: "Delete" to the question.
    Platform::setMessageBoxMode(Platform::MessageBoxMode::Record);
    // The answer has to be queued before the delete command, which asks its question at once.
    Platform::queueAnswer(0);
    tool->onControl(EditorDelete, true);
    tool->update(0.02f);
    // With nothing selected the next update takes the cursor tool away from the panel.
    EXPECT_EQ(panel->schematic.tool, TrafficControl::Display::ToolNone);
    editor->panel = nullptr;
    delete panel;
}

TEST_F(ObjectEditorEditTest, MissingMandatoryControlIsNamedBeforeTheProgramEnds) {
    Scene::HUDControl* sound = control<Scene::HUDLabel>("editobj_sound");
    // The label stays in the frame, but a lookup by its old name finds nothing. The tool notices
    // this when a selection fills the frame.
    sound->name = "renamed";
    trackObjectOnRay();
    testing::internal::CaptureStdout();
    EXPECT_THROW(
        {
            try {
                // The end of the program arrives here as a thrown int. It is caught to check the
                // code 2 and thrown again, because EXPECT_THROW has to see it leave the block.
                leftClick();
            } catch (int code) {
                EXPECT_EQ(code, 2);
                throw;
            }
        },
        int);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("lacks the control \"editobj_sound\""), std::string::npos);
}

TEST_F(ObjectEditorEditTest, PanelToolFollowsTheKindOfSelection) {
    auto* panel = new DisplayPanel(engine.get());
    editor->panel = panel;
    Render::Mesh* turnoutMesh = mesh(hashPackFile("alpha", "/Meshes/turnout.msh"), true);
    addSubMesh(turnoutMesh, "blade", 1, 0, {{0, "left"}, {1, "right"}});
    // back() is the "blade" just added. The flags have to be set before the object is made, which
    // then reports hasStateSubMesh as 1.
    turnoutMesh->subMeshes.back()->flags = 3;

    Scene::TerrainTrackObject* signal = trackObjectOnRay();
    // The object is made from the mesh directly and not through the catalogue, so the kind 17 of
    // its record has to be set by hand. This kind brings up the signal tool.
    signal->setKind(17);
    leftClick();
    tool->update(0.02f);
    EXPECT_EQ(panel->schematic.tool, TrafficControl::Display::ToolSignal);
    EXPECT_EQ(panel->schematic.selectedSignal, nullptr);
    moveAway(signal);

    Scene::TerrainSingleObject* turnout = single(turnoutMesh, onRay(5));
    ASSERT_EQ(turnout->hasStateSubMesh, 1);
    leftClick();
    ASSERT_EQ(tool->selected(), turnout);
    tool->update(0.02f);
    EXPECT_EQ(panel->schematic.tool, TrafficControl::Display::ToolJunction);
    // Changing the preview must neither bind a junction nor change the object's linkMode, and it
    // is no edit.
    panel->schematic.previewPosition = 1;  // a right click on the panel: the preview only
    tool->update(0.02f);
    EXPECT_EQ(turnout->linkMode, 0);
    EXPECT_EQ(turnout->junction, nullptr);
    EXPECT_FALSE(editor->hasUnsavedEdits());
    // The next object is placed at the same point, so the turnout has to go before the click.
    turnout->destroy();

    single(engine->meshCache[plainMesh], onRay(5));  // no turnout flag
    leftClick();
    tool->update(0.02f);
    EXPECT_EQ(panel->schematic.tool, TrafficControl::Display::ToolNone);
    editor->panel = nullptr;
    delete panel;
}

TEST_F(ObjectEditorEditTest, CantFieldsShowAndSetTheRollOfSplineObjects) {
    // This mesh is not pickable, so the test selects the object by setting the tool's handle
    // instead of clicking.
    Render::Mesh* rail = mesh(hashPackFile("alpha", "/Meshes/rail.msh"));
    rail->length = 5.0f;
    TrackFrame a, b;
    // The roll about z is 0.1 at the start and 0.2 at the end, so that the two cant fields cannot
    // be mixed up unnoticed.
    a.angles.z = 0.1f;
    b.position = Vector3D(0, 0, 20);
    b.angles.z = 0.2f;
    Scene::ObjectHandle spline = tile()->createSplineObject(world()->newObjectId(), rail, Scene::Track::Curve, &a, &b);
    ASSERT_TRUE(spline.isAlive());
    tool->selection = spline;
    // Setting the handle skips what a click does, so the frame has to be filled by hand, here and
    // after the change of selection below.
    tool->fillFrame();
    EXPECT_EQ(control<Scene::HUDText>("editobj_cant1")->value, "0.100");
    EXPECT_EQ(control<Scene::HUDText>("editobj_cant2")->value, "0.200");
    type("editobj_cant1", "0.3");
    float start = 0, end = 0;
    dynamic_cast<Scene::TerrainSplineObject*>(spline.get())->getCant(&start, &end);
    EXPECT_FLOAT_EQ(start, 0.3f);
    // Typing the start value has to write the end value back unchanged.
    EXPECT_FLOAT_EQ(end, 0.2f);

    tool->selection = single(engine->meshCache[plainMesh], onRay(5))->handle();
    tool->fillFrame();
    // The texts of the spline object must be cleared when an object without cant is shown.
    EXPECT_EQ(control<Scene::HUDText>("editobj_cant1")->value, "");
    EXPECT_EQ(control<Scene::HUDText>("editobj_cant2")->value, "");
}
