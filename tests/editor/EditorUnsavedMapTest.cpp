// What the editor writes and where, and when it asks before dropping the map:
// Map > New, Map > Load, Map > Quit and the window's close box on a map that
// is unedited, edited by a tool, or has only run for a while; the answer to
// the Save / Discard / Cancel question, or no message box at all; the bytes
// of the map files afterwards and the file the next Map > Save writes.
#include <dirent.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "ToolFixture.h"
#include "editor/TerrainEditor.h"
#include "foundation/PackFiles.h"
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

// Map > Load of B.map over A.map, a tile added, Quit answered "Save": the
// edit goes to B.map, the map loaded last, and A.map keeps its bytes.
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

// A tile added, Map > Save as "Copy", five seconds of frames, then Quit:
// nothing is left unsaved, so Quit asks nothing.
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

// The files and folders below root (but not below the folder skipped): each
// path with its permission bits and "dir" or the file's bytes.
std::map<std::string, std::string> packTree(const std::string& root, const std::string& skip = "") {
    std::map<std::string, std::string> tree;
    std::vector<std::string> folders{""};
    while (!folders.empty()) {
        const std::string folder = folders.back();
        folders.pop_back();
        DIR* d = opendir((root + "/" + folder).c_str());
        if (!d) continue;
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            const std::string path = folder.empty() ? name : folder + "/" + name;
            struct stat info;
            if (lstat((root + "/" + path).c_str(), &info) != 0) continue;
            char mode[16];
            std::snprintf(mode, sizeof(mode), "%04o ", unsigned(info.st_mode & 07777));
            if (S_ISDIR(info.st_mode)) {
                tree[path] = std::string(mode) + "dir";
                if (path != skip) folders.push_back(path);
            } else {
                std::ifstream in(root + "/" + path, std::ios::binary);
                std::stringstream bytes;
                bytes << in.rdbuf();
                tree[path] = std::string(mode) + bytes.str();
            }
        }
        closedir(d);
    }
    return tree;
}

// "+path" added, "-path" gone, "~path" changed (bytes or permission bits), in
// the order of the paths, separated by blanks.
std::string treeChanges(const std::map<std::string, std::string>& before,
                        const std::map<std::string, std::string>& after) {
    std::map<std::string, char> marks;
    for (const auto& [path, value] : before) {
        auto found = after.find(path);
        if (found == after.end()) marks[path] = '-';
        else if (found->second != value) marks[path] = '~';
    }
    for (const auto& entry : after)
        if (!before.count(entry.first)) marks[entry.first] = '+';
    std::string text;
    for (const auto& [path, mark] : marks) text += (text.empty() ? "" : " ") + std::string(1, mark) + path;
    return text;
}

// The user "nobody", for rows that must not run as root (root writes any
// file); false with the reason when there is none.
bool otherUser(uid_t* uid, gid_t* gid, std::string* reason) {
    if (geteuid() != 0) {
        *uid = geteuid();
        *gid = getegid();
        return true;
    }
    const passwd* user = getpwnam("nobody");
    if (!user || user->pw_uid == 0) {
        *reason = "the test runs as root and there is no user \"nobody\" to run it as";
        return false;
    }
    *uid = user->pw_uid;
    *gid = user->pw_gid;
    // Root may lack the right to change its user (in some containers).
    const pid_t probe = fork();
    if (probe == 0) _exit(setgroups(0, nullptr) == 0 && setgid(*gid) == 0 && setuid(*uid) == 0 ? 0 : 1);
    int status = 1;
    if (probe < 0 || waitpid(probe, &status, 0) != probe || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *reason = "the test runs as root and cannot become the user \"nobody\"";
        return false;
    }
    return true;
}

// What the user has after Save as: the questions and boxes, the printed
// lines, the message line, the dialog, the save target, unsaved edits, and
// the maps that the Load list and the main menu show.
// The names of a list written as "a|b|".
std::set<std::string> names(const std::string& list) {
    std::set<std::string> result;
    std::stringstream in(list);
    for (std::string name; std::getline(in, name, '|');) result.insert(name);
    return result;
}

struct SaveOutcome {
    std::string shown, printed, message, saverVisible, target, unsaved, loadList, menuList, failure;
    std::vector<std::string*> fields() {
        return {&shown, &printed, &message, &saverVisible, &target, &unsaved, &loadList, &menuList, &failure};
    }
};

// Save as on an edited map whose save target is A, judged by the pack's files
// and folders before and after: a new name, or the map's own file, is written
// at once; an existing map other than the target only when Replace is
// answered; every map written is one the Load list and the main menu show
// under the name the save target takes; a refused name (empty, no pack, one
// that would make a folder) leaves nothing; a map file the user may not write
// is not replaced, and a map written into a pack whose file list cannot be
// written says so. The dialog stays open whenever nothing was written.
class EditorSaveAsTest : public EditorUnsavedMapTest {
protected:
    void SetUp() override {
        EditorUnsavedMapTest::SetUp();
        // A's preview picture, listed: Save as copies it under the new name.
        dir.writeFile("Data/metro/Maps/A.png", "picture of A");
        testing::internal::CaptureStdout();
        addPackFiles("metro", {"Maps/A.png"});
        testing::internal::GetCapturedStdout();
        resetPackIndex();
    }
    std::string packRoot() const { return dir.path() + "/work/Data/metro"; }

    bool mapSave = false;  // Map > Save instead of the dialog's Save

    // Save pressed in the dialog (or Map > Save), and what the user has afterwards.
    SaveOutcome saveAndLook() {
        SaveOutcome out;
        testing::internal::CaptureStdout();
        if (mapSave) editor->onCommand(103);
        else editor->onSaverSave(0);
        out.printed = testing::internal::GetCapturedStdout();
        for (const auto& m : Platform::shownMessages()) out.shown += m.text + "\n";
        out.message = editor->message.c_str();
        out.saverVisible = control<Scene::HUDFrame>("saver")->visible ? "open" : "closed";
        out.target = editor->mapName.c_str();
        out.unsaved = editor->hasUnsavedEdits() ? "unsaved" : "saved";
        editor->onCommand(102);
        auto* packs = control<Scene::HUDList>("loader_pack");
        editor->onLoaderPackSelected(0, rowOf(packs, "metro"));
        auto* files = control<Scene::HUDList>("loader_file");
        for (uint32_t i = 0; i < files->size(); i++) out.loadList += std::string(files->item(i).text.c_str()) + "|";
        editor->onLoaderClosed(0);
        testing::internal::CaptureStdout();
        game.mapList.clear();
        game.buildMapList();
        testing::internal::GetCapturedStdout();
        for (const MapListEntry& entry : game.mapList)
            if (entry.pack == "metro") out.menuList += std::string(entry.file.c_str()) + "|";
        return out;
    }

    // The same in a child process run as the user (root writes any file);
    // the pack's folders are the user's for it.
    SaveOutcome saveAndLookAs(uid_t uid, gid_t gid) {
        SaveOutcome out;
        if (geteuid() == 0)
            for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
                if (lchown(entry.path().c_str(), uid, gid) != 0) out.failure = "chown " + entry.path().string();
        if (geteuid() == 0 && lchown(dir.path().c_str(), uid, gid) != 0) out.failure = "chown " + dir.path();
        if (!out.failure.empty()) return out;
        int fds[2];
        if (pipe(fds) != 0) {
            out.failure = "pipe";
            return out;
        }
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            ::close(fds[0]);
            SaveOutcome seen;
            if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
                seen.failure = "cannot become the user";
            else
                seen = saveAndLook();
            std::string bytes;
            for (std::string* field : seen.fields()) bytes += std::to_string(field->size()) + ":" + *field;
            for (size_t at = 0; at < bytes.size();) {
                const ssize_t n = write(fds[1], bytes.data() + at, bytes.size() - at);
                if (n <= 0) break;
                at += size_t(n);
            }
            _exit(0);
        }
        ::close(fds[1]);
        std::string bytes;
        char buffer[4096];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof(buffer))) > 0;) bytes.append(buffer, size_t(n));
        ::close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        size_t at = 0;
        for (std::string* field : out.fields()) {
            const size_t colon = bytes.find(':', at);
            if (colon == std::string::npos) {
                out.failure = "the child process reported nothing";
                break;
            }
            const size_t length = std::stoul(bytes.substr(at, colon - at));
            *field = bytes.substr(colon + 1, length);
            at = colon + 1 + length;
        }
        return out;
    }
};

TEST_F(EditorSaveAsTest, SaveAsWritesWhatTheListsShowAndLeavesNothingWhenRefused) {
    enum Name { Typed, ChosenInTheList, NoPack, MapSave };
    enum Protect { Nothing, MapA, MapB, PackFolder, MapsFolder };
    // B takes A's preview picture under its name (it has none of its own).
    static const char* const ReplacesB = "~Maps/B.map +Maps/B.png ~files.dat";
    const struct {
        const char* guards;
        Name how;
        const char* name;
        Protect protect;      // write-protected for a user who is not root
        const char* shown;    // the file the Replace question names; null: no question
        const char* written;  // the map written at once, or after Replace ("" none); the save target then
        const char* changes;  // the pack's files and folders changed when it is written
        const char* told;     // what a box or the message line says, or null
    } rows[] = {
        {"a new name is written at once, with its preview, and listed", Typed, "C", Nothing, nullptr, "C.map",
         "+Maps/C.map +Maps/C.png ~files.dat", nullptr},
        {"the map's own file is its save target", Typed, "A", Nothing, nullptr, "A.map", "~Maps/A.map", nullptr},
        {"another map, typed", Typed, "B", Nothing, "B.map", "B.map", ReplacesB, nullptr},
        {"another map in another case is that file", Typed, "b.map", Nothing, "B.map", "B.map", ReplacesB,
         nullptr},
        {"another map clicked in the file list", ChosenInTheList, "B.map", Nothing, "B.map", "B.map", ReplacesB,
         nullptr},
        {"an empty name writes nothing (it wrote \".map\")", Typed, "", Nothing, nullptr, "", "",
         "type a name for the map"},
        {"\".map\" alone is an empty name", Typed, ".map", Nothing, nullptr, "", "", "type a name for the map"},
        {"blanks are an empty name", Typed, "  ", Nothing, nullptr, "", "", "type a name for the map"},
        {"no pack chosen", NoPack, "C", Nothing, nullptr, "", "", "choose a pack"},
        // Names that land where the lists show them (they wrote "Maps/A.map ",
        // "Maps/ C .map", "Maps/a.map.bak", "C.MAP.map", "B.MAP.map").
        {"blanks at the ends are dropped", Typed, " C\t", Nothing, nullptr, "C.map",
         "+Maps/C.map +Maps/C.png ~files.dat", nullptr},
        {"the own file with a blank after it is the own file", Typed, "A.map ", Nothing, nullptr, "A.map",
         "~Maps/A.map", nullptr},
        {"\".map\" inside the name is no extension", Typed, "a.map.bak", Nothing, nullptr, "a.map.bak.map",
         "+Maps/a.map.bak.map +Maps/a.map.bak.png ~files.dat", nullptr},
        {"\".MAP\" is the extension in any case", Typed, "C.MAP", Nothing, nullptr, "C.MAP",
         "+Maps/C.MAP +Maps/C.png ~files.dat", nullptr},
        {"\".MAP\" on another map's name asks", Typed, "B.MAP", Nothing, "B.map", "B.map", ReplacesB, nullptr},
        // Refused names make no folder (they left Maps/sub, Maps/abs, Maps/x,
        // Maps/a and Maps/y.map behind).
        {"a folder in the name", Typed, "sub/x", Nothing, nullptr, "", "", "is no map file name"},
        {"an absolute name", Typed, "/abs/x", Nothing, nullptr, "", "", "is no map file name"},
        {"a name ending in \"/\"", Typed, "x/", Nothing, nullptr, "", "", "is no map file name"},
        {"a backslash", Typed, "a\\b", Nothing, nullptr, "", "", "is no map file name"},
        {"\".map\" on a folder", Typed, "y.map/z", Nothing, nullptr, "", "", "is no map file name"},
        // As a user who is not root: a map file the user may not write is not
        // replaced, and no question is asked (it was replaced, writable again);
        // a pack folder that cannot take "files.dat" is said on screen.
        {"another map, write-protected", Typed, "B", MapB, nullptr, "", "", "write-protected"},
        {"the own file, write-protected", Typed, "A", MapA, nullptr, "", "", "write-protected"},
        {"a new name in a \"Maps\" folder that cannot be written speaks of no old file", Typed, "C", MapsFolder,
         nullptr, "", "", "Cannot save map metro::C.map: nothing was written"},
        {"Map > Save writes the own file", MapSave, "", Nothing, nullptr, "A.map", "~Maps/A.map", nullptr},
        {"Map > Save, the own file write-protected", MapSave, "", MapA, nullptr, "", "", "write-protected"},
        {"the pack's folder write-protected", Typed, "C", PackFolder, nullptr, "C.map", "+Maps/C.map +Maps/C.png",
         "could not write the pack's file list metro::files.dat"},
    };
    uid_t uid = 0;
    gid_t gid = 0;
    std::string noUser;
    const bool userAvailable = otherUser(&uid, &gid, &noUser);
    std::vector<std::string> skipped;
    const Answer answers[] = {Save /* Replace */, Discard /* Cancel */, NoBox};
    for (const auto& row : rows)
        for (const Answer answer : answers) {
            SCOPED_TRACE(std::string(row.guards) + ", answer " + std::to_string(int(answer)));
            if (row.protect != Nothing && !userAvailable) {
                if (answer == Save) skipped.push_back(row.guards);
                continue;
            }
            start("A.map");
            addTile();
            // B is the author's alone: replaced, it stays so.
            ASSERT_EQ(chmod((packRoot() + "/Maps/B.map").c_str(), 0640), 0);
            if (answer != NoBox) Platform::queueAnswer(answer);  // 0 Replace, 1 Cancel
            mapSave = row.how == MapSave;
            if (!mapSave) editor->onCommand(104);
            auto* packs = control<Scene::HUDList>("saver_pack");
            if (!mapSave && row.how != NoPack) {
                packs->setSelected(rowOf(packs, "metro"), true);
                editor->onSaverPackSelected(0, rowOf(packs, "metro"));
            }
            if (row.how == ChosenInTheList) {
                auto* files = control<Scene::HUDList>("saver_file");
                ASSERT_GE(rowOf(files, row.name), 0);
                editor->onSaverFileSelected(0, rowOf(files, row.name));
            } else if (!mapSave) {
                control<Scene::HUDText>("saver_name")->value = row.name;
            }
            const char* const protectedPaths[] = {nullptr, "/Maps/A.map", "/Maps/B.map", "", "/Maps"};
            const mode_t protectedModes[] = {0, 0444, 0444, 0555, 0555};
            const mode_t restoredModes[] = {0, 0644, 0640, 0755, 0755};
            const char* protectedPath = protectedPaths[row.protect];
            if (protectedPath) {
                const std::string path = packRoot() + protectedPath;
                ASSERT_EQ(chmod(path.c_str(), protectedModes[row.protect]), 0) << path;
            }
            const auto before = packTree(packRoot());
            const auto outside = packTree(dir.path(), "work/Data/metro");
            const SaveOutcome seen = protectedPath ? saveAndLookAs(uid, gid) : saveAndLook();
            const auto after = packTree(packRoot());
            EXPECT_EQ(treeChanges(outside, packTree(dir.path(), "work/Data/metro")), "");
            if (protectedPath) chmod((packRoot() + protectedPath).c_str(), restoredModes[row.protect]);
            ASSERT_EQ(seen.failure, "");

            const bool asked = row.shown != nullptr;
            const bool written = *row.written && (!asked || answer == Save);
            const std::string question = asked ? std::string("metro::") + row.shown + " exists. Replace it?\n" : "";
            EXPECT_EQ(treeChanges(before, after), written ? row.changes : "");
            for (const auto& [path, value] : before) {
                auto now = after.find(path);
                if (now != after.end()) {
                    EXPECT_EQ(now->second.substr(0, 4), value.substr(0, 4)) << "the mode of " << path;
                }
            }
            if (row.told) {
                EXPECT_TRUE(seen.shown.find(row.told) != std::string::npos ||
                            seen.message.find(row.told) != std::string::npos)
                    << seen.shown << seen.message;
                EXPECT_NE(seen.printed.find(seen.message), std::string::npos) << seen.printed;
            } else {
                EXPECT_EQ(seen.shown, question);
                // Nothing printed but the line that Cancel cannot be asked without a box.
                const bool unasked = asked && answer == NoBox;
                EXPECT_EQ(std::count(seen.printed.begin(), seen.printed.end(), '\n'), unasked ? 1 : 0) << seen.printed;
            }
            EXPECT_EQ(seen.saverVisible, written || mapSave ? "closed" : "open");
            EXPECT_EQ(seen.target, written ? row.written : "A.map");
            EXPECT_EQ(seen.unsaved, written ? "saved" : "unsaved");
            // The map written, and every map of the pack, is in both lists.
            std::set<std::string> maps{"A.map", "B.map"};
            if (written) maps.insert(row.written);
            EXPECT_EQ(names(seen.loadList), maps);
            EXPECT_EQ(names(seen.menuList), maps);

            close();
            for (const auto& [path, value] : after)
                if (!before.count(path)) std::filesystem::remove_all(packRoot() + "/" + path);
            for (const char* file : {"Maps/A.map", "Maps/B.map", "files.dat"})
                dir.writeFile(std::string("Data/metro/") + file, before.at(file).substr(5));
            resetPackIndex();  // it holds what the save listed
        }
    if (!skipped.empty()) {
        std::string names;
        for (const std::string& name : skipped) names += "\n  " + name;
        GTEST_SKIP() << "rows skipped (" << noUser << "):" << names;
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

// SIGINT, SIGTERM or SIGHUP (the terminal closed) ends the program at the
// next frame without asking and without saving; with unsaved edits one line
// says they are dropped.
TEST_F(EditorUnsavedMapTest, ATerminationSignalQuitsWithoutAskingOrSaving) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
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
                EXPECT_EQ(printed, std::string(signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP") +
                                       ": the program ends without saving; the changes to the map that were not "
                                       "saved are dropped (metro::A.map is unchanged).\n");
            } else {
                EXPECT_EQ(printed, "");
            }
            close();
        }
}

}  // namespace
