// The editor's commands and dialogs: tools started by commands, the panel
// commands, saving (names, save target, nothing lost on failure), loading,
// the settings dialog and dialogs with missing controls.
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include <algorithm>
#include <cstdlib>

#include "EditorModeFixture.h"
#include "fixtures/FilesDatWriter.h"
#include "foundation/FileKey.h"
#include "foundation/DataFiles.h"
#include "foundation/XMLNode.h"
#include "hud/HUDControl.h"
#include "hud/HUDFrame.h"
#include "hud/HUDLabel.h"
#include "hud/HUDList.h"
#include "hud/HUDMenuBar.h"
#include "hud/HUDText.h"

using namespace editortest;

namespace {

class EditorCommandsTest : public EditorFixture {
protected:
    std::string mapPath(const std::string& pack, const std::string& file) {
        return dir.path() + "/work/Data/" + pack + "/Maps/" + file;
    }
    MapHeader headerOf(const std::string& pack, const std::string& file) {
        FileStream* stream = openDataFile(pack.c_str(), ("Maps/" + file).c_str());
        MapHeader header = readMapHeader(stream);
        delete stream;
        return header;
    }
    static bool exists(const std::string& path) {
        struct stat info;
        return ::stat(path.c_str(), &info) == 0;
    }
    static std::string contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // Opens the saver, chooses the pack and types the name, then saves.
    void saveAs(const char* pack, const char* name) {
        editor->onCommand(104);
        auto* packs = control<Scene::HUDList>("saver_pack");
        ASSERT_GE(rowOf(packs, pack), 0);
        packs->setSelected(rowOf(packs, pack), true);
        control<Scene::HUDText>("saver_name")->value = name;
        testing::internal::CaptureStdout();
        editor->onSaverSave(0);
        testing::internal::GetCapturedStdout();
    }
};

}  // namespace

TEST_F(EditorCommandsTest, ToolCommandsReplaceTheActiveTool) {
    open();
    const struct {
        int command;
        const char* made;
    } cases[] = {{201, "new TerrainEditor 7"}, {203, "new TerrainEditor 6"},  {204, "new TerrainEditor 10"},
                 {206, "new TerrainEditor 11"}, {301, "new ObjectEditorAdd 0"}, {302, "new ObjectEditorEdit 0"},
                 {401, "new TrackEditor 3"},    {403, "new WireEditor 5"},      {501, "new VehicleEditor 12"},
                 {601, "new ControlEditor 14"}};
    for (const auto& c : cases) {
        tools.events.clear();
        EditorFeature* before = editor->activeTool();
        editor->onCommand(c.command);
        std::vector<std::string> expected;
        if (before) expected.push_back("delete");  // the old tool goes first
        expected.push_back(c.made);
        EXPECT_EQ(tools.events, expected) << c.command;
        EXPECT_NE(editor->activeTool(), nullptr);
    }
    // Commands that do nothing keep the tool.
    tools.events.clear();
    for (int command : {202, 402, 607, 999}) editor->onCommand(command);
    EXPECT_TRUE(tools.events.empty());
    EXPECT_NE(editor->activeTool(), nullptr);
}

TEST_F(EditorCommandsTest, MissingToolsLeaveNoTool) {
    open();
    editor->onCommand(301);
    makeEditorTool = [](EditorTool, Editor*, Scene::HUDControl*, int) -> EditorFeature* { return nullptr; };
    editor->onCommand(401);
    EXPECT_EQ(editor->activeTool(), nullptr);
    EXPECT_EQ(tools.events.back(), "delete");
}

TEST_F(EditorCommandsTest, PanelCommands) {
    open();
    // Without systems the view command only flips the flag.
    editor->onCommand(602);
    EXPECT_TRUE(editor->panelShown);
    editor->onCommand(602);
    EXPECT_FALSE(editor->panelShown);
    editor->onCommand(603);
    editor->onCommand(604);
    EXPECT_FALSE(editor->panelShown);

    auto* panel = new RecordingPanel;
    editor->panel = panel;
    const struct {
        int command;
        int tool;
        bool shown;
    } steps[] = {{603, 32, true}, {603, 0, true}, {604, 1, true}, {602, 0, false}, {605, 2, true}, {603, 32, true},
                 {602, 0, false}, {603, 32, true}};
    for (const auto& s : steps) {
        editor->onCommand(s.command);
        EXPECT_EQ(panel->tool, s.tool) << s.command;
        EXPECT_EQ(editor->panelShown, s.shown) << s.command;
    }
    editor->update(0.01f);
    editor->drawOverlay();
    EXPECT_EQ(panel->updates, 1);
    EXPECT_EQ(panel->renders, 1);
}

TEST_F(EditorCommandsTest, PanelIsBuiltForTheFirstSystemAcrossTheBottom) {
    static Vector2D corners[2];
    static std::string style;
    struct Restore {
        decltype(Editor::makePanel) original = Editor::makePanel;
        ~Restore() { Editor::makePanel = original; }
    } restore;
    dir.writeFile("Data/KVO/Style/TrafficControl.xml", "<ui:style><ui:skindefault colour=\"red\"/></ui:style>");
    Editor::makePanel = [](const std::shared_ptr<Control>&, Render::RenderEngine*, const Vector2D& a,
                           const Vector2D& b, XMLNode* skin) -> EditorPanel* {
        corners[0] = a;
        corners[1] = b;
        style = skin ? skin->getAttribute("colour").c_str() : "";
        return new RecordingPanel;
    };
    testing::internal::CaptureStdout();
    game.world->addControlFile("metro", "Line.ctd");
    testing::internal::GetCapturedStdout();
    open();
    ASSERT_NE(editor->panel, nullptr);
    EXPECT_EQ(editor->controls.size(), 1u);
    EXPECT_FLOAT_EQ(corners[0].y, 300.0f);
    EXPECT_FLOAT_EQ(corners[1].x, 800.0f);
    EXPECT_FLOAT_EQ(corners[1].y, 600.0f);
    EXPECT_EQ(style, "red");
    EXPECT_FALSE(editor->panelShown);
}

TEST_F(EditorCommandsTest, SaverNamesTheFileAndTheMap) {
    open();
    const struct {
        const char* typed;
        const char* file;
        const char* map;
    } cases[] = {{"station", "station.map", "station"},
                 {"station.map", "station.map", "station"},
                 // ".map" inside the name is no extension: the lists show only "*.map".
                 {"a.map.old", "a.map.old.map", "a.map.old"},
                 {"ab", "ab.map", "ab"}};
    for (const auto& c : cases) {
        saveAs("metro", c.typed);
        EXPECT_STREQ(editor->mapName.c_str(), c.file) << c.typed;
        EXPECT_STREQ(editor->packName.c_str(), "metro");
        EXPECT_STREQ(headerOf("metro", c.file).name.c_str(), "New map") << c.typed;
        EXPECT_FALSE(exists(mapPath("metro", std::string(c.file) + ".tmp")));
        EXPECT_FALSE(control<Scene::HUDFrame>("saver")->visible);
    }
    // The map's name in the file's preview key follows the cut name; quick save
    // writes the last saved file again, with the revision counted up.
    editor->mapFile->header.name = "Renamed";
    editor->onCommand(103);
    const MapHeader header = headerOf("metro", "ab.map");
    EXPECT_STREQ(header.name.c_str(), "Renamed");
    EXPECT_EQ(header.revision, 4);
}

TEST_F(EditorCommandsTest, FailedSaveKeepsTheOldFile) {
    open();
    saveAs("metro", "keep");
    const std::string before = contents(mapPath("metro", "keep.map"));
    ASSERT_FALSE(before.empty());
    const uint16_t revision = editor->mapFile->header.revision;

    // The temporary file cannot be made: the old map stays as it was.
    ::mkdir(mapPath("metro", "keep.map.tmp").c_str(), 0755);
    editor->mapFile->header.name = "Changed";
    testing::internal::CaptureStdout();
    editor->onCommand(103);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Cannot save map metro::keep.map"), std::string::npos);
    EXPECT_EQ(contents(mapPath("metro", "keep.map")), before);
    EXPECT_EQ(editor->mapFile->header.revision, revision);

    // Names that would leave the pack's map folder are refused; the dialog stays open.
    for (const char* name : {"../escape", "sub/x", "..\\x"}) {
        saveAs("metro", name);
        EXPECT_STREQ(editor->mapName.c_str(), "keep.map") << name;
        EXPECT_TRUE(control<Scene::HUDFrame>("saver")->visible) << name;
    }
    EXPECT_FALSE(exists(dir.path() + "/work/Data/metro/escape.map"));

    // Without a selected pack nothing happens.
    editor->onCommand(104);
    control<Scene::HUDText>("saver_name")->value = "other";
    editor->onSaverSave(0);
    EXPECT_TRUE(control<Scene::HUDFrame>("saver")->visible);
    EXPECT_FALSE(exists(mapPath("metro", "other.map")));
}

// Every place a map can be saved, with pack names in another case than the
// pack folders, as the pack lists show them: the map lands in the folder that
// exists (its missing "Maps" folder made), no temporary file stays, nothing is
// reported, and the main menu lists the map after a restart.
TEST_F(EditorCommandsTest, SavesIntoPackFoldersWhateverTheirCase) {
    dir.writeFile("Data/Sample/Maps/.keep", "");
    dir.writeFile("Data/Custom/Textures/.keep", "");
    dir.writeFile("../home/Documents/Orvane/Mine/Textures/.keep", "");
    open("sample", "Line.map");
    editor->mapFile->header.name = "Quick";
    testing::internal::CaptureStdout();
    editor->onCommand(103);
    testing::internal::GetCapturedStdout();
    const struct {
        const char* pack;
        const char* typed;
        const char* written;  // below the temporary folder
        const char* listed;   // the path in the pack's "files.dat"
    } cases[] = {{"sample", "Sample copy", "/work/Data/Sample/Maps/Sample copy.map", "Sample/Maps/Sample copy.map"},
                 {"custom", "Custom Test", "/work/Data/Custom/Maps/Custom Test.map", "Custom/Maps/Custom Test.map"},
                 {"mine", "Own.map", "/home/Documents/Orvane/Mine/Maps/Own.map", "Maps/Own.map"}};
    for (const auto& c : cases) {
        editor->mapFile->header.name = c.typed;
        saveAs(c.pack, c.typed);
        EXPECT_FALSE(control<Scene::HUDFrame>("saver")->visible) << c.typed;
        std::ifstream in(dir.path() + c.written, std::ios::binary);
        EXPECT_TRUE(in.good()) << c.written;
        std::string folder = std::string(c.written);
        folder = folder.substr(0, folder.find("/Maps/") + 1);
        EXPECT_NE(contents(dir.path() + folder + "files.dat").find(c.listed), std::string::npos) << c.listed;
    }
    EXPECT_TRUE(Platform::shownMessages().empty());
    for (const char* wrong : {"/work/Data/sample", "/work/Data/custom", "/home/Documents/Orvane/mine"})
        EXPECT_FALSE(exists(dir.path() + wrong)) << wrong;
    EXPECT_EQ(std::system(("test -z \"$(find '" + dir.path() + "' -name '*.tmp')\"").c_str()), 0);
    EXPECT_STREQ(headerOf("sample", "Line.map").name.c_str(), "Quick");

    editor.reset();
    resetPackIndex();
    game.mapList.clear();
    game.buildMapList();
    std::vector<std::string> names;
    for (const MapListEntry& map : game.mapList) names.push_back(map.name.c_str());
    for (const char* name : {"Quick", "Sample copy", "Custom Test", "Own.map"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

// The pack's folder in "Data/" taken away during the session: Save and Save
// as into that pack fail with a line naming the folder and write nothing
// elsewhere (the user's documents), so no copy appears that the lists stop
// showing once the folder is back; the changes stay unsaved. With the folder
// back, Save writes the one map file again. A pack without a folder in
// "Data/" is still saved into the user's documents, its folder made again.
TEST_F(EditorCommandsTest, PackFolderGoneDuringTheSessionIsNotSavedElsewhere) {
    dir.writeFile("../home/Documents/Orvane/mine/Textures/.keep", "");
    open();
    saveAs("metro", "keep");
    const std::string data = dir.path() + "/work/Data/metro", away = dir.path() + "/work/away";
    const std::string documents = dir.path() + "/home/Documents/Orvane/metro";
    ASSERT_EQ(std::rename(data.c_str(), away.c_str()), 0);
    editor->mapFile->header.name = "Changed";
    editor->markEdited();
    Platform::clearShownMessages();
    testing::internal::CaptureStdout();
    editor->onCommand(103);
    const std::string out = testing::internal::GetCapturedStdout();
    saveAs("metro", "other");
    const std::string line = "the pack's folder " + data + " is gone";
    EXPECT_NE(out.find("Cannot save map metro::keep.map: " + line), std::string::npos) << out;
    ASSERT_EQ(Platform::shownMessages().size(), 2u);
    EXPECT_NE(Platform::shownMessages()[1].text.find("Cannot save map metro::other.map: " + line),
              std::string::npos);
    EXPECT_TRUE(control<Scene::HUDFrame>("saver")->visible);
    EXPECT_FALSE(exists(documents)) << "nothing is written where the lists will not look";
    EXPECT_TRUE(editor->hasUnsavedEdits());
    EXPECT_STREQ(editor->mapName.c_str(), "keep.map");
    // Quit answered with Save: the save fails, so the program stays.
    Platform::queueAnswer(Editor::SaveEdits);
    testing::internal::CaptureStdout();
    editor->onCommand(106);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(game.quitting);
    EXPECT_EQ(Platform::shownMessages().size(), 4u);  // the question and the failed save
    EXPECT_FALSE(exists(documents));

    // Back: Save writes the one file the Load list shows.
    ASSERT_EQ(std::rename(away.c_str(), data.c_str()), 0);
    testing::internal::CaptureStdout();
    editor->onCommand(103);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(editor->hasUnsavedEdits());
    EXPECT_STREQ(headerOf("metro", "keep.map").name.c_str(), "Changed");
    EXPECT_FALSE(exists(documents));

    // A pack that never had a folder in "Data/" goes to the user's documents.
    ASSERT_EQ(std::system(("rm -r '" + dir.path() + "/home/Documents/Orvane/mine'").c_str()), 0);
    saveAs("mine", "own");
    EXPECT_FALSE(control<Scene::HUDFrame>("saver")->visible);
    EXPECT_TRUE(exists(dir.path() + "/home/Documents/Orvane/mine/Maps/own.map"));
}

// A failed save says so on screen, keeps the old file and the save target,
// leaves no temporary file and keeps the dialog open.
TEST_F(EditorCommandsTest, FailedSaveAsIsShownAndTheDialogStays) {
    open();
    saveAs("metro", "keep");
    const std::string before = contents(mapPath("metro", "keep.map"));
    ::mkdir(mapPath("metro", "blocked.map").c_str(), 0755);  // a folder where the map should go
    Platform::clearShownMessages();
    saveAs("metro", "blocked");
    ASSERT_EQ(Platform::shownMessages().size(), 1u);
    EXPECT_NE(Platform::shownMessages()[0].text.find("Cannot save map metro::blocked.map"), std::string::npos);
    // Also on the editor's message line, for a while.
    engine.items.clear();
    editor->drawOverlay();
    bool shown = false;
    for (const auto& item : engine.items) shown = shown || item.text.find("Cannot save map") != std::string::npos;
    EXPECT_TRUE(shown);
    for (int frame = 0; frame * 0.2f < Editor::MessageSeconds + 1; ++frame) {
        editor->update(0.2f);
        editor->drawOverlay();
    }
    engine.items.clear();
    editor->drawOverlay();
    for (const auto& item : engine.items) EXPECT_EQ(item.text.find("Cannot save map"), std::string::npos);
    EXPECT_TRUE(control<Scene::HUDFrame>("saver")->visible);
    EXPECT_STREQ(editor->mapName.c_str(), "keep.map");
    EXPECT_FALSE(exists(mapPath("metro", "blocked.map.tmp")));
    EXPECT_EQ(contents(mapPath("metro", "keep.map")), before);
}

// A saved map keeps its preview: under a new name the picture is copied and
// listed, so the main menu finds it by the key the new file holds.
TEST_F(EditorCommandsTest, SaveAsCarriesThePreview) {
    open();
    saveAs("metro", "Line");
    dir.writeFile("Data/metro/Maps/Line.png", "picture");
    FilesDatWriter().add("/Maps/Line.png", "metro/Maps/Line.png").save(dir.path() + "/work/Data/metro/files.dat");
    resetPackIndex();
    open("metro", "Line.map");
    ASSERT_EQ(editor->mapFile->header.previewKey, hashPackFile("metro", "/Maps/Line.png"));
    saveAs("metro", "Branch");
    EXPECT_EQ(dir.readFile("Data/metro/Maps/Branch.png"), "picture");
    editor.reset();
    resetPackIndex();
    const MapHeader header = headerOf("metro", "Branch.map");
    EXPECT_EQ(header.previewKey, hashPackFile("metro", "/Maps/Branch.png"));
    EXPECT_STREQ(dataFilePath(header.previewKey).c_str(), (dir.path() + "/work/Data/metro/Maps/Branch.png").c_str());
    EXPECT_FALSE(dataFilePath(hashPackFile("metro", "/Maps/Line.png")).empty());  // the old entries stay
}

// A map made with Map > New and saved with Save as has no preview picture:
// the main menu lists it without one and looks for none, so nothing is
// reported at every start. A map whose picture is there shows it.
TEST_F(EditorCommandsTest, MainMenuListsANewMapWithoutAPreview) {
    open();
    editor->onCommand(101);
    saveAs("metro", "Fresh");
    saveAs("metro", "Pictured");
    dir.writeFile("Data/metro/Maps/Pictured.png", "picture");
    FilesDatWriter().add("/Maps/Pictured.png", "metro/Maps/Pictured.png").save(dir.path() + "/work/Data/metro/files.dat");
    editor.reset();
    resetPackIndex();
    game.mapList.clear();
    testing::internal::CaptureStdout();
    game.buildMapList();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const FileKey fresh = hashPackFile("metro", "/Maps/Fresh.png"), pictured = hashPackFile("metro", "/Maps/Pictured.png");
    int listed = 0;
    for (const MapListEntry& map : game.mapList) {
        if (map.file == "Fresh.map") {
            ++listed;
            EXPECT_EQ(map.preview, nullptr);
        } else if (map.file == "Pictured.map") {
            ++listed;
            EXPECT_NE(map.preview, nullptr);
        }
    }
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(engine.textureCache.count(fresh), 0u) << "no picture is looked for";
    EXPECT_EQ(engine.textureCache.count(pictured), 1u);
}

// A map whose body is damaged is opened with a warning; quick save and a save
// over its own file are refused, a save under a new name works and that file
// is then the save target.
TEST_F(EditorCommandsTest, DamagedMapIsOnlySavedUnderANewName) {
    open();
    saveAs("metro", "Line");
    std::string bytes = contents(mapPath("metro", "Line.map"));
    bytes.resize(bytes.size() - 2);  // the body is cut short
    dir.writeFile("Data/metro/Maps/Line.map", bytes);
    Platform::clearShownMessages();
    open("metro", "Line.map");
    EXPECT_TRUE(editor->mapFile->damaged);
    ASSERT_EQ(Platform::shownMessages().size(), 1u);
    EXPECT_NE(Platform::shownMessages()[0].text.find("metro::Line.map is damaged"), std::string::npos);

    testing::internal::CaptureStdout();
    editor->onCommand(103);
    testing::internal::GetCapturedStdout();
    saveAs("metro", "LINE");  // the same file in another case
    EXPECT_TRUE(control<Scene::HUDFrame>("saver")->visible);
    EXPECT_EQ(contents(mapPath("metro", "Line.map")), bytes);
    EXPECT_EQ(Platform::shownMessages().size(), 3u);

    // Loaded through the dialog while the save target names another, intact
    // map: the quick save does not write the damaged map over it either.
    saveAs("metro", "Rescued");
    EXPECT_FALSE(control<Scene::HUDFrame>("saver")->visible);
    const std::string rescued = contents(mapPath("metro", "Rescued.map"));
    editor->onCommand(102);
    auto* packs = control<Scene::HUDList>("loader_pack");
    packs->setSelected(rowOf(packs, "metro"), true);
    editor->onLoaderPackSelected(0, rowOf(packs, "metro"));
    auto* files = control<Scene::HUDList>("loader_file");
    files->setSelected(rowOf(files, "Line.map"), true);
    testing::internal::CaptureStdout();
    editor->onLoaderLoad(0);
    editor->onCommand(103);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(editor->mapFile->damaged);
    EXPECT_EQ(contents(mapPath("metro", "Rescued.map")), rescued);
    EXPECT_EQ(Platform::shownMessages().size(), 5u);  // the damage on loading, the refused save

    Platform::queueAnswer(0);  // Replace: Rescued.map exists, and the save target is Line.map
    saveAs("metro", "Rescued");
    EXPECT_FALSE(control<Scene::HUDFrame>("saver")->visible);
    EXPECT_TRUE(exists(mapPath("metro", "Rescued.map")));
    EXPECT_FALSE(editor->mapFile->damaged);
    editor->mapFile->header.name = "Again";
    editor->onCommand(103);
    EXPECT_STREQ(headerOf("metro", "Rescued.map").name.c_str(), "Again");
    EXPECT_EQ(contents(mapPath("metro", "Line.map")), bytes);
}

TEST_F(EditorCommandsTest, LoaderListsMapsAndLoadsTheChosenOne) {
    open();
    editor->mapFile->header.name = "Other line";
    saveAs("metro", "other");
    editor->onCommand(101);
    ASSERT_STREQ(editor->mapFile->header.name.c_str(), "New map");

    editor->onCommand(102);
    auto* frame = control<Scene::HUDFrame>("loader");
    auto* packs = control<Scene::HUDList>("loader_pack");
    auto* files = control<Scene::HUDList>("loader_file");
    EXPECT_TRUE(frame->visible);
    const int metro = rowOf(packs, "metro");
    ASSERT_GE(metro, 0);
    editor->onLoaderLoad(0);  // no selection: the dialog stays
    EXPECT_TRUE(frame->visible);
    packs->setSelected(metro, true);
    editor->onLoaderPackSelected(0, metro);
    ASSERT_EQ(files->size(), 1u);
    EXPECT_EQ(files->item(0).text, "other.map");
    files->setSelected(0, true);
    editor->onLoaderLoad(0);
    EXPECT_FALSE(frame->visible);
    EXPECT_STREQ(editor->mapFile->header.name.c_str(), "Other line");
    EXPECT_STREQ(editor->packName.c_str(), "metro");  // the loaded map is the save target
    EXPECT_STREQ(editor->mapName.c_str(), "other.map");
}

TEST_F(EditorCommandsTest, SettingsFillAndWriteBackTheHeader) {
    open();
    editor->mapFile->header.revision = 12;
    editor->mapFile->header.majorVersion = 2;
    control<Scene::HUDMenuBar>("menu")->handler(105);  // the menu bar reaches the commands
    EXPECT_TRUE(control<Scene::HUDFrame>("settings")->visible);
    EXPECT_STREQ(control<Scene::HUDText>("setname")->value.c_str(), "New map");
    EXPECT_STREQ(control<Scene::HUDText>("setversion0")->value.c_str(), "2");
    EXPECT_STREQ(control<Scene::HUDLabel>("setversion2")->text.c_str(), "12");
    editor->onSettingsClosed(0);  // closed as shown: no edit
    EXPECT_FALSE(editor->hasUnsavedEdits());
    editor->onCommand(105);

    control<Scene::HUDText>("setname")->value = "Blue line";
    control<Scene::HUDText>("setcreator")->value = "Ann";
    control<Scene::HUDText>("setversion0")->value = "300";
    control<Scene::HUDText>("setversion1")->value = "";
    control<Scene::HUDText>("setdescription")->value = "Depot to harbour";
    editor->onSettingsClosed(0);
    const MapHeader& header = editor->mapFile->header;
    EXPECT_STREQ(header.name.c_str(), "Blue line");
    EXPECT_STREQ(header.creator.c_str(), "Ann");
    EXPECT_EQ(header.majorVersion, 44);
    EXPECT_EQ(header.minorVersion, 0);
    EXPECT_STREQ(header.description.c_str(), "Depot to harbour");
    EXPECT_EQ(header.revision, 12);
    EXPECT_FALSE(control<Scene::HUDFrame>("settings")->visible);
    EXPECT_TRUE(editor->hasUnsavedEdits());
}

TEST_F(EditorCommandsTest, DialogsWithMissingControls) {
    dir.writeFile("Data/Global/Style/EditorMenu.xml", editorLayout({"loader_load", "setversion2", "loadctd_file"}));
    open();
    editor->onCommand(102);
    editor->onCommand(105);
    EXPECT_FALSE(control<Scene::HUDFrame>("loader")->visible);
    EXPECT_FALSE(control<Scene::HUDFrame>("settings")->visible);
    editor->onCommand(104);
    EXPECT_TRUE(control<Scene::HUDFrame>("saver")->visible);

    testing::internal::CaptureStdout();
    int code = 0;
    try {
        editor->onCommand(606);
    } catch (int thrown) {
        code = thrown;
    }
    EXPECT_NE(testing::internal::GetCapturedStdout().find("loadctd_file"), std::string::npos);
    EXPECT_EQ(code, 2);
}

TEST_F(EditorCommandsTest, OverlayFileWithoutSystemsIsOnlyOpened) {
    dir.writeFile("Data/metro/Activities/Extra.ctd", "<control/>");
    open();
    editor->onCommand(606);
    auto* packs = control<Scene::HUDList>("loadctd_pack");
    auto* files = control<Scene::HUDList>("loadctd_file");
    const int metro = rowOf(packs, "metro");
    ASSERT_GE(metro, 0);
    packs->setSelected(metro, true);
    editor->onLoadCtdPackSelected(0, metro);
    ASSERT_EQ(files->size(), 1u);
    EXPECT_EQ(files->item(0).text, "Extra.ctd");
    files->setSelected(0, true);
    editor->onLoadCtdLoad(0);
    EXPECT_FALSE(control<Scene::HUDFrame>("loadctd")->visible);
}
