#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <string>

#include "editor/Editor.h"
#include "editor/EditorPanel.h"
#include "editor/EditorTools.h"
#include "foundation/DataFiles.h"
#include "foundation/FileStream.h"
#include "foundation/Folders.h"
#include "foundation/PackFiles.h"
#include "foundation/PackIndex.h"
#include "game/CommunicatorPanel.h"
#include "game/Game.h"
#include "game/MapFile.h"
#include "foundation/ProductName.h"
#include "hud/HUDButton.h"
#include "hud/HUDControl.h"
#include "hud/HUDFrame.h"
#include "hud/HUDLabel.h"
#include "hud/HUDList.h"
#include "hud/HUDText.h"
#include "platform/sys/Path.h"
#include "platform/sys/TerminationSignal.h"
#include "platform/window/MessageBox.h"
#include "scene/World.h"
#include "track/LineCuts.h"
#include "track/LostCourseEnds.h"
#include "traffic/Control.h"

namespace {


// A control the dialog cannot do without: the int 2 when it is missing, 1
// when it has another kind (the program ends with that code).
template <class T>
T* mandatory(Scene::HUDControl* root, const char* name) {
    try {
        if (!root) throw 2;
        return root->getControl<T>(name);
    } catch (int code) {
        std::printf("The editor layout has %s control \"%s\"\n", code == 2 ? "no" : "a wrong kind of", name);
        std::fflush(stdout);
        throw;
    }
}

void hide(Scene::HUDControl* frame) {
    if (frame) frame->visible = false;
}

// The map's name: the file name without its last four characters (".map"),
// or the whole name when it is three characters or shorter.
String baseName(const String& file) { return file.length > 3 ? file.substr(0, file.length - 4) : file; }

bool endsWithMap(const std::string& name) {
    return name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".map") == 0;
}

// The file Save as writes for the name typed: blanks at its ends dropped and
// ".map" appended unless it ends so in any case, so that the Load list and the
// main menu (which list "*.map", case ignored) show it under that name.
String mapFileName(const String& typed) {
    static const char* const blanks = " \t\r\n\v\f";
    std::string name(typed.c_str());
    const size_t first = name.find_first_not_of(blanks);
    if (first == std::string::npos) name.clear();
    else name = name.substr(first, name.find_last_not_of(blanks) - first + 1);
    if (!endsWithMap(name)) name += ".map";
    return String(name.c_str());
}

// ".map" alone: the name typed was empty or blanks.
bool blankName(const String& file) { return strcasecmp(file.c_str(), ".map") == 0; }

// The file and its temporary file (4 more characters) fit a file name.
constexpr size_t LongestMapFileName = NAME_MAX - 4;

// A map file name typed by the user stays a plain name in the pack's "Maps":
// no folder in it, so that checking it makes none.
bool plainFileName(const String& file) {
    if (file.length == 0 || file == "." || file == ".." || file.length > LongestMapFileName) return false;
    return std::strpbrk(file.c_str(), "/\\:") == nullptr && std::strstr(file.c_str(), "..") == nullptr;
}

// The last component of a path: the file's name as it is on disk.
String lastComponent(const String& path) {
    const char* slash = std::strrchr(path.c_str(), '/');
    return String(slash ? slash + 1 : path.c_str());
}

long sizeOnDisk(const String& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? long(info.st_size) : -1;
}

void fillPacks(Scene::HUDList* list, std::vector<String>& names) {
    listPacks(names);
    for (const String& name : names) list->addItem(name, 0, 0);
}

void fillFiles(Scene::HUDList* packs, Scene::HUDList* files, int32_t row, const char* folder, const char* pattern) {
    files->clear();
    if (row < 0 || uint32_t(row) >= packs->size()) return;
    std::list<DirectoryEntry> entries;
    if (!listDataFiles(packs->item(uint32_t(row)).text, folder, entries, pattern)) return;
    for (const DirectoryEntry& entry : entries)
        if (!entry.isDirectory) files->addItem(entry.name, 0, 0);  // a folder named "x.map" is no map
}

const String& selectedText(Scene::HUDList* list) { return list->item(uint32_t(list->selectedIndex())).text; }

bool hasSelection(Scene::HUDList* list) {
    const int32_t row = list->selectedIndex();
    return row >= 0 && uint32_t(row) < list->size();
}

}  // namespace

void Editor::startTool(EditorTool kind, int mode) {
    tool.replace(nullptr);
    tool.replace(makeEditorTool(kind, this, hudRoot, mode));
}

void Editor::onCommand(int command) {
    ++commands;
    // Any other command in between: a refused command given again asks again.
    const DropCommand drop = command == 101 ? NewMap : command == 106 ? QuitEditor : DropNone;
    if (drop != refusedWithoutBox) refusedWithoutBox = DropNone;
    switch (command) {
    case 101:
        if (!mayDropMap(NewMap)) break;
        removeVehicles();
        mapFile->reset();
        controlsChanged();
        // A new map has no file: Map > Save asks for one (Save as).
        packName = String();
        mapName = String();
        markSaved();
        break;
    case 102: openLoader(); break;
    case 103: quickSave(); break;
    case 104:
        afterSaveAs = DropNone;
        openSaver();
        break;
    case 105: openSettings(); break;
    case 106:
        if (game && mayDropMap(QuitEditor)) game->quit();
        break;
    case 107: exportFileList("export"); break;
    case 201: startTool(EditorTool::Terrain, 7); break;
    case 203: startTool(EditorTool::Terrain, 6); break;
    case 204: startTool(EditorTool::Terrain, 10); break;
    case 205:
        if (Scene::World* w = getWorld())
            if (w->relocateObjects() > 0) markEdited();
        break;
    case 206: startTool(EditorTool::Terrain, 11); break;
    case 301: startTool(EditorTool::ObjectAdd, 0); break;
    case 302: startTool(EditorTool::ObjectEdit, 0); break;
    case 401: startTool(EditorTool::Track, 3); break;
    case 403: startTool(EditorTool::Wire, 5); break;
    case 501: startTool(EditorTool::Vehicle, 12); break;
    case 601: startTool(EditorTool::Control, 14); break;
    case 602:
        if (!panelShown) {
            panelShown = true;
        } else {
            panelShown = false;
            if (panel) panel->setTool(0);
        }
        break;
    case 603:
        if (!panel) break;
        if (panelShown && panel->consoleActive()) {
            panel->setTool(0);
        } else {
            panel->setTool(32);
            panelShown = true;
        }
        break;
    case 604:
    case 605:
        if (!panel) break;
        panel->setTool(command == 604 ? 1 : 2);
        panelShown = true;
        break;
    case 606: openLoadCtd(); break;
    case 608:
        if (communicator) communicator->visible = communicator->visible ? 0 : 1;
        break;
    default: break;  // 202, 402, 607 and unknown ids do nothing
    }
}

bool Editor::quickSave() {
    // A map without a file is saved through Save as: nothing is written
    // until the user has named the file there.
    if (!hasSaveTarget()) {
        afterSaveAs = DropNone;
        if (!openSaver()) tellUser("The map has no file yet, and the layout has no Save as dialog: nothing was saved.");
        return false;
    }
    // A damaged map is never written by the quick save, whatever file the
    // save target names: only Save as, under a name the user chooses.
    if (mapFile->damaged) {
        tellUser("The map was damaged when it was loaded: Map > Save does not write it. Save it under a new name "
                 "with Map > Save as.");
        return false;
    }
    if (!saveMap(packName, mapName)) return false;
    markSaved();
    return true;
}

void Editor::markSaved() { savedEdits = edits; }

const char* Editor::commandName(DropCommand command) {
    switch (command) {
    case NewMap: return "Map > New map";
    case LoadMap: return "Map > Load";
    case QuitEditor: return "Map > Quit";
    case CloseWindow: return "Closing the window";
    default: return "The command";
    }
}

const char* Editor::commandAction(DropCommand command) {
    switch (command) {
    case NewMap: return "making a new map";
    case LoadMap: return "loading another map";
    case QuitEditor: return "quitting";
    case CloseWindow: return "closing the window";
    default: return "going on";
    }
}

const char* Editor::commandAgain(DropCommand command) {
    switch (command) {
    case NewMap: return "give Map > New map again at once to make a new map";
    case LoadMap: return "press Load again at once to load the map";
    case QuitEditor: return "give Map > Quit again at once to quit";
    case CloseWindow: return "close the window again at once to close it";
    default: return "give the command again at once to go on";
    }
}

bool Editor::mayDropMap(DropCommand command) {
    // A command given now ends the one that waited for Save as: it asks its
    // own question, or is carried out, or is cancelled.
    afterSaveAs = DropNone;
    const bool repeated = refusedWithoutBox == command && refusedAtEdits == edits;
    refusedWithoutBox = DropNone;
    if (!hasUnsavedEdits()) return true;
    if (repeated) {
        showMessage(String(commandName(command)) + " given again: carried out without saving; the changes that were "
                    "not saved are dropped.");
        return true;
    }
    // A damaged map is written only under a new name, like a map without a file.
    const bool target = hasSaveTarget() && !mapFile->damaged;
    const String action = commandAction(command);
    const String text =
        target ? "The map has changes that are not saved. Save them to " + packName + "::" + mapName + " before " +
                     action + "?"
        : hasSaveTarget()
            ? "The map has changes that are not saved, and it was damaged when it was loaded. Save it under a new "
              "name (Save as) before " + action + "?"
            : "The map has changes that are not saved, and it has no file yet. Save it under a name you choose "
              "(Save as) before " + action + "?";
    const int answer = Platform::askQuestion(text.c_str(), productName.c_str(), {"Save", "Discard", "Cancel"},
                                             KeepEditing);
    if (answer == Platform::QuestionNotShown) {
        // Without a box the user still has a way out: the same command again.
        refusedWithoutBox = command;
        refusedAtEdits = edits;
        showMessage(String(commandName(command)) +
                    " was not carried out: the map has unsaved changes, and no message box can ask about them. Save "
                    "first (Map > Save" + (target ? "" : " as") + "), or " + commandAgain(command) +
                    " without saving.");
        return false;
    }
    if (answer == DiscardEdits) return true;
    if (answer != SaveEdits) return false;
    if (target) return quickSave();
    // Save as first; the command follows once the map is written there.
    if (!openSaver()) {
        tellUser("The layout has no Save as dialog: the map was not saved, and " + action + " was not carried out.");
        return false;
    }
    afterSaveAs = command;
    showMessage("Choose a pack and a name for the map and press Save; then the editor goes on with " + action + ".");
    return false;
}

bool Editor::mayClose() {
    if (refusedWithoutBox != CloseWindow) refusedWithoutBox = DropNone;
    return mayDropMap(CloseWindow);
}

void Editor::onTerminationSignal(int signal) {
    if (!hasUnsavedEdits()) return;
    const String file = hasSaveTarget() ? packName + "::" + mapName + " is unchanged" : String("the map has no file");
    std::printf("%s: the program ends without saving; the changes to the map that were not saved are dropped (%s).\n",
                sys::terminationSignalName(signal), file.c_str());
    std::fflush(stdout);
}

void Editor::showMessage(const String& text) {
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
    message = text;
    messageTime = MessageSeconds;
    messageElapsed = 0;
}

void Editor::withdrawMessage(const String& lead) {
    if (std::strncmp(message.c_str(), lead.c_str(), lead.length) == 0) {
        message = String();
        messageTime = 0;
    }
}

void Editor::tellUser(const String& text) {
    showMessage(text);
    Platform::showMessageBox(text.c_str(), productName.c_str());
}

bool Editor::saveMap(const String& pack, const String& file, String* written) {
    if (!plainFileName(file)) {
        tellUser("Refused map file name " + file);
        return false;
    }
    if (refuseLostPack(pack, file)) return false;
    if (EditorFeature* active = tool.tool()) active->beforeSave();
    const String target = dataWritePath(pack, "Maps/" + file);
    // A damaged map is written only under another name than the file it was
    // read from, so the intact original is never replaced by what was left.
    if (mapFile->damaged && (target.empty() || mapFile->source.empty() ||
                             sys::resolvePath(mapFile->source.c_str()) == target.c_str())) {
        tellUser("The map was damaged when it was loaded, so it is not saved over " + pack + "::" + file +
                 ". Save it under a new name with Map > Save as.");
        return false;
    }
    if (!target.empty() && refuseProtectedMap(pack, file, target)) return false;
    // The map goes to a temporary file beside the target; the old file is
    // replaced only by a complete new one, with the old one's owner and
    // permission bits. Open, size check, rename and clean-up all use these
    // two resolved paths.
    const String temporary = target.empty() ? String() : writePath(target + ".tmp");
    struct stat old;
    const bool existed = !target.empty() && ::stat(target.c_str(), &old) == 0;
    // The name as it is on disk (a name typed in another case replaces that file).
    const String onDisk = target.empty() ? file : lastComponent(target);
    const uint16_t revision = mapFile->header.revision;
    bool done = !temporary.empty();
    FileStream* stream = nullptr;
    if (done) {
        try {
            stream = new FileStream(temporary, 2);
        } catch (const StreamError&) {
            done = false;
        }
    }
    const bool created = stream != nullptr;
    long length = -1;
    if (stream) {
        try {
            mapFile->save(*stream, pack, baseName(onDisk));
            length = stream->tell();
        } catch (const StreamError&) {
            done = false;
        }
        stream->close();
        delete stream;
    }
    if (done && sizeOnDisk(temporary) != length) done = false;
    if (done && existed) {
        if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
            ::chown(temporary.c_str(), old.st_uid, old.st_gid) != 0) {
            // Only the owner's right to change it: the new file stays the writer's.
        }
        if (::chmod(temporary.c_str(), old.st_mode & 07777) != 0) done = false;
    }
    if (done && std::rename(temporary.c_str(), target.c_str()) != 0) done = false;
    if (!done) {
        if (created) std::remove(temporary.c_str());
        mapFile->header.revision = revision;
        tellUser("Cannot save map " + pack + "::" + file +
                 (existed ? String(": the old map file is unchanged") : String(": nothing was written")) +
                 (target.empty() ? String(".") : " (" + target + ")."));
        return false;
    }
    if (written) *written = onDisk;
    if (Scene::World* w = getWorld()) {
        const std::vector<Scene::LineCut> cuts = Scene::lineCuts(*w);
        String said;
        if (!cuts.empty())
            said = "Saved " + pack + "::" + onDisk + " with the line cut " + Scene::describeCuts(cuts) +
                   ": a train stops there until " + Scene::whatMendsCuts(cuts) + ".";
        if (!w->keptCoursesDamage.empty()) {
            String lost = "the courses of deleted track that were damaged when the map was opened are left "
                          "out; those read before the damage are kept.";
            const std::vector<Vector3D> open = Scene::stillNamedByNoCut(*w, w->keptCoursesLostAt);
            if (!open.empty())
                lost += " The places where a lost course showed the line cut are no longer named; they are among "
                        "the free ends of track, at no buffer stop, that a train reaches " +
                        Scene::placesInWords(open) + ".";
            said = said.empty() ? "Saved " + pack + "::" + onDisk + ": " + lost : said + " In the save, " + lost;
            w->keptCoursesDamage = String();
            w->keptCoursesLostAt.clear();
        }
        if (!said.empty()) showMessage(said);
    }
    return true;
}

bool Editor::refuseProtectedMap(const String& pack, const String& file, const String& path) {
    if (!fileExists(path) || sys::isDirectory(path.c_str()) || ::access(path.c_str(), W_OK) == 0) return false;
    tellUser("Cannot save map " + pack + "::" + file +
             ": the file is write-protected, so it is not replaced; the changes are not saved (" + path + ").");
    return true;
}

bool Editor::refuseLostPack(const String& pack, const String& file) {
    const String folder = lostPackFolder(pack);
    if (folder.empty()) return false;
    tellUser("Cannot save map " + pack + "::" + file + ": the pack's folder " + folder +
             " is gone; nothing was written. Put the folder back and save again, or save the map into another pack "
             "with Map > Save as.");
    return true;
}

void Editor::reportKeptCoursesDamage(const String& pack, const String& file) {
    const Scene::World* w = getWorld();
    if (!w || w->keptCoursesDamage.empty()) return;
    showMessage("Map " + pack + "::" + file +
                ": the courses of deleted track kept after its body are damaged; what was read before the damage "
                "is kept. A piece laid at a place whose course was lost takes it only where it runs on in line, and "
                "Map > Save keeps only the courses that were read.");
}

void Editor::reportDamagedMap(const String& pack, const String& file) {
    tellUser("Map " + pack + "::" + file +
             " is damaged: only what was read before the damage is shown. Map > Save will not write over it; "
             "use Map > Save as to keep your work under a new name.");
}

String Editor::carryPreview(const String& pack, const String& file) {
    const String picture = "Maps/" + baseName(file) + ".png";
    std::vector<String> added{"Maps/" + file};
    const FileKey key = hashPackFile(pack, "/" + picture);
    const FileKey old = mapFile->header.previewKey;
    String missing;
    if (old != 0 && old != key && dataFilePath(key).empty()) {
        if (FileStream* in = openDataFile(old)) {
            if (copyToDataFile(*in, pack, picture)) added.push_back(picture);
            else missing = "its preview picture " + pack + "::" + picture;
            delete in;
        }
    }
    if (!addPackFiles(pack, added)) {
        missing = missing + (missing.empty() ? "" : " and ") + "the pack's file list " + pack + "::files.dat";
    }
    return missing;
}

bool Editor::mayReplace(const String& pack, const String& file) {
    // Looked up without making a folder: the question may be cancelled.
    const String path = dataWritePlace(pack, "Maps/" + file);
    // No map there (a folder of that name is none: the save fails and says so).
    if (path.empty() || !fileExists(path) || sys::isDirectory(path.c_str())) return true;
    // A file the user may not write is not replaced: no question, the box says why.
    if (refuseProtectedMap(pack, file, path)) return false;
    // The map's own file: that is what Map > Save writes too.
    if (hasSaveTarget() && dataWritePlace(packName, "Maps/" + mapName) == path) return true;
    // The file as the lists show it (the name may have been typed in another case).
    const String name = pack + "::" + lastComponent(path);
    const int answer = Platform::askQuestion((name + " exists. Replace it?").c_str(), productName.c_str(),
                                             {"Replace", "Cancel"}, 1);
    if (answer == 0) return true;
    if (answer == Platform::QuestionNotShown)
        showMessage("Save as: " + name + " exists, and no message box can be shown to ask whether to replace it. "
                    "Nothing was saved; choose another name.");
    return false;
}

// ------------------------------------------------------------------ dialogs

void Editor::openLoader() {
    auto* frame = Scene::findControl<Scene::HUDFrame>(hudRoot, "loader");
    auto* packs = Scene::findControl<Scene::HUDList>(hudRoot, "loader_pack");
    auto* files = Scene::findControl<Scene::HUDList>(hudRoot, "loader_file");
    auto* load = Scene::findControl<Scene::HUDButton>(hudRoot, "loader_load");
    if (!frame || !packs || !files || !load) return;
    frame->setCloseCallback(this, &Editor::onLoaderClosed);
    packs->setSelectCallback(this, &Editor::onLoaderPackSelected);
    load->setCallback(this, &Editor::onLoaderLoad);
    frame->visible = true;
    packs->clear();
    files->clear();
    fillPacks(packs, packNames);
}

bool Editor::openSaver() {
    auto* frame = Scene::findControl<Scene::HUDFrame>(hudRoot, "saver");
    auto* packs = Scene::findControl<Scene::HUDList>(hudRoot, "saver_pack");
    auto* files = Scene::findControl<Scene::HUDList>(hudRoot, "saver_file");
    auto* name = Scene::findControl<Scene::HUDText>(hudRoot, "saver_name");
    auto* save = Scene::findControl<Scene::HUDButton>(hudRoot, "saver_save");
    if (!frame || !packs || !files || !name || !save) return false;
    frame->setCloseCallback(this, &Editor::onSaverClosed);
    packs->setSelectCallback(this, &Editor::onSaverPackSelected);
    files->setSelectCallback(this, &Editor::onSaverFileSelected);
    save->setCallback(this, &Editor::onSaverSave);
    frame->visible = true;
    packs->clear();
    files->clear();
    fillPacks(packs, packNames);
    name->value = "";
    return true;
}

void Editor::openSettings() {
    auto* frame = Scene::findControl<Scene::HUDFrame>(hudRoot, "settings");
    auto* name = Scene::findControl<Scene::HUDText>(hudRoot, "setname");
    auto* creator = Scene::findControl<Scene::HUDText>(hudRoot, "setcreator");
    auto* major = Scene::findControl<Scene::HUDText>(hudRoot, "setversion0");
    auto* minor = Scene::findControl<Scene::HUDText>(hudRoot, "setversion1");
    auto* description = Scene::findControl<Scene::HUDText>(hudRoot, "setdescription");
    auto* revision = Scene::findControl<Scene::HUDLabel>(hudRoot, "setversion2");
    if (!frame || !name || !creator || !major || !minor || !description || !revision) return;
    frame->setCloseCallback(this, &Editor::onSettingsClosed);
    frame->visible = true;
    const MapHeader& header = mapFile->header;
    name->value = String::format("%s", header.name.c_str());
    creator->value = String::format("%s", header.creator.c_str());
    description->value = String::format("%s", header.description.c_str());
    major->value = String::format("%d", int(header.majorVersion));
    minor->value = String::format("%d", int(header.minorVersion));
    revision->text = String::format("%d", int(header.revision));
}

void Editor::openLoadCtd() {
    auto* frame = mandatory<Scene::HUDFrame>(hudRoot, "loadctd");
    auto* packs = mandatory<Scene::HUDList>(hudRoot, "loadctd_pack");
    auto* files = mandatory<Scene::HUDList>(hudRoot, "loadctd_file");
    auto* load = mandatory<Scene::HUDButton>(hudRoot, "loadctd_load");
    frame->setCloseCallback(this, &Editor::onLoadCtdClosed);
    packs->setSelectCallback(this, &Editor::onLoadCtdPackSelected);
    load->setCallback(this, &Editor::onLoadCtdLoad);
    frame->visible = true;
    packs->clear();
    files->clear();
    fillPacks(packs, packNames);
}

void Editor::onLoaderClosed(int32_t) { hide(Scene::findControl<Scene::HUDFrame>(hudRoot, "loader")); }
void Editor::onSaverClosed(int32_t) {
    // Closed without saving: the command that waited for the save is dropped.
    afterSaveAs = DropNone;
    hide(Scene::findControl<Scene::HUDFrame>(hudRoot, "saver"));
}
void Editor::onLoadCtdClosed(int32_t) { hide(Scene::findControl<Scene::HUDFrame>(hudRoot, "loadctd")); }

void Editor::onLoaderPackSelected(int32_t, int32_t row) {
    auto* packs = Scene::findControl<Scene::HUDList>(hudRoot, "loader_pack");
    auto* files = Scene::findControl<Scene::HUDList>(hudRoot, "loader_file");
    if (packs && files) fillFiles(packs, files, row, "Maps", "*.map");
}

void Editor::onSaverPackSelected(int32_t, int32_t row) {
    auto* packs = Scene::findControl<Scene::HUDList>(hudRoot, "saver_pack");
    auto* files = Scene::findControl<Scene::HUDList>(hudRoot, "saver_file");
    auto* name = Scene::findControl<Scene::HUDText>(hudRoot, "saver_name");
    if (!packs || !files || !name) return;
    name->value = "";
    fillFiles(packs, files, row, "Maps", "*.map");
}

void Editor::onLoadCtdPackSelected(int32_t, int32_t row) {
    auto* packs = Scene::findControl<Scene::HUDList>(hudRoot, "loadctd_pack");
    auto* files = Scene::findControl<Scene::HUDList>(hudRoot, "loadctd_file");
    if (packs && files) fillFiles(packs, files, row, "Activities", "*.ctd");
}

void Editor::onSaverFileSelected(int32_t, int32_t row) {
    auto* files = Scene::findControl<Scene::HUDList>(hudRoot, "saver_file");
    auto* name = Scene::findControl<Scene::HUDText>(hudRoot, "saver_name");
    if (!files || !name || row < 0 || uint32_t(row) >= files->size()) return;
    name->value = files->item(uint32_t(row)).text;
}

void Editor::onLoaderLoad(int32_t) {
    auto* packs = Scene::findControl<Scene::HUDList>(hudRoot, "loader_pack");
    auto* files = Scene::findControl<Scene::HUDList>(hudRoot, "loader_file");
    auto* frame = Scene::findControl<Scene::HUDFrame>(hudRoot, "loader");
    if (!packs || !files || !frame || !hasSelection(packs) || !hasSelection(files)) return;
    loadAfterSave[0] = selectedText(packs);
    loadAfterSave[1] = selectedText(files);
    if (!mayDropMap(LoadMap)) {
        // Cancelled: the dialog stays open. Answered Save on a map without a
        // file: Save as comes to the front, and the chosen map is loaded
        // once the map is saved there.
        if (afterSaveAs == LoadMap) hide(frame);
        return;
    }
    loadMap(loadAfterSave[0], loadAfterSave[1]);
    hide(frame);
}

void Editor::loadMap(const String& pack, const String& file) {
    if (FileStream* stream = openDataFile(pack, "Maps/" + file)) {
        removeVehicles();
        const bool whole = mapFile->load(*stream);
        delete stream;
        controlsChanged();
        // Map > Save now writes to the map just loaded, never to the one before.
        packName = pack;
        mapName = file;
        markSaved();
        if (!whole) reportDamagedMap(pack, file);
        else reportKeptCoursesDamage(pack, file);
    }
}

void Editor::onSaverSave(int32_t) {
    auto* packs = Scene::findControl<Scene::HUDList>(hudRoot, "saver_pack");
    auto* name = Scene::findControl<Scene::HUDText>(hudRoot, "saver_name");
    auto* frame = Scene::findControl<Scene::HUDFrame>(hudRoot, "saver");
    if (!packs || !name || !frame) return;
    // Each refusal below keeps the dialog open, writes nothing and says why.
    if (!hasSelection(packs)) {
        showMessage("Save as: choose a pack for the map. Nothing was saved.");
        return;
    }
    const String file = mapFileName(name->value);
    if (blankName(file)) {
        showMessage("Save as: type a name for the map. Nothing was saved.");
        return;
    }
    // Checked before any path is looked up, so a refused name makes no folder.
    if (!plainFileName(file)) {
        showMessage("Save as: \"" + file +
                    "\" is no map file name (it holds \"/\", \"\\\", \":\" or \"..\", or is over " +
                    String::format("%d", int(LongestMapFileName)) + " characters). Nothing was saved.");
        return;
    }
    const String pack = selectedText(packs);
    // Asked before the question about replacing a file the lists do not show.
    if (refuseLostPack(pack, file) || !mayReplace(pack, file)) return;
    // A failed save keeps the dialog open and the save target as it was;
    // saveMap has told the user why.
    String written;
    if (!saveMap(pack, file, &written)) return;
    const String missing = carryPreview(pack, written);
    mapFile->damaged = false;
    packName = pack;
    mapName = written;
    markSaved();
    hide(frame);
    if (!missing.empty())
        tellUser("Saved the map as " + pack + "::" + written + ", but could not write " + missing +
                 ": the main menu shows the map without its preview picture.");
    // The command whose question was answered with Save goes on now.
    const DropCommand next = afterSaveAs;
    afterSaveAs = DropNone;
    switch (next) {
    case NewMap: onCommand(101); break;
    case LoadMap: loadMap(loadAfterSave[0], loadAfterSave[1]); break;
    case QuitEditor: onCommand(106); break;
    case CloseWindow:
        if (game) game->quit();
        break;
    default: break;
    }
}

void Editor::onSettingsClosed(int32_t) {
    auto* frame = Scene::findControl<Scene::HUDFrame>(hudRoot, "settings");
    auto* name = Scene::findControl<Scene::HUDText>(hudRoot, "setname");
    auto* creator = Scene::findControl<Scene::HUDText>(hudRoot, "setcreator");
    auto* major = Scene::findControl<Scene::HUDText>(hudRoot, "setversion0");
    auto* minor = Scene::findControl<Scene::HUDText>(hudRoot, "setversion1");
    auto* description = Scene::findControl<Scene::HUDText>(hudRoot, "setdescription");
    auto* revision = Scene::findControl<Scene::HUDLabel>(hudRoot, "setversion2");
    if (!frame || !name || !creator || !major || !minor || !description || !revision) return;
    MapHeader& header = mapFile->header;
    const MapHeader before = header;
    header.name = name->value;
    header.creator = creator->value;
    header.majorVersion = uint8_t(std::strtoul(major->value.c_str(), nullptr, 10));
    header.minorVersion = uint8_t(std::strtoul(minor->value.c_str(), nullptr, 10));
    header.description = description->value;
    if (header.name != before.name || header.creator != before.creator || header.description != before.description ||
        header.majorVersion != before.majorVersion || header.minorVersion != before.minorVersion)
        markEdited();
    hide(frame);
}

void Editor::onLoadCtdLoad(int32_t) {
    auto* packs = Scene::findControl<Scene::HUDList>(hudRoot, "loadctd_pack");
    auto* files = Scene::findControl<Scene::HUDList>(hudRoot, "loadctd_file");
    auto* frame = Scene::findControl<Scene::HUDFrame>(hudRoot, "loadctd");
    if (!packs || !files || !frame || !hasSelection(packs) || !hasSelection(files)) return;
    if (FileStream* stream = openDataFile(selectedText(packs), "Activities/" + selectedText(files))) {
        if (!controls.empty() && controls.front()) controls.front()->loadXmlData(stream);
        delete stream;
    }
    hide(frame);
}
