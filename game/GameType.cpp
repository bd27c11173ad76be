/*
 * Holds what the game modes share: it loads a map, makes the panels around it and takes its part
 * in each frame. Input is offered to the panels in a fixed order and the first one to return true
 * ends the search; a press that none takes goes on to the double-click test. debugLevel decides
 * which debug panel is updated, drawn and given the mouse. Derived modes reach this behaviour by
 * calling the base methods from their overrides.
 */
#include "game/GameType.h"
#include "game/ToolDock.h"
#include <cstdio>
#include <vector>
#include "foundation/DataFiles.h"
#include "game/CameraInfoPanel.h"
#include "game/CommunicatorPanel.h"
#include "game/ConsistListPanel.h"
#include "game/Game.h"
#include "game/MapFile.h"
#include "game/StatisticsPanel.h"
#include "game/VehicleCatalog.h"
#include "scene/World.h"
#include "track/TerrainTrackObject.h"
#include "track/TrackObjectKind.h"
#include "train/Train.h"

GameType::GameType(Game* g, const String& pack, const String& map) : game(g) {
    // Has to come first, as it makes the map file that the load below fills.
    build();
    if (FileStream* stream = openDataFile(pack, "Maps/" + map)) {
        // A failed load does not stop the mode: what was read stays in the map file and play goes
        // on with it.
        if (!mapFile->load(*stream)) {
            std::printf("Map %s::%s is damaged: only what was read before the damage is shown\n", pack.c_str(),
                        map.c_str());
            // Output to a pipe or file is buffered, so without the flush the warning could appear
            // much later or be lost in a crash.
            std::fflush(stdout);
        }
        delete stream;
    } else {
        std::printf("Cannot load map %s::%s\n", pack.c_str(), map.c_str());
    }
    packName = pack;
    mapName = map;
    buildPanels();
}

GameType::GameType(Game* g, FileKey key) : game(g) {
    build();
    if (key == 0) {
        // Key 0 opens no file; it stands for a new map, so the map file is reset instead.
        mapFile->reset();
    } else if (FileStream* stream = openDataFile(key)) {
        if (!mapFile->load(*stream)) {
            std::printf("Map %.8x %.8x in %s is damaged: only what was read before the damage is shown\n",
                        packHashOf(key), fileHashOf(key), stream->path.c_str());
            std::fflush(stdout);
        }
        delete stream;
    } else {
        std::printf("Cannot load map\n");
    }
    buildPanels();
}

Render::RenderEngine* GameType::engine() const { return game ? game->engine : nullptr; }

void GameType::build() {
    // The map file receives the world at this moment, so the game's world has to exist before a
    // mode is made.
    mapFile = new MapFile(getWorld(), game);
    consistList = new ConsistListPanel(this, engine());
}

void GameType::buildPanels() {
    vehicleCatalog = new VehicleCatalog();
    toolDock = new ToolDock(engine());
    cameraInfo = new CameraInfoPanel(engine());
    statistics = new StatisticsPanel(engine());
    communicator = new CommunicatorPanel(engine());
}

GameType::~GameType() {
    // Must run while mapFile still exists, since the vehicles are found through its list of
    // trains.
    deleteVehicles();
    delete mapFile;
    mapFile = nullptr;
    delete vehicleCatalog;
    vehicleCatalog = nullptr;
    delete cameraInfo;
    cameraInfo = nullptr;
    delete statistics;
    statistics = nullptr;
    delete communicator;
    communicator = nullptr;
    delete toolDock;
    toolDock = nullptr;
    delete consistList;
    consistList = nullptr;
}

void GameType::deleteVehicles() {
    // Cleared first so that nothing can follow a vehicle that is about to go.
    followedTrain = nullptr;
    if (!mapFile) return;
    // The vehicles are copied out and the map's list emptied before the first destroy(), so
    // whatever that call does to the list cannot upset the loop, and a lookup finds no
    // half-destroyed train. A second call finds an empty list and does nothing.
    std::vector<Train*> placed;
    for (const auto& entry : mapFile->trains) placed.push_back(entry.second);
    mapFile->trains.clear();
    for (Train* vehicle : placed) vehicle->destroy();
}

Scene::World* GameType::getWorld() const { return game ? game->world : nullptr; }

void GameType::update(float dt) {
    if (debugLevel == 1 && cameraInfo) cameraInfo->update(dt);
    updateAllConsists(dt);
    // dt is already scaled by the game speed, so at a multiplier of 2 the 0.3 s of a double click
    // last 0.15 s of real time.
    doubleClickTimer += dt;
}

float GameType::sampleFrameRate() { return statistics ? statistics->sampleFrame() : -1.0f; }

void GameType::watchFrameRate() {
    float rate = sampleFrameRate();
    Scene::World* world = getWorld();
    // Each slow frame halves the speed again, 8 to 4 to 2 to 1, and it stays at 1. A negative rate
    // means there is no measurement and changes nothing.
    if (rate >= 0 && rate < SlowFrameRate && world && world->timeMultiplier > 1) world->timeMultiplier /= 2;
}

void GameType::drawDebugPanels() {
    if (debugLevel == 1 && cameraInfo) cameraInfo->draw();
    if (debugLevel == 2 && statistics) statistics->draw();
}

void GameType::drawOverlay() {
    // The sample counts drawn frames, so it belongs here and not in update(), which can run
    // several times for one frame.
    watchFrameRate();
    if (toolDock) toolDock->draw();
    if (consistList) consistList->draw();
    if (communicator) communicator->draw();
}

bool GameType::onChar(char c) { return communicator && communicator->onChar(c); }
bool GameType::onKeyDown(uint16_t key, bool shift, bool ctrl) {
    return communicator && communicator->onKeyDown(key, shift, ctrl);
}
bool GameType::onKeyUp(uint16_t key) { return communicator && communicator->onKeyUp(key); }

bool GameType::onMouseDown(const ScreenPoint& p, uint16_t button, bool shift, bool ctrl, uint8_t r) {
    // The communicator is drawn last and lies on top, so it is asked first. The debug panels are
    // asked only while their level shows them.
    if (communicator && communicator->onMouseDown(p, button, shift, ctrl, r)) return true;
    if (debugLevel == 1 && cameraInfo && cameraInfo->onMouseDown(p, button, shift, ctrl, r)) return true;
    if (debugLevel == 2 && statistics && statistics->onMouseDown(p, button, shift, ctrl, r)) return true;
    if (consistList && consistList->onMouseDown(p, button, shift, ctrl, r)) return true;
    if (toolDock && toolDock->onMouseDown(p, button, shift, ctrl, r)) return true;
    // Reached only when no panel took the press, so clicks on panels neither count towards a
    // double click nor restart its timer.
    return doubleClick(button);
}

bool GameType::onMouseMove(const ScreenPoint& p, const ScreenPoint& d, uint16_t mask, bool shift, bool ctrl,
                           uint8_t r) {
    if (communicator && communicator->onMouseMove(p, d, mask, shift, ctrl, r)) return true;
    if (debugLevel == 1 && cameraInfo && cameraInfo->onMouseMove(p, d, mask, shift, ctrl, r)) return true;
    if (debugLevel == 2 && statistics && statistics->onMouseMove(p, d, mask, shift, ctrl, r)) return true;
    if (consistList && consistList->onMouseMove(p, d, mask, shift, ctrl, r)) return true;
    return toolDock && toolDock->onMouseMove(p, d, mask, shift, ctrl, r);
}

bool GameType::onMouseUp(const ScreenPoint& p, const ScreenPoint& d, uint16_t button, bool shift, bool ctrl,
                         uint8_t r) {
    if (communicator && communicator->onMouseUp(p, d, button, shift, ctrl, r)) return true;
    if (debugLevel == 1 && cameraInfo && cameraInfo->onMouseUp(p, d, button, shift, ctrl, r)) return true;
    if (debugLevel == 2 && statistics && statistics->onMouseUp(p, d, button, shift, ctrl, r)) return true;
    return false;
}

// Game::onMouseDown asks this before it offers a press to the HUD's widgets.
bool GameType::drawsOver(const ScreenPoint& p) const {
    return communicator && communicator->visible && communicator->contains(p);
}

bool GameType::selectVehicleView(Train*, uint8_t) { return false; }
bool GameType::requestDecouple(Train*, int) { return false; }

// The first press sets the timer to 0 and returns false; a second one less than 0.3 game seconds
// later looks at the object under the pointer. A press with another button, or one that hits
// nothing usable, starts the timer again.
bool GameType::doubleClick(uint16_t button) {
    Scene::World* world = getWorld();
    if (button == 1 && doubleClickTimer < DoubleClickSeconds && world) {
        Vector3D hit;
        Scene::ObjectHandle handle;
        Scene::TerrainTrackObject* object = nullptr;
        // The cast gives null for an object of another type, so both cases below are then skipped.
        if (world->pickObject(&hit, &handle)) object = dynamic_cast<Scene::TerrainTrackObject*>(handle.get());
        bool handled = false;
        if (object && object->kind == Scene::TrackObjectKinds::SwitchIndicator) {
            // Throws the linked turnout over to the branch the marker does not show.
            if (auto* turnout = dynamic_cast<Scene::TerrainObject*>(object->linkedObject.get()))
                turnout->setState((uint8_t)(1 - object->state));
            // The press counts as used even when no turnout is linked to the marker.
            handled = true;
        } else if (object && object->kind == Scene::TrackObjectKinds::Barrier) {
            VariableValue& active = object->variable("active");
            uint32_t value = active.toUInt();
            // Switches 0 to 1 and 1 to 0. A larger value is left alone, because 1 - 2 would wrap
            // around to 4294967295 in unsigned arithmetic.
            if (value <= 1) active.setUInt(1 - value);
            handled = true;
        }
        if (handled) return true;
    }
    doubleClickTimer = 0;
    return false;
}
