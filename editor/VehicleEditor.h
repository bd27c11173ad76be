#pragma once
// The route editor's tool for putting trains on the map: in the frame
// "addveh" the user composes a consist from the vehicle catalogue's series
// (each vehicle with a number and an orientation) and places it with a click
// on a track piece or at a start marker or buffer stop of the map. The
// placed vehicles join the world and the map file's vehicle list, coupled.
#include <cstdint>
#include <map>
#include <vector>

#include "editor/EditorFeature.h"
#include "game/VehicleCatalog.h"
#include "hud/HUDListener.h"
#include "scene/ObjectHandle.h"
#include "track/TrackPosition.h"

namespace Scene {
class HUDFrame;
class HUDList;
class World;
}

class VehicleEditor : public EditorFeature, public Scene::HUDListener {
public:
    int mode;                                                 // the command's mode number (12)
    std::map<uint32_t, Scene::ObjectHandle> spawnPoints;      // listed markers by object id
    ConsistEntry currentEntry;                                // the chosen series; empty until chosen
    std::vector<ConsistEntry> consistEntries;                 // the consist being built
    Scene::HUDFrame* frame = nullptr;
    Scene::HUDList* packList = nullptr;
    Scene::HUDList* vehicleList = nullptr;
    Scene::HUDList* consistList = nullptr;
    Scene::HUDList* spawnList = nullptr;

    // Sets itself up only when "addveh" and its four lists are in the layout.
    VehicleEditor(Editor* editor, Scene::HUDControl* hudRoot, int mode);
    // Gives the numbers of unplaced vehicles back and hides the frame.
    ~VehicleEditor() override;

    void onMouseDown(const ScreenPoint& position, uint16_t button, bool shift, bool ctrl, uint8_t extra) override;

    void onFrameClosed(int32_t id);
    void onPackSelected(int32_t list, int32_t row);
    void onVehicleSelected(int32_t list, int32_t row);
    void onAddVehicle(int32_t id);
    void onAddVehicleReversed(int32_t id);
    // Takes the vehicle of the selected consist row (the last one when no
    // row is selected) out of the consist and gives its number back.
    void onRemoveVehicle(int32_t id);
    void onPlaceAtSpawnPoint(int32_t id);

    // Places the consist from p, vehicle after vehicle along the track, each
    // reversed when its flag differs from flip, coupled to the one before;
    // at a buffer stop marker the first vehicle's coupling end is attached to
    // it. The whole consist or nothing: when a definition cannot be opened,
    // the track from p (through the switches as set, other than at the
    // marker) ends or meets a buffer stop before the last vehicle, or a
    // vehicle stands there already, nothing is placed, the message line says
    // why and the consist stays built. Placed, it starts again empty and a
    // refusal still on the message line goes.
    // `marker` is the start marker or buffer stop placed at, null for a click.
    bool placeConsist(TrackPosition p, bool flip, const Scene::ObjectHandle* marker);

private:
    Scene::World* world() const;
    void addVehicle(bool reversed);
    // "Cannot place the consist " + why, on the message line and the terminal.
    void refuse(const String& why);
    void setUp();
};
