// The explore mode's two frames that change the running map: the add-vehicle
// frame, which builds a consist from the vehicle catalogue and places it at a
// start marker, and the overlay frame, which loads a traffic-control overlay
// (".ctd") into the map's first traffic-control system.
#include <cstdlib>
#include <list>
#include <vector>
#include "foundation/DataFiles.h"
#include "foundation/PackIndex.h"
#include "foundation/VariableValue.h"
#include "game/ConsistRoom.h"
#include "game/Explore.h"
#include "game/MapFile.h"
#include "hud/HUDButton.h"
#include "hud/HUDFrame.h"
#include "hud/HUDList.h"
#include "hud/HUDText.h"
#include "scene/World.h"
#include "track/TerrainTrackObject.h"
#include "track/TrackObjectKind.h"
#include "traffic/Control.h"
#include "train/Train.h"
#include "train/TrainXML.h"

namespace {

// The widget of that name and kind under root; null when it is missing or of
// another kind.
template <class T>
T* findWidget(Scene::HUDControl* root, const char* name) {
    // A null root is allowed, so callers can pass menuRoot even when no menu layout was loaded.
    if (!root) return nullptr;
    // The lookup reports failure by throwing an int, which becomes a null result here; exceptions
    // of other types pass through.
    try {
        return root->getControl<T>(name);
    } catch (int) {
        return nullptr;
    }
}

void hide(Scene::HUDControl* control) {
    if (control) control->visible = false;
}

}  // namespace

// ----- Add-vehicle frame -----

void Explore::setUpAddVehicleFrame() {
    // All widgets are looked up before any member is set. If one is missing, addVehicleFrame stays
    // null, no callback is connected and openAddVehicleFrame does nothing.
    auto* frame = findWidget<Scene::HUDFrame>(menuRoot, "addveh");
    if (!frame) return;
    auto* packs = findWidget<Scene::HUDList>(menuRoot, "addveh_packlist");
    if (!packs) return;
    auto* series = findWidget<Scene::HUDList>(menuRoot, "addveh_vehlist");
    if (!series) return;
    auto* lines = findWidget<Scene::HUDList>(menuRoot, "addveh_conlist");
    if (!lines) return;
    auto* spawns = findWidget<Scene::HUDList>(menuRoot, "addveh_spawnlist");
    if (!spawns) return;
    auto* addForward = findWidget<Scene::HUDButton>(menuRoot, "addveh_addcon");
    if (!addForward) return;
    auto* addReversed = findWidget<Scene::HUDButton>(menuRoot, "addveh_addconrev");
    if (!addReversed) return;
    auto* remove = findWidget<Scene::HUDButton>(menuRoot, "addveh_remcon");
    if (!remove) return;
    auto* ok = findWidget<Scene::HUDButton>(menuRoot, "addveh_ok");
    if (!ok) return;
    addVehicleFrame = frame;
    packList = packs;
    vehicleList = series;
    consistLines = lines;
    spawnList = spawns;

    frame->setCloseCallback(this, &Explore::closeAddVehicleFrame);
    packs->setSelectCallback(this, &Explore::selectVehiclePack);
    series->setSelectCallback(this, &Explore::selectVehicleSeries);
    addForward->setCallback(this, &Explore::addVehicleForward);
    addReversed->setCallback(this, &Explore::addVehicleReversed);
    remove->setCallback(this, &Explore::removeVehicle);
    ok->setCallback(this, &Explore::placeConsist);

    packs->clear();
    series->clear();
    lines->clear();
    // Rows are added in catalogue order because the select callbacks use the row number as an
    // index into these same vectors. Sorting these lists would pick the wrong entries.
    if (vehicleCatalog) {
        for (const VehiclePackageRef& package : vehicleCatalog->packages) packs->addItem(package->name, 0, 0);
        for (const VehicleSeriesRef& s : vehicleCatalog->series) series->addItem(s->name, 0, 0);
    }

    spawns->clear();
    if (Scene::World* world = getWorld()) {
        for (const Scene::ObjectHandle& handle : world->kindSet) {
            // The cast gives null for objects of other classes, which are passed over.
            auto* object = dynamic_cast<Scene::TerrainTrackObject*>(handle.get());
            if (!object) continue;
            if (object->kind != Scene::TrackObjectKinds::StartPosition &&
                object->kind != Scene::TrackObjectKinds::BufferStop)
                continue;
            const String code = object->findVariable("code").toString();
            // The code is the only text the user could recognise the marker by, so one without a
            // code is not offered.
            if (code.empty()) continue;
            // The row carries the object's id as its data and markers is keyed by that id, so the
            // sort below can reorder the rows without losing the link to the marker.
            SpawnMarker& entry = markers[object->id];
            entry.marker = object;
            entry.handle = handle;
            spawns->addItem(code, object->id, 0);
        }
    }
    spawns->sort();
}

void Explore::closeAddVehicleFrame(int32_t) { hide(addVehicleFrame); }

void Explore::selectVehiclePack(int32_t, int32_t row) {
    if (!vehicleList) return;
    vehicleList->clear();
    // A row outside the catalogue leaves the series list empty.
    if (!vehicleCatalog || row < 0 || size_t(row) >= vehicleCatalog->packages.size()) return;
    for (const VehicleSeriesRef& s : vehicleCatalog->packages[size_t(row)]->series) vehicleList->addItem(s->name, 0, 0);
}

void Explore::selectVehicleSeries(int32_t, int32_t row) {
    if (!vehicleCatalog || row < 0) return;
    // The row counts within the list now shown: the whole catalogue while no pack is selected,
    // otherwise only that pack's series. This has to match what setUpAddVehicleFrame and
    // selectVehiclePack put in the list.
    const std::vector<VehicleSeriesRef>* series = &vehicleCatalog->series;
    const int32_t pack = packList ? packList->selectedIndex() : -1;
    if (pack >= 0) {
        if (size_t(pack) >= vehicleCatalog->packages.size()) return;
        series = &vehicleCatalog->packages[size_t(pack)]->series;
    }
    if (size_t(row) >= series->size()) return;
    // Starts from a fresh entry so that nothing of the former choice is carried over.
    currentSeries = ConsistEntry();
    currentSeries.series = (*series)[size_t(row)];
}

void Explore::addVehicle(bool reversed) {
    auto* field = findWidget<Scene::HUDText>(menuRoot, "addveh_number");
    if (!field) return;
    if (currentSeries.series.empty()) return;
    // Reads leading digits and keeps the low 16 bits: "12a" gives 12 and "65537" gives 1. An empty
    // field or plain letters give 0, which asks for a drawn number below.
    uint16_t number = uint16_t(std::strtoul(field->value.c_str(), nullptr, 10) & 0xFFFF);
    // Emptied so that the next vehicle does not get the same number again.
    field->value = "";
    // A typed number is used as it stands; only drawn numbers are reserved.
    if (number == 0) number = currentSeries.series->reserveRandomNumber();
    // The row is only for the user to read; placeConsist works from pendingConsist. The mark is
    // ">" for a reversed vehicle and "<" otherwise.
    if (consistLines)
        consistLines->addItem(String::format(reversed ? "> %s %d" : "< %s %d", currentSeries.series->name.c_str(),
                                             int(number)),
                              0, 0);
    // Each added vehicle has its own entry, so choosing another series later does not alter those
    // already in the consist.
    ConsistEntry entry;
    entry.series = currentSeries.series;
    entry.reversed = reversed;
    entry.number = number;
    pendingConsist.push_back(entry);
}

void Explore::openAddVehicleFrame() {
    if (!addVehicleFrame) return;
    addVehicleFrame->visible = true;
    // Opening the frame begins a new consist, and the visible list and pendingConsist are cleared
    // together to stay in step. The chosen series is kept.
    if (consistLines) consistLines->clear();
    pendingConsist.clear();
}

void Explore::placeConsist(int32_t) {
    // All refusals come before the first vehicle is created, and they leave the frame and
    // pendingConsist untouched, so the user can correct the choice and try again.
    if (currentSeries.series.empty() || !spawnList) {
        showMessage("Choose a vehicle series and add the vehicles of the consist first.");
        return;
    }
    const int32_t row = spawnList->selectedIndex();
    if (row < 0) {
        showMessage("Choose a start marker under \"Start at\" first.");
        return;
    }
    // The row's data is the marker's object id, stored by setUpAddVehicleFrame.
    auto found = markers.find(uint32_t(spawnList->itemData(uint32_t(row))));
    if (found == markers.end()) return;
    const Scene::ObjectHandle hold = found->second.handle;  // keeps the marker's handle block for the operation
    auto* marker = dynamic_cast<Scene::TerrainTrackObject*>(hold.get());
    Scene::World* world = getWorld();
    if (!marker || !world) return;
    const String code = marker->findVariable("code").toString();

    // A copy, since it is moved along the track as vehicles are placed while the marker must keep
    // its own position.
    TrackPosition p = marker->trackPosition;
    if (!p.track) {
        showMessage("Cannot place the consist at " + code + ": the marker stands on no track.");
        return;
    }
    // Away from the marker, or its own way for a marker turned back.
    p.direction = int8_t(-p.direction * marker->headingSign());
    // A nonzero "reverse" on the marker turns every vehicle of the consist round.
    const bool reverseAll = marker->findVariable("reverse").toUInt() != 0;
    if (pendingConsist.empty()) {
        showMessage("The consist is empty: add vehicles to it (Add, Add reversed) before you place it.");
        return;
    }
    // The definitions, up to one that cannot be opened ("Could not open
    // TrainXML" is printed once): placing stops there, the vehicles before it
    // stay.
    std::vector<const TrainXML*> definitions;
    // Runs parallel to definitions: the same index means the same vehicle in both and in
    // pendingConsist.
    std::vector<float> lengths;
    float length = 0;
    for (const ConsistEntry& entry : pendingConsist) {
        try {
            definitions.push_back(Train::getDefinition(entry.vehicle().xml));
            lengths.push_back(Train::getDefinitionLength(entry.vehicle().xml));
        } catch (int) {
            // If the definition was found but its length was not, definitions is one entry ahead;
            // dropping it keeps both vectors the same size.
            if (definitions.size() > lengths.size()) definitions.pop_back();
            break;
        }
        length += lengths.back();
    }
    // A consist placed only in part, or with vehicles beyond the track's end
    // or a buffer stop, is no use: the frame stays open with the consist
    // built, for another marker.
    // Nor may it stand inside a vehicle already there: the room counted is
    // what the nearer of the two leaves.
    const size_t fit = vehiclesThatFit(p, lengths, marker);
    // Counts the vehicles that fit in the track left free by others, looking only as far as the
    // consist is long.
    const size_t clearFit = vehiclesWithin(lengths, clearTrack(p, length));
    const char* const plural = lengths.size() == 1 ? "" : "s";
    // Names the other vehicle as the cause only when it is the tighter limit. For five vehicles
    // with fit 4 and clearFit 2 this message reports room for 2. With fit 2 and clearFit 4 the
    // test below reports 2 instead. A shortage of either kind ends in one of the two refusals.
    if (clearFit < lengths.size() && clearFit <= fit) {
        showMessage(String::format("Cannot place the consist at %s: another vehicle stands on the track behind the "
                                   "marker (room for %d of its %d vehicle%s before it). Choose another start marker, "
                                   "move that vehicle away, or press \"Add Vehicle\" again to start a new consist.",
                                   code.c_str(), int(clearFit), int(lengths.size()), plural));
        return;
    }
    if (fit < lengths.size()) {
        showMessage(String::format("Cannot place the consist at %s: it is longer than the track behind the marker "
                                   "(room for %d of its %d vehicle%s). Choose another start marker, or press \"Add "
                                   "Vehicle\" again to start a new consist.",
                                   code.c_str(), int(fit), int(lengths.size()), plural));
        return;
    }

    Train* previous = nullptr;
    bool previousFlipped = false;
    // Works outward from the marker: p is the end of the current vehicle nearest the marker, and
    // after each pass it has moved on by that vehicle's length to where the next begins.
    for (size_t i = 0; i < definitions.size(); ++i) {
        const ConsistEntry& entry = pendingConsist[i];
        const uint32_t id = world->newObjectId();
        // Two reversals cancel out: a vehicle added reversed at a marker that reverses everything
        // stands the same way as an unreversed one at a plain marker.
        const bool flip = entry.reversed != reverseAll;
        TrackPosition at = p;
        if (!flip) {
            if (!at.track) break;
        } else {
            // A flipped vehicle is positioned from its far end, facing back. With p at 0 and a
            // length of 20 it is placed at 20 pointing to 0, so it covers the same stretch as an
            // unflipped one.
            at.advance(lengths[i]);
            // Without track at the far end placing stops, and the vehicles before this one stay.
            if (!at.track) break;
            at.direction = int8_t(-at.direction);
        }
        Train* vehicle = new Train(id, world, game, definitions[i], at, entry.number);
        world->addObject(vehicle);
        // The camera code finds vehicles in this map, so a new one must be entered here under the
        // same id as well as added to the world.
        mapFile->trains[id] = vehicle;
        p.advance(lengths[i]);
        if (i == 0) {
            // The end towards the marker is 0 for an unflipped vehicle and 1 for a flipped one; at
            // a buffer stop the first vehicle is attached by that end.
            if (marker->kind == Scene::TrackObjectKinds::BufferStop) vehicle->attachBuffer(flip ? 1 : 0, hold, 1);
        } else {
            // Joins this vehicle's end towards the marker to the previous one's end away from it.
            // An unflipped vehicle behind an unflipped one joins its end 0 to the other's end 1;
            // behind a flipped one it joins end 0 to end 0.
            vehicle->coupleTo(flip ? 1 : 0, previous, previousFlipped ? 0 : 1, true);
        }
        previous = vehicle;
        previousFlipped = flip;
    }
    // The frame is only hidden; pendingConsist keeps its entries until openAddVehicleFrame clears
    // them.
    hide(addVehicleFrame);
    // A refusal shown for an earlier try no longer holds.
    message = String();
    messageUntil = 0;
}

// ----- Overlay frame -----

void Explore::openOverlayFrame() {
    // These widgets are looked up at each use and not kept in members. If one is missing, the
    // frame is not shown.
    auto* frame = findWidget<Scene::HUDFrame>(menuRoot, "loadctd");
    if (!frame) return;
    auto* packs = findWidget<Scene::HUDList>(menuRoot, "loadctd_pack");
    if (!packs) return;
    auto* files = findWidget<Scene::HUDList>(menuRoot, "loadctd_file");
    if (!files) return;
    auto* load = findWidget<Scene::HUDButton>(menuRoot, "loadctd_load");
    if (!load) return;
    frame->setCloseCallback(this, &Explore::closeOverlayFrame);
    packs->setSelectCallback(this, &Explore::selectOverlayPack);
    load->setCallback(this, &Explore::loadOverlay);

    frame->visible = true;
    packs->clear();
    files->clear();
    // Reads the packs anew at each opening; selectOverlayPack and loadOverlay later take the
    // pack's name from the row's text.
    listPacks(packNames);
    for (const String& name : packNames) packs->addItem(name, 0, 0);
}

void Explore::closeOverlayFrame(int32_t) { hide(findWidget<Scene::HUDFrame>(menuRoot, "loadctd")); }

void Explore::selectOverlayPack(int32_t, int32_t) {
    auto* packs = findWidget<Scene::HUDList>(menuRoot, "loadctd_pack");
    if (!packs) return;
    auto* files = findWidget<Scene::HUDList>(menuRoot, "loadctd_file");
    if (!files) return;
    // Cleared before the selection is checked, so files of a pack chosen earlier do not remain
    // when no pack is selected.
    files->clear();
    const int32_t row = packs->selectedIndex();
    if (row < 0 || uint32_t(row) >= packs->size()) return;
    std::list<DirectoryEntry> entries;
    // Only the pack's "Activities" folder is searched, and directories whose names match the
    // pattern are left out below.
    listDataFiles(packs->item(uint32_t(row)).text, "Activities", entries, "*.ctd");
    for (const DirectoryEntry& entry : entries)
        if (!entry.isDirectory) files->addItem(entry.name, 0, 0);
}

void Explore::loadOverlay(int32_t) {
    auto* packs = findWidget<Scene::HUDList>(menuRoot, "loadctd_pack");
    auto* files = findWidget<Scene::HUDList>(menuRoot, "loadctd_file");
    auto* frame = findWidget<Scene::HUDFrame>(menuRoot, "loadctd");
    if (!packs || !files || !frame) return;
    const int32_t packRow = packs->selectedIndex(), fileRow = files->selectedIndex();
    // Without both a pack and a file selected nothing is loaded and the frame stays open.
    if (packRow < 0 || fileRow < 0 || uint32_t(packRow) >= packs->size() || uint32_t(fileRow) >= files->size())
        return;
    // Rebuilds the path from the two selected rows, using the same folder that selectOverlayPack
    // listed.
    FileStream* stream = openDataFile(packs->item(uint32_t(packRow)).text, "Activities/" + files->item(uint32_t(fileRow)).text);
    if (stream) {
        Scene::World* world = getWorld();
        // Holding the shared pointers keeps the systems alive while the overlay is read into the
        // first of them.
        std::vector<std::shared_ptr<Control>> systems;
        if (world) systems = world->controls();
        if (!systems.empty()) systems.front()->loadXmlData(stream);
        // The stream belongs to this method and is deleted whether or not there was a system to
        // load it into.
        delete stream;
    }
    // The frame closes even if the file could not be opened.
    frame->visible = false;
}
