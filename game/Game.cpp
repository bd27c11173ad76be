/*
 * Runs the program between the render engine and the game mode. When the device is ready it makes
 * the world and lists the maps with their activities; a menu click then makes a mode through one
 * of the replaceable make functions, and from that point on the mode gets the updates, drawing and
 * input. The menu's drawing and its click test compute the same layout separately, so a change to
 * one needs the same change in the other. Handlers set menuChanged and drawMenu clears it, which
 * lets an idle menu go without redrawing.
 */
#include "game/Game.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <list>
#include "foundation/Clock.h"
#include "foundation/DataFiles.h"
#include "foundation/PackIndex.h"
#include "game/Explore.h"
#include "train/Consist.h"
#include "game/GameType.h"
#include "game/MapFile.h"
#include "hud/HUDControl.h"
#include "platform/sys/TerminationSignal.h"
#include "render/RenderEngine.h"
#include "render/RenderWindow.h"
#include "scene/World.h"

namespace {

GameType* newExplore(Game* game, const MapListEntry& map) {
    // A packaged map is listed with its key and empty names, a loose one with names and key 0, so
    // the key decides which constructor can find it.
    if (map.key != 0) return new Explore(game, map.key);
    return new Explore(game, map.pack, map.file);
}

String lowerCase(const String& text) {
    String copy = text;
    // Only the ASCII letters A to Z change; other bytes stay, so names that differ in the case of
    // an accented letter do not match.
    for (uint32_t i = 0; i < copy.length; i++)
        if (copy.data[i] >= 'A' && copy.data[i] <= 'Z') copy.data[i] = char(copy.data[i] - 'A' + 'a');
    return copy;
}

// Whether an activity naming (mapPack, mapFile) belongs under the map. A loose
// activity names loose maps without regard to letter case, a packaged one exactly.
bool activityMatches(const MapListEntry& map, const String& mapPack, const String& mapFile, bool looseActivity) {
    // The list holds no names for a packaged map, so the activity's names are hashed into a key
    // and the keys compared.
    if (map.key != 0) return hashPackFile(mapPack, "/Maps/" + mapFile) == map.key;
    if (looseActivity) return lowerCase(mapPack) == lowerCase(map.pack) && lowerCase(mapFile) == lowerCase(map.file);
    return mapPack == map.pack && mapFile == map.file;
}

Vector2D v(float x, float y) { return Vector2D(x, y); }

const uint32_t Button = 0xFFEECC22, Black = 0xFF000000, Pale = 0xFFFFEECC;

}  // namespace

// The activity reader and the editor and activity modes connect themselves
// in activity/ActivityStart.cpp and editor/EditorStart.cpp.
GameType* (*Game::makeExplore)(Game*, const MapListEntry&) = newExplore;
double (*Game::clock)() = getTime;

// Starting from the present time gives the first update a sensible moment to measure its time
// limit from.
Game::Game() : lastUpdateEnd(clock()) {}

Game::~Game() {
    // The mode goes before the world: its destructor destroys vehicles and the map file, which was
    // made with a pointer to that world.
    delete mode;
    mode = nullptr;
    delete world;
    world = nullptr;
    mapList.clear();
}

void Game::quit() {
    // Set even when there is no window, and it keeps endOnTerminationSignal from acting on the
    // same signal every frame.
    quitting = true;
    if (window) window->quit();
}

// ------------------------------------------------------------------ the map list

void Game::onDeviceReady() {
    // The list waits for the device because the previews are textures fetched from the engine.
    world = new Scene::World(engine, this);
    buildMapList();
}

// Works in two passes: the maps of all packs first, then the activities, since an activity may
// name a map of a pack that comes later. It appends to mapList, so a second call would list the
// maps twice.
void Game::buildMapList() {
    std::vector<String> packs;
    listPacks(packs);
    auto addMap = [this](FileStream* stream, FileKey key, const String& pack, const String& file) {
        MapHeader header = readMapHeader(stream);
        // addMap takes over the stream and deletes it here, before the validity test, so that a
        // rejected map leaves nothing open.
        delete stream;
        if (!header.valid()) return;
        MapListEntry entry;
        entry.key = key;
        entry.pack = pack;
        entry.file = file;
        entry.name = header.name;
        entry.creator = header.creator;
        entry.description = header.description;
        // A loose map's preview is "Maps/<map name>.png": made from that name, its
        // key gives the name to a message about an unreadable preview. The
        // editor names that picture in every map it saves, whether or not one
        // was ever made, so a loose map without it is listed without a preview
        // and nothing is looked for.
        if (!pack.empty() && file.length > 4) hashPackFile(pack, "/Maps/" + file.substr(0, file.length - 4) + ".png");
        const bool picture = header.previewKey && (key != 0 || dataFileExists(header.previewKey));
        entry.preview = engine && picture ? engine->getTexture(header.previewKey) : nullptr;
        mapList.push_back(entry);
    };
    // Within a pack the loose files come first, with key 0 and their names; the packaged ones
    // follow with their key and empty names.
    for (const String& pack : packs) {
        std::list<DirectoryEntry> files;
        if (listDataFiles(pack, "Maps", files, "*.map"))
            for (const DirectoryEntry& f : files)
                if (!f.isDirectory) addMap(openDataFile(pack, "Maps/" + f.name), 0, pack, f.name);
        for (FileKey key : packMapList(pack))
            if (FileStream* stream = openDataFile(key)) addMap(stream, key, String(), String());
    }
    auto addActivity = [this](FileStream* stream, FileKey key, const String& pack, const String& file) {
        ActivityHeader header = readActivityHeader(stream);
        delete stream;
        if (!header.valid) return;
        ActivityListEntry entry;
        entry.key = key;
        entry.pack = pack;
        entry.file = file;
        entry.mapPack = header.mapPack;
        entry.mapFile = header.mapFile;
        entry.name = header.name;
        // There is no break, so the activity is copied to each map that matches; one that matches
        // none does not appear in the menu.
        for (MapListEntry& map : mapList)
            if (activityMatches(map, header.mapPack, header.mapFile, key == 0)) map.activities.push_back(entry);
    };
    for (const String& pack : packs) {
        std::list<DirectoryEntry> files;
        if (listDataFiles(pack, "Activities", files, "*.act"))
            for (const DirectoryEntry& f : files) {
                if (f.isDirectory) continue;
                if (FileStream* stream = openDataFile(pack, "Activities/" + f.name)) addActivity(stream, 0, pack, f.name);
            }
        for (FileKey key : packActivityList(pack))
            if (FileStream* stream = openDataFile(key)) addActivity(stream, key, String(), String());
    }
}

// ------------------------------------------------------------------ the frame

void Game::planSubsteps(float dt, unsigned* count, float* step) {
    // The count is rounded down and the time shared out evenly, so no game time is lost but a step
    // can be longer than MaxStep. With dt 0.5 the quotient is just under 2.5, which gives 2 steps
    // of 0.25 s; a dt of 0.2 or less stays one step.
    if (dt > MaxStep) {
        *count = unsigned(std::floor(double(dt) / double(MaxStep)));
        if (*count == 0) *count = 1;
        *step = float(double(dt) / *count);
    } else {
        *count = 1;
        *step = dt;
    }
}

void Game::endOnTerminationSignal() {
    const int signal = sys::terminationSignal();
    if (!signal || quitting) return;
    // This has to come before quit(), because lastWords says nothing once quitting is set.
    lastWords(signal);
    quit();
}

void Game::lastWords(int signal) {
    if (mode && !quitting) mode->onTerminationSignal(signal);
}

void Game::update(float frameSeconds) {
    endOnTerminationSignal();
    // From here on time is game time: at a multiplier of 4 a frame of 0.1 s becomes 0.4 s and is
    // cut into 2 steps of 0.2 s.
    float dt = float(world ? world->timeMultiplier : 1u) * frameSeconds;
    unsigned count = 1;
    float step = dt;
    planSubsteps(dt, &count, &step);
    for (unsigned i = 0; i < count; i++) {
        // The mode moves first, then the sounds and the world follow with the same step, and
        // postUpdate sees the result of all three.
        if (mode) mode->update(step);
        updateAllConsistSounds(step);
        if (world) world->update(step);
        if (mode) mode->postUpdate(step);
        // Drops the remaining substeps once more than 0.2 s of real time have passed since the
        // previous update ended, drawing included. On a slow machine the game then runs slower
        // instead of falling further behind with each frame. The test comes after the work, so at
        // least one substep is done.
        if (clock() > lastUpdateEnd + MaxStep) break;
    }
    lastUpdateEnd = clock();
}

void Game::render() {
    if (world) world->render();
}

void Game::drawOverlay() {
    if (minimised) return;
    // Later drawing covers earlier: the debug panels lie lowest, then the HUD's widgets, then the
    // mode's overlay or the menu.
    if (mode) mode->drawDebugPanels();
    if (world && world->hudRoot) world->hudRoot->draw(1.0f);
    if (mode) {
        mode->drawOverlay();
        return;
    }
    drawMenu();
}

int Game::screenWidth() const { return engine ? engine->settings.width : 1000; }
int Game::screenHeight() const { return engine ? engine->settings.height : 950; }

int Game::menuColumn() const {
    // 200 pixels from 1010 pixels on; narrower, so that the map's frame (to
    // W - 5) holds its buttons and activity list.
    return std::max(1, std::min(200, (screenWidth() - 410) / 3));
}

bool Game::needsRedraw() { return mode != nullptr || menuChanged; }

bool Game::hudShowsWidgets() const {
    if (!world || !world->hudRoot) return false;
    // Only the root's direct children are looked at; a visible widget inside a hidden child does
    // not count.
    for (const Scene::HUDControl* child : world->hudRoot->children)
        if (child->visible) return true;
    return false;
}

void Game::drawMenu() {
    menuChanged = false;
    Render::RenderEngine* e = engine;
    if (!e) return;
    const float W = float(screenWidth()), H = float(screenHeight());
    auto rect = [e](float l, float t, float r, float b, uint32_t fill, uint32_t border,
                    Render::Texture* texture = nullptr) {
        e->drawRect(v(l, t), v(r, b), Color32(fill), Color32(border), texture, v(0, 0), v(1, 1));
    };
    auto text = [e](float l, float t, float r, float b, const String& s, unsigned height, uint32_t colour,
                    int8_t align) { e->drawText(v(l, t), v(r, b), s, height, Color32(colour), align); };

    rect(0, 0, W, H, 0xFFEEEEE0, 0);
    rect(W - 200, 15, W - 15, 35, Button, Black);
    text(W - 200, 15, W - 15, 35, arcadeMode ? "Arcade mode" : "Realistic mode", 16, Black, 0);
    rect(W - 400, 15, W - 215, 35, Button, Black);
    text(W - 400, 15, W - 215, 35, aiMode ? "AI mode" : "Player mode", 16, Black, 0);
    rect(22, 22, 42, 42, Button, Black);
    rect(22, H - 42, 42, H - 22, Button, Black);
    rect(22, 42, 42, H - 42, Pale, Black);
    const size_t n = mapList.size();
    if (n) {
        // The bar between the two arrow buttons is split into one equal share per map, and the
        // thumb covers the share of firstRow. With H 950 and 4 maps a share is 866 / 4 = 216.5
        // pixels, so for firstRow 1 the thumb starts at 258.5.
        float s = (H - 84) / float(n), f = float(firstRow);
        rect(22, 42 + s * f, 42, 42 + s * f + s, Button, Black);
    }
    e->drawTriangle(v(27, 37), v(32, 27), v(37, 37), Color32(Black), Color32(Black));
    e->drawTriangle(v(27, H - 37), v(32, H - 27), v(37, H - 37), Color32(Black), Color32(Black));

    // i is the index in the list and k the place on the screen: the first row shown starts at y 50
    // and each next one 360 pixels lower.
    for (size_t i = firstRow, k = 0; i < n; i++, k++) {
        const MapListEntry& map = mapList[i];
        const float T = 50.0f + 360.0f * float(k);
        const bool selected = i == selectedRow;
        if (selected) rect(45, T + 5, W - 5, T + 355, 0xFFF8F8F8, 0);
        rect(62, T + 22, 378, T + 338, 0xFFFFFFFF, Black, map.preview);
        text(400, T + 22, W, T + 52, map.name, 22, Black, -1);
        text(400, T + 52, W, T + 72, map.description, 16, Black, -1);
        const float c = float(menuColumn()), right = 400 + 3 * c;
        rect(400, T + 72, 395 + c, T + 89, Button, Black);
        text(475, T + 73, 395 + c, T + 89, "Explore", 16, Black, -1);
        // Only loose maps offer the editor; menuClick repeats this test, so the empty place does
        // not react either.
        if (map.key == 0) {
            rect(400 + c, T + 72, 395 + 2 * c, T + 89, Button, Black);
            text(475 + c, T + 73, 395 + 2 * c, T + 89, "Editor", 16, Black, -1);
        }
        if (!map.activities.empty()) {
            rect(400 + 2 * c, T + 72, right, T + 89, Button, Black);
            text(475 + 2 * c, T + 73, right, T + 89, "Activity", 16, Black, -1);
            rect(400, T + 92, right, T + 338, Pale, 0);
            for (size_t j = 0; j < map.activities.size(); j++) {
                // The activities fill three columns row by row: number 4 falls in column 1 of row
                // 1, at x 400 + c and y T + 112.
                float x0 = 400.0f + c * float(j % 3), y0 = T + 92 + 20.0f * float(j / 3);
                bool chosen = selected && j == selectedActivity;
                if (chosen) rect(x0, y0, x0 + c, y0 + 20, 0xFF003377, 0);
                text(x0 + 5, y0 + 1, x0 + c - 5, y0 + 20, map.activities[j].name, 16, chosen ? 0xFFFFFFFF : Black, -1);
            }
            // The border is drawn after the entries, as the highlight of a chosen one would
            // otherwise paint over it. The row's own border below comes last for the same reason.
            rect(400, T + 92, right, T + 338, 0, Black);
        }
        if (selected) rect(45, T + 5, W - 5, T + 355, 0, Black);
    }
}

// ------------------------------------------------------------------ input

void Game::onMouseDown(const ScreenPoint& position, uint16_t button, bool shift, bool ctrl, uint8_t reserved) {
    menuChanged = true;
    // The mode draws its panels over the widgets: a press on one is the
    // mode's, whatever widget lies hidden under it.
    const bool overWidgets = mode && mode->drawsOver(position);
    if (!overWidgets && world && world->hudRoot && world->hudRoot->onMouseDown(position, button, shift, ctrl, reserved))
        return;
    if (button == 8 && firstRow > 0) firstRow--;
    // Adding to firstRow rather than subtracting from the size keeps the test right for an empty
    // list, where size - 1 would wrap around.
    if (button == 16 && firstRow + 1 < mapList.size()) firstRow++;
    if (mode) {
        mode->onMouseDown(position, button, shift, ctrl, reserved);
        return;
    }
    if (button == 1) menuClick(position.x, position.y);
}

void Game::menuClick(int x, int y) {
    const int W = screenWidth(), H = screenHeight();
    const uint32_t n = uint32_t(mapList.size());
    // Tests the strip of the scroll bar: the top and bottom 20 pixels step by one map, the part
    // between jumps to the map whose share was hit.
    if (x > 22 && x < 42 && y > 22 && y < H - 22) {
        if (y < 42) {
            if (firstRow > 0) firstRow--;
        } else if (y > H - 42) {
            if (firstRow + 1 < n) firstRow++;
        } else if (n) {
            // Reverses drawMenu's thumb position: with H 950 and 4 maps, y 300 gives 258 / 216.5,
            // so row 1. At y = H - 42 the result can reach n, hence the limit to the last map.
            uint32_t row = uint32_t(std::floor(float(y - 42) / (float(H - 84) / float(n))));
            firstRow = row < n ? row : n - 1;
        }
    }
    if (y >= 16 && y <= 34) {
        if (x >= W - 199 && x <= W - 16) arcadeMode = !arcadeMode;
        if (x >= W - 399 && x <= W - 216) aiMode = !aiMode;
    }
    // Everything left of the rows ends here, so a press on the scroll bar selects no map.
    if (x <= 45) return;
    for (uint32_t i = firstRow, k = 0; i < n; i++, k++) {
        const int T = 50 + 360 * int(k);
        // Rows run downwards, so once one starts below the press no later one can hold it. This
        // also ends a press on the two mode buttons, which lie above the first row.
        if (T > y) break;
        if (y > T + 300) continue;
        if (i != selectedRow) {
            selectedRow = i;
            // The index belongs to the list of the row selected before and would point at an
            // unrelated activity here.
            selectedActivity = None;
        }
        const MapListEntry& map = mapList[i];
        const int c = menuColumn();
        if (y > T + 72 && y < T + 89) {
            if (x >= 401 && x <= 399 + c) {
                if (makeExplore) startMode(makeExplore(this, map));
                else std::printf("The explore mode is not available in this build\n");
            } else if (x >= 401 + c && x <= 399 + 2 * c && map.key == 0) {
                if (makeEditor) startMode(makeEditor(this, map));
                else std::printf("The editor is not available in this build\n");
            } else if (x >= 401 + 2 * c && x <= 399 + 3 * c && selectedActivity < map.activities.size()) {
                // Needs an activity chosen by an earlier press: after a change of row
                // selectedActivity is None, 0xFFFF, which fails the size test above.
                if (makeActivity) startMode(makeActivity(this, map.activities[selectedActivity], aiMode));
                else std::printf("Activities are not available in this build\n");
            }
            return;
        }
        for (size_t j = 0; j < map.activities.size(); j++) {
            int x0 = 400 + c * int(j % 3), y0 = T + 92 + 20 * int(j / 3);
            // Neighbouring cells share their edges, and the break gives a press on such an edge to
            // the cell with the lower index.
            if (y >= y0 && y <= y0 + 20 && x >= x0 && x <= x0 + c) {
                selectedActivity = uint32_t(j);
                break;
            }
        }
        return;
    }
}

void Game::startMode(GameType* newMode) {
    // A null mode leaves the menu in place. No earlier mode is deleted here; the only caller is
    // menuClick, which is reached only while mode is null.
    if (newMode) mode = newMode;
}

void Game::onChar(char c) {
    menuChanged = true;
    // The character goes to both the focused widget and the mode; unlike a mouse press, it is not
    // held back when a widget takes it.
    if (Scene::HUDControl* focused = Scene::HUDControl::focused()) focused->onChar(c);
    if (mode) mode->onChar(c);
}

void Game::onKeyDown(uint16_t key, bool shift, bool ctrl) {
    menuChanged = true;
    if (mode) mode->onKeyDown(key, shift, ctrl);
}

void Game::onKeyUp(uint16_t key) {
    menuChanged = true;
    if (mode) mode->onKeyUp(key);
}

void Game::onMouseMove(const ScreenPoint& position, const ScreenPoint& delta, uint16_t buttonMask, bool shift,
                       bool ctrl, uint8_t reserved) {
    // The engine reports the mouse every pass. The menu has no hover state:
    // only a move over shown widgets of the HUD can change what is drawn.
    if ((delta.x || delta.y) && hudShowsWidgets()) menuChanged = true;
    // Moves reach the HUD and the mode alike, whatever the pointer is over, whereas a press stops
    // at the first taker.
    if (world && world->hudRoot) world->hudRoot->onMouseMove(position, delta, buttonMask, shift, ctrl, reserved);
    if (mode) mode->onMouseMove(position, delta, buttonMask, shift, ctrl, reserved);
}

void Game::onMouseUp(const ScreenPoint& position, const ScreenPoint& dragDelta, uint16_t button, bool shift, bool ctrl,
                     uint8_t reserved) {
    menuChanged = true;
    if (mode) mode->onMouseUp(position, dragDelta, button, shift, ctrl, reserved);
}

void Game::onClose() {}

bool Game::onCloseRequest() { return !mode || mode->mayClose(); }

void Game::onDeactivate() {
    menuChanged = true;
    if (world && world->sound) world->muteSound();
}

void Game::onActivate() {
    menuChanged = true;
    if (world && world->sound) world->unmuteSound();
}
