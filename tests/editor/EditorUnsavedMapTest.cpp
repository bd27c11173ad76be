// What the editor writes and where, and when it asks before dropping the map:
// Map > New, Map > Load, Map > Quit and the window's close box on a map that
// is unedited, edited by a tool, or has only run for a while; the answer to
// the Save / Discard / Cancel question, or no message box at all; the bytes
// of the map files afterwards and the file the next Map > Save writes.
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "ToolFixture.h"
#include "editor/TerrainEditor.h"
#include "hud/HUDFrame.h"
#include "hud/HUDList.h"
#include "hud/HUDText.h"
#include "platform/sys/TerminationSignal.h"
#include "platform/window/Messages.h"
#include "scene/TerrainObject.h"
#include "scene/TerrainTile.h"

using namespace editortest;

namespace {

enum MapState { Unedited, Edited, Ran };
enum Command { New, LoadB, Quit, CloseBox };
enum Answer { NoBox = -1, Save = Editor::SaveEdits, Discard = Editor::DiscardEdits, Cancel = Editor::KeepEditing };
enum FileAfter { Same, WithTheEdit };

class EditorUnsavedMapTest : public ToolFixture {
protected:
    static constexpr float FrameSeconds = 0.05f;

    void SetUp() override {
        ToolFixture::SetUp();
        // The dialogs of the menu layout and the real tools.
        dir.writeFile("Data/Global/Style/EditorMenu.xml", editorLayout());
        makeEditorTool = defaultTool;
        engine.addChild(&game);
        // Map A: one object whose "#frametime" the world's update rewrites
        // every frame, as objects with lamps or animations have. Map B: another.
        open("metro", "A.map");
        world()->clear();
        tile(0, 0);
        const Vector3D at(10, 0, 10), angles, scale(1, 1, 1);
        Scene::ObjectHandle lamp =
            tile(0, 0)->createSingleObject(world()->newObjectId(), mesh(0x77), &at, &angles, &scale);
        lamp.get()->variable("#frametime").setFloat(0.02f);
        editor->mapFile->header.name = "Line A";
        saveAs("metro", "A");
        editor->mapFile->header.name = "Line B";
        tile(1, 0);
        saveAs("metro", "B");
        close();
        originalA = contents("A.map");
        originalB = contents("B.map");
        ASSERT_FALSE(originalA.empty());
        ASSERT_FALSE(originalB.empty());
    }
    void TearDown() override {
        close();
        ToolFixture::TearDown();
    }

    // The editor as the main menu starts it, as the game's mode.
    void start(const char* map) {
        close();
        game.quitting = false;
        open("metro", map);
        game.mode = editor.get();
        Platform::clearShownMessages();
        Platform::clearMessages();
    }
    void close() {
        game.mode = nullptr;
        editor.reset();
    }

    std::string contents(const std::string& file) const { return dir.readFile("Data/metro/Maps/" + file); }
    // Save as: the pack chosen and the name typed in the dialog (opened by
    // Map > Save as unless it is open already), then Save.
    void saveAs(const char* pack, const char* name, bool open = true) {
        if (open) editor->onCommand(104);
        auto* packs = control<Scene::HUDList>("saver_pack");
        ASSERT_GE(rowOf(packs, pack), 0);
        packs->setSelected(rowOf(packs, pack), true);
        control<Scene::HUDText>("saver_name")->value = name;
        testing::internal::CaptureStdout();
        editor->onSaverSave(0);
        testing::internal::GetCapturedStdout();
    }
    // Map > Load with the map chosen in the dialog.
    void load(const char* map) {
        editor->onCommand(102);
        auto* packs = control<Scene::HUDList>("loader_pack");
        packs->setSelected(rowOf(packs, "metro"), true);
        editor->onLoaderPackSelected(0, rowOf(packs, "metro"));
        auto* files = control<Scene::HUDList>("loader_file");
        ASSERT_GE(rowOf(files, map), 0);
        files->setSelected(rowOf(files, map), true);
        editor->onLoaderLoad(0);
    }
    // A real edit: Terrain > Add tile, clicked 2 m from the west edge of tile (0, 0).
    void addTile() {
        editor->onCommand(203);
        auto* terrain = dynamic_cast<TerrainEditor*>(editor->tool.tool());
        ASSERT_NE(terrain, nullptr);
        testing::internal::CaptureStdout();
        terrain->clickAt(tile(0, 0), Vector3D(2, 0, 64));
        testing::internal::GetCapturedStdout();
        editor->onCommand(203);  // a fresh tool: the edit is done
    }
    // Gives the command as the user does (Load: the loader's button, the
    // dialog opened first unless it is open); true when it was carried out.
    bool give(Command command) {
        switch (command) {
        case New:
            editor->onCommand(101);
            return editor->mapFile->header.name == "New map";
        case LoadB:
            if (control<Scene::HUDFrame>("loader")->visible) editor->onLoaderLoad(0);
            else load("B.map");
            return editor->mapFile->header.name == "Line B";
        case Quit:
            editor->onCommand(106);
            return game.quitting;
        case CloseBox: {
            engine.handleMessage(nullptr, Platform::WM_CLOSE, 0, 0);
            Platform::Message quit;
            return Platform::peekMessage(quit) && quit.message == Platform::WM_QUIT;
        }
        }
        return false;
    }
    void runSeconds(float seconds) {
        for (float t = 0; t < seconds; t += FrameSeconds) game.update(FrameSeconds);
    }
    // The file that the next Map > Save writes: "A.map", "B.map", or "saver"
    // when it opens Save as and writes nothing.
    std::string nextQuickSave() {
        const std::string a = contents("A.map"), b = contents("B.map");
        editor->mapFile->header.description = "written by the next save";
        control<Scene::HUDFrame>("saver")->visible = false;
        testing::internal::CaptureStdout();
        editor->onCommand(103);
        testing::internal::GetCapturedStdout();
        std::string written;
        if (contents("A.map") != a) written += "A.map";
        if (contents("B.map") != b) written += "B.map";
        if (control<Scene::HUDFrame>("saver")->visible) written += "saver";
        return written;
    }

    std::string originalA, originalB;
};


TEST_F(EditorUnsavedMapTest, NewLoadQuitAndCloseAskOnlyAboutEditsAndSaveToTheRightFile) {
    const struct {
        const char* guards;
        MapState state;
        Command command;
        Answer answer;  // queued for a question; NoBox: none queued, as without a message box
        bool asked, carriedOut;
        FileAfter fileA;
        const char* nextSave;  // where Map > Save writes afterwards
    } rows[] = {
        {"New leaves no save target: Save after New never writes over A", Unedited, New, NoBox, false, true, Same,
         "saver"},
        {"running alone is no edit (\"#frametime\" drifts)", Ran, New, NoBox, false, true, Same, "saver"},
        {"Save writes A, then the new map has no target", Edited, New, Save, true, true, WithTheEdit, "saver"},
        {"Discard drops the edit, A untouched", Edited, New, Discard, true, true, Same, "saver"},
        {"Cancel keeps the map and its target", Edited, New, Cancel, true, false, Same, "A.map"},
        {"no message box: nothing done, nothing written", Edited, New, NoBox, true, false, Same, "A.map"},
        {"Load makes the loaded map the save target", Unedited, LoadB, NoBox, false, true, Same, "B.map"},
        {"loading after a run asks nothing", Ran, LoadB, NoBox, false, true, Same, "B.map"},
        {"Save writes A before B is loaded", Edited, LoadB, Save, true, true, WithTheEdit, "B.map"},
        {"Discard loads B over the edit", Edited, LoadB, Discard, true, true, Same, "B.map"},
        {"Cancel keeps A and its target", Edited, LoadB, Cancel, true, false, Same, "A.map"},
        {"quitting an unedited map asks nothing", Unedited, Quit, NoBox, false, true, Same, "A.map"},
        {"quitting after a run asks nothing", Ran, Quit, NoBox, false, true, Same, "A.map"},
        {"Save writes A, then quits", Edited, Quit, Save, true, true, WithTheEdit, "A.map"},
        {"Cancel keeps the editor running", Edited, Quit, Cancel, true, false, Same, "A.map"},
        {"the close box closes an unedited map at once", Unedited, CloseBox, NoBox, false, true, Same, "A.map"},
        {"the close box after a run asks nothing", Ran, CloseBox, NoBox, false, true, Same, "A.map"},
        {"the close box asks like Quit: Save", Edited, CloseBox, Save, true, true, WithTheEdit, "A.map"},
        {"the close box: Discard closes", Edited, CloseBox, Discard, true, true, Same, "A.map"},
        {"the close box: Cancel keeps the window open", Edited, CloseBox, Cancel, true, false, Same, "A.map"},
        {"the close box without a message box stays open", Edited, CloseBox, NoBox, true, false, Same, "A.map"},
    };
    const std::string edited = [&] {
        start("A.map");
        addTile();
        editor->onCommand(103);
        const std::string bytes = contents("A.map");
        close();
        dir.writeFile("Data/metro/Maps/A.map", originalA);
        return bytes;
    }();
    ASSERT_NE(edited, originalA);

    for (const auto& row : rows) {
        SCOPED_TRACE(row.guards);
        start("A.map");
        ASSERT_STREQ(editor->mapFile->header.name.c_str(), "Line A");
        if (row.state == Edited) addTile();
        if (row.state == Ran) {
            runSeconds(10);
            Scene::TerrainObject* lamp = tile(0, 0)->objects.front();
            EXPECT_FLOAT_EQ(lamp->findVariable("#frametime").toFloat(), FrameSeconds);  // it did drift
        }
        if (row.answer != NoBox) Platform::queueAnswer(row.answer);

        testing::internal::CaptureStdout();
        const bool done = give(row.command);
        const std::string printed = testing::internal::GetCapturedStdout();
        if (row.command == LoadB) {
            EXPECT_EQ(control<Scene::HUDFrame>("loader")->visible, !done);
        }

        EXPECT_EQ(done, row.carriedOut);
        EXPECT_EQ(Platform::shownMessages().size(), row.asked ? 1u : 0u);
        if (row.asked && !Platform::shownMessages().empty()) {
            EXPECT_NE(Platform::shownMessages()[0].text.find("Save them to metro::A.map before"), std::string::npos)
                << Platform::shownMessages()[0].text;
        }
        if (row.asked && row.answer == NoBox) {
            const char* names[] = {"Map > New map", "Map > Load", "Map > Quit", "Closing the window"};
            EXPECT_NE(printed.find(std::string(names[row.command]) + " was not carried out"), std::string::npos)
                << printed;
            EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
        }
        EXPECT_EQ(contents("A.map"), row.fileA == WithTheEdit ? edited : originalA);
        EXPECT_EQ(contents("B.map"), originalB);
        EXPECT_EQ(nextQuickSave(), row.nextSave);

        close();
        dir.writeFile("Data/metro/Maps/A.map", originalA);
        dir.writeFile("Data/metro/Maps/B.map", originalB);
    }
}

// A new map is saved through Save as only; a command whose question was
// answered Save goes on once Save as has written the map, and is dropped
// when the dialog is closed instead.
TEST_F(EditorUnsavedMapTest, ANewMapIsSavedThroughSaveAsAndTheCommandGoesOnAfterIt) {
    start("A.map");
    editor->onCommand(101);
    addTile();
    ASSERT_TRUE(editor->hasUnsavedEdits());

    // Map > Save: the dialog opens, nothing is written.
    auto* saver = control<Scene::HUDFrame>("saver");
    editor->onCommand(103);
    EXPECT_TRUE(saver->visible);
    EXPECT_EQ(contents("A.map"), originalA);
    EXPECT_EQ(contents("B.map"), originalB);
    EXPECT_EQ(contents("C.map"), "");

    // Quit, Save: Save as opens; closing it drops the quit.
    Platform::queueAnswer(Save);
    testing::internal::CaptureStdout();
    editor->onCommand(106);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(Platform::shownMessages().size(), 1u);
    EXPECT_NE(Platform::shownMessages()[0].text.find("no file yet"), std::string::npos);
    EXPECT_TRUE(saver->visible);
    EXPECT_FALSE(game.quitting);
    editor->onSaverClosed(0);
    EXPECT_FALSE(saver->visible);
    EXPECT_FALSE(game.quitting);
    EXPECT_TRUE(editor->hasUnsavedEdits());

    // Quit, Save again, and a name given: the map is written, then the editor quits.
    Platform::queueAnswer(Save);
    testing::internal::CaptureStdout();
    editor->onCommand(106);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(game.quitting);
    saveAs("metro", "C", false);
    EXPECT_TRUE(game.quitting);
    EXPECT_FALSE(saver->visible);
    EXPECT_NE(contents("C.map"), "");
    EXPECT_EQ(contents("A.map"), originalA);
    EXPECT_STREQ(editor->mapName.c_str(), "C.map");
    EXPECT_EQ(nextQuickSave(), "");  // C.map: neither A nor B
    EXPECT_NE(contents("C.map").find("written by the next save"), std::string::npos);
}

// Load with Save on a map without a file: Save as comes to the front (the
// loader goes), and the chosen map is loaded once the new one is saved.
TEST_F(EditorUnsavedMapTest, LoadAnsweredSaveOnANewMapLoadsAfterSaveAs) {
    start("A.map");
    editor->onCommand(101);
    addTile();
    Platform::queueAnswer(Save);
    testing::internal::CaptureStdout();
    load("B.map");
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(control<Scene::HUDFrame>("loader")->visible);
    EXPECT_TRUE(control<Scene::HUDFrame>("saver")->visible);
    EXPECT_STREQ(editor->mapFile->header.name.c_str(), "New map");
    EXPECT_EQ(contents("C.map"), "");
    saveAs("metro", "C", false);
    EXPECT_NE(contents("C.map").find("New map"), std::string::npos);
    EXPECT_STREQ(editor->mapFile->header.name.c_str(), "Line B");
    EXPECT_STREQ(editor->mapName.c_str(), "B.map");
    EXPECT_FALSE(editor->hasUnsavedEdits());
    EXPECT_EQ(contents("A.map"), originalA);
    EXPECT_EQ(contents("B.map"), originalB);
}

// The user's map is not replaced by the one loaded after it (issue: Load,
// then Save wrote the loaded map over the first).
TEST_F(EditorUnsavedMapTest, AMapLoadedAndEditedIsSavedToItsOwnFileOnly) {
    start("A.map");
    load("B.map");
    ASSERT_STREQ(editor->mapFile->header.name.c_str(), "Line B");
    EXPECT_FALSE(editor->hasUnsavedEdits());
    addTile();
    Platform::queueAnswer(Save);
    editor->onCommand(106);
    ASSERT_EQ(Platform::shownMessages().size(), 1u);
    EXPECT_NE(Platform::shownMessages()[0].text.find("Save them to metro::B.map"), std::string::npos);
    EXPECT_TRUE(game.quitting);
    EXPECT_EQ(contents("A.map"), originalA);
    EXPECT_NE(contents("B.map"), originalB);
    EXPECT_NE(contents("B.map").find("Line B"), std::string::npos);
}

// Saved, then run: nothing to ask about (issue: right after Save as, Quit asked).
TEST_F(EditorUnsavedMapTest, NoQuestionAfterSaveAsAndSecondsOfFrames) {
    start("A.map");
    addTile();
    saveAs("metro", "Copy");
    EXPECT_FALSE(editor->hasUnsavedEdits());
    runSeconds(5);
    editor->onCommand(106);
    EXPECT_TRUE(Platform::shownMessages().empty());
    EXPECT_TRUE(game.quitting);
}

}  // namespace

namespace {

// Save as on an edited map whose save target is A, by the bytes of every file
// afterwards: only a new name or the map's own file is written at once; an
// existing map other than the target is written only when Replace is
// answered; an empty name or no pack writes nothing and says so in a line.
// The dialog stays open whenever nothing was written.
TEST_F(EditorUnsavedMapTest, SaveAsWritesOverAnotherMapOnlyWhenReplaceIsAnswered) {
    enum Name { Typed, ChosenInTheList, NoPack };
    const struct {
        const char* guards;
        Name how;
        const char* name;
        const char* shown;    // the file the Replace question names; null: no question
        const char* written;  // the file written at once, or after Replace ("" none)
    } rows[] = {
        {"a new name is written at once", Typed, "C", nullptr, "C.map"},
        {"the map's own file is its save target", Typed, "A", nullptr, "A.map"},
        {"another map, typed", Typed, "B", "B.map", "B.map"},
        {"another map in another case is the same file", Typed, "b.map", "b.map", "B.map"},
        {"another map clicked in the file list", ChosenInTheList, "B.map", "B.map", "B.map"},
        {"an empty name writes nothing (it wrote \".map\")", Typed, "", nullptr, ""},
        {"\".map\" alone is an empty name", Typed, ".map", nullptr, ""},
        {"blanks are an empty name", Typed, "  ", nullptr, ""},
        {"no pack chosen", NoPack, "C", nullptr, ""},
    };
    const Answer answers[] = {Save /* Replace */, Discard /* Cancel */, NoBox};
    for (const auto& row : rows)
        for (const Answer answer : answers) {
            SCOPED_TRACE(std::string(row.guards) + ", answer " + std::to_string(int(answer)));
            start("A.map");
            addTile();
            const std::string filesDat = dir.readFile("Data/metro/files.dat");
            if (answer != NoBox) Platform::queueAnswer(answer);  // 0 Replace, 1 Cancel
            editor->onCommand(104);
            auto* packs = control<Scene::HUDList>("saver_pack");
            if (row.how != NoPack) {
                packs->setSelected(rowOf(packs, "metro"), true);
                editor->onSaverPackSelected(0, rowOf(packs, "metro"));
            }
            if (row.how == ChosenInTheList) {
                auto* files = control<Scene::HUDList>("saver_file");
                ASSERT_GE(rowOf(files, row.name), 0);
                editor->onSaverFileSelected(0, rowOf(files, row.name));
            } else {
                control<Scene::HUDText>("saver_name")->value = row.name;
            }
            testing::internal::CaptureStdout();
            editor->onSaverSave(0);
            const std::string printed = testing::internal::GetCapturedStdout();

            const bool asked = row.shown != nullptr;
            const std::string written = !asked || answer == Save ? row.written : "";
            ASSERT_EQ(Platform::shownMessages().size(), asked ? 1u : 0u);
            if (asked) {
                EXPECT_EQ(Platform::shownMessages()[0].text, std::string("metro::") + row.shown + " exists. Replace it?");
            }
            // One line for each refusal the user did not choose.
            const bool refused = written.empty() && !(asked && answer == Discard);
            EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), refused ? 1 : 0) << printed;
            EXPECT_EQ(control<Scene::HUDFrame>("saver")->visible, written.empty());
            EXPECT_EQ(contents("A.map") != originalA, written == "A.map");
            EXPECT_EQ(contents("B.map") != originalB, written == "B.map");
            EXPECT_EQ(!contents("C.map").empty(), written == "C.map");
            EXPECT_EQ(contents(".map"), "");
            if (written.empty()) {
                EXPECT_EQ(dir.readFile("Data/metro/files.dat"), filesDat);
            }
            EXPECT_STRCASEEQ(editor->mapName.c_str(), written.empty() ? "A.map" : written.c_str());
            EXPECT_EQ(editor->hasUnsavedEdits(), written.empty());

            close();
            dir.writeFile("Data/metro/Maps/A.map", originalA);
            dir.writeFile("Data/metro/Maps/B.map", originalB);
            std::remove((dir.path() + "/work/Data/metro/Maps/C.map").c_str());
            dir.writeFile("Data/metro/files.dat", filesDat);
        }
}

// Without a message box: a command refused for want of the question says how
// to go on, and the same command given again at once is carried out without
// saving. Anything in between (another command, an edit) asks again.
TEST_F(EditorUnsavedMapTest, ARefusedCommandGivenAgainAtOnceDropsTheEdits) {
    enum Between { Nothing, AnotherCommand, AnEdit };
    const struct {
        const char* guards;
        Command command;
        Between between;
        bool carriedOut;  // the second time
    } rows[] = {
        {"New map again", New, Nothing, true},
        {"Load again", LoadB, Nothing, true},
        {"Quit again", Quit, Nothing, true},
        {"the close box again", CloseBox, Nothing, true},
        {"Quit, Settings, Quit asks again", Quit, AnotherCommand, false},
        {"the close box, a command, the close box asks again", CloseBox, AnotherCommand, false},
        {"New, an edit, New asks again", New, AnEdit, false},
    };
    const char* again[] = {"give Map > New map again at once", "press Load again at once",
                           "give Map > Quit again at once", "close the window again at once"};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.guards);
        start("A.map");
        addTile();
        auto giveOnce = [&]() {
            testing::internal::CaptureStdout();
            const bool done = give(row.command);
            return std::make_pair(done, testing::internal::GetCapturedStdout());
        };
        const auto first = giveOnce();
        EXPECT_FALSE(first.first);
        EXPECT_EQ(std::count(first.second.begin(), first.second.end(), '\n'), 1) << first.second;
        EXPECT_NE(first.second.find(std::string(again[row.command]) + " to "), std::string::npos) << first.second;
        EXPECT_NE(first.second.find("without saving."), std::string::npos) << first.second;
        if (row.between == AnotherCommand) editor->onCommand(105);
        if (row.between == AnEdit) addTile();
        const auto second = giveOnce();
        EXPECT_EQ(second.first, row.carriedOut);
        EXPECT_EQ(std::count(second.second.begin(), second.second.end(), '\n'), 1) << second.second;
        EXPECT_NE(second.second.find(row.carriedOut ? "given again: carried out without saving" : "was not carried out"),
                  std::string::npos)
            << second.second;
        // Asked (and not shown) the first time, and again only when something came between.
        EXPECT_EQ(Platform::shownMessages().size(), row.carriedOut ? 1u : 2u);
        EXPECT_EQ(contents("A.map"), originalA);
        EXPECT_EQ(contents("B.map"), originalB);
        close();
    }
}

// A command waiting for Save as ends when another command asks its own
// question: Load B answered Save, then Load A answered Cancel; the Save in
// the still-open dialog writes the map and loads nothing (it loaded A).
// Likewise a pending Quit does not quit after a New map that was cancelled.
TEST_F(EditorUnsavedMapTest, APendingCommandEndsWhenAnotherAsksItsOwnQuestion) {
    const struct {
        const char* guards;
        Command pending, other;
    } rows[] = {
        {"Load B pending, Load A cancelled", LoadB, LoadB},
        {"Quit pending, New map cancelled", Quit, New},
        {"New map pending, Quit cancelled", New, Quit},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.guards);
        start("A.map");
        editor->onCommand(101);
        addTile();
        editor->mapFile->header.name = "Mine";
        auto ask = [&](Command command, const char* map) {
            testing::internal::CaptureStdout();
            if (command == LoadB) load(map);
            if (command == New) editor->onCommand(101);
            if (command == Quit) editor->onCommand(106);
            testing::internal::GetCapturedStdout();
        };
        Platform::queueAnswer(Save);
        ask(row.pending, "B.map");
        ASSERT_TRUE(control<Scene::HUDFrame>("saver")->visible);
        Platform::queueAnswer(Cancel);
        ask(row.other, "A.map");
        EXPECT_EQ(Platform::shownMessages().size(), 2u);
        saveAs("metro", "C", false);
        EXPECT_NE(contents("C.map").find("Mine"), std::string::npos);
        EXPECT_STREQ(editor->mapFile->header.name.c_str(), "Mine");  // nothing loaded, no new map
        EXPECT_STREQ(editor->mapName.c_str(), "C.map");
        EXPECT_FALSE(game.quitting);
        EXPECT_EQ(contents("A.map"), originalA);
        EXPECT_EQ(contents("B.map"), originalB);
        close();
        std::remove((dir.path() + "/work/Data/metro/Maps/C.map").c_str());
    }
}

// SIGINT or SIGTERM ends the program at the next frame without asking and
// without saving; with unsaved edits one line says they are dropped.
TEST_F(EditorUnsavedMapTest, ATerminationSignalQuitsWithoutAskingOrSaving) {
    for (const int signal : {SIGINT, SIGTERM})
        for (const bool edited : {false, true}) {
            SCOPED_TRACE(std::to_string(signal) + (edited ? " edited" : " unedited"));
            start("A.map");
            if (edited) addTile();
            Platform::queueAnswer(Save);  // would write A if anything asked
            sys::setTerminationSignal(signal);
            testing::internal::CaptureStdout();
            game.update(FrameSeconds);
            const std::string printed = testing::internal::GetCapturedStdout();
            sys::setTerminationSignal(0);
            EXPECT_TRUE(game.quitting);
            EXPECT_TRUE(Platform::shownMessages().empty());
            EXPECT_EQ(contents("A.map"), originalA);
            if (edited) {
                EXPECT_EQ(printed, std::string(signal == SIGINT ? "SIGINT" : "SIGTERM") +
                                       ": the program ends without saving; the changes to the map that were not "
                                       "saved are dropped (metro::A.map is unchanged).\n");
            } else {
                EXPECT_EQ(printed, "");
            }
            close();
        }
}

}  // namespace
