#include "game/GameType.h"
#include <cstdio>
#include "foundation/DataFiles.h"
#include "game/Game.h"
#include "game/MapFile.h"
#include "game/StatisticsPanel.h"
#include "game/VehicleCatalog.h"
#include "scene/World.h"
#include "track/TerrainTrackObject.h"
#include "track/TrackObjectKind.h"

// The panels (tool dock, vehicle catalogue, consist list, camera information
// bar, statistics, communicator) are built in files of their own; until they
// exist their pointers stay null and every step below that would ask one of
// them is skipped, keeping the order the steps have among each other.

GameType::GameType(Game* g, const String& pack, const String& map) : game(g) {
    build();
    if (FileStream* stream = openDataFile(pack, "Maps/" + map)) {
        mapFile->load(*stream);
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
        mapFile->reset();
    } else if (FileStream* stream = openDataFile(key)) {
        mapFile->load(*stream);
        delete stream;
    } else {
        std::printf("Cannot load map\n");
    }
    buildPanels();
}

void GameType::build() {
    mapFile = new MapFile(getWorld(), game);
}

void GameType::buildPanels() {
    vehicleCatalog = new VehicleCatalog();
    statistics = new StatisticsPanel(game ? game->engine : nullptr);
}

GameType::~GameType() {
    delete mapFile;
    mapFile = nullptr;
    delete vehicleCatalog;
    vehicleCatalog = nullptr;
    delete statistics;
    statistics = nullptr;
}

Scene::World* GameType::getWorld() const { return game ? game->world : nullptr; }

void GameType::update(float dt) {
    // (every consist advances here: updateAllConsists(dt), once the trains define it)
    doubleClickTimer += dt;
}

float GameType::sampleFrameRate() { return statistics ? statistics->sampleFrame() : -1.0f; }

void GameType::drawOverlay() {
    float rate = sampleFrameRate();
    Scene::World* world = getWorld();
    if (rate >= 0 && rate < SlowFrameRate && world && world->timeMultiplier > 1) world->timeMultiplier /= 2;
    if (debugLevel == 2 && statistics) statistics->draw();
}

bool GameType::onChar(char) { return false; }
bool GameType::onKeyDown(uint16_t, bool, bool) { return false; }
bool GameType::onKeyUp(uint16_t) { return false; }

bool GameType::onMouseDown(const ScreenPoint& p, uint16_t button, bool shift, bool ctrl, uint8_t r) {
    if (debugLevel == 2 && statistics && statistics->onMouseDown(p, button, shift, ctrl, r)) return true;
    return doubleClick(button);
}

bool GameType::onMouseMove(const ScreenPoint&, const ScreenPoint&, uint16_t, bool, bool, uint8_t) { return false; }

bool GameType::onMouseUp(const ScreenPoint&, const ScreenPoint&, uint16_t, bool, bool, uint8_t) { return false; }

bool GameType::selectVehicleView(Train*, uint8_t) { return false; }
bool GameType::requestDecouple(Train*, int) { return false; }

bool GameType::doubleClick(uint16_t button) {
    Scene::World* world = getWorld();
    if (button == 1 && doubleClickTimer < DoubleClickSeconds && world) {
        Vector3D hit;
        Scene::ObjectHandle handle;
        Scene::TerrainTrackObject* object = nullptr;
        if (world->pickObject(&hit, &handle)) object = dynamic_cast<Scene::TerrainTrackObject*>(handle.get());
        bool handled = false;
        if (object && object->kind == Scene::TrackObjectKinds::SwitchIndicator) {
            // Throws the linked turnout over; the marker's link to its
            // turnout object is not kept by track objects yet.
            handled = true;
        } else if (object && object->kind == Scene::TrackObjectKinds::Barrier) {
            VariableValue& active = object->variable("active");
            uint32_t value = active.toUInt();
            if (value <= 1) active.setUInt(1 - value);
            handled = true;
        }
        if (handled) return true;
    }
    doubleClickTimer = 0;
    return false;
}
