/*
 * Lets the user build a consist from the vehicle catalogue and put it on the track, at a marker
 * chosen from a list or where the mouse points. Picking a series fills currentEntry; adding it
 * reserves a number with that series and appends an entry to consistEntries, whose order the rows
 * of consistList follow. Both ways of placing end in placeConsist, which measures the whole
 * consist before it creates the first train. A reserved number is held by its entry until the
 * vehicle is removed, the tool is destroyed or a placed train takes the number over.
 */
#include "editor/VehicleEditor.h"

#include <cstdlib>
#include <vector>

#include "editor/Editor.h"
#include "foundation/FileKeyName.h"
#include "game/ConsistRoom.h"
#include "game/MapFile.h"
#include "hud/HUDButton.h"
#include "hud/HUDFrame.h"
#include "hud/HUDList.h"
#include "hud/HUDText.h"
#include "scene/World.h"
#include "track/TerrainTrackObject.h"
#include "train/Train.h"
#include "train/TrainXML.h"

namespace {

// Every refusal to place a consist begins so; a placement takes such a line down.
const char* const RefusalLead = "Cannot place the consist ";

// The mark shows which way the vehicle faces: number 12 of series "X" reads "< X 12", and added
// reversed "> X 12".
String rowText(const ConsistEntry& entry) {
    return String::format(entry.reversed ? "> %s %d" : "< %s %d", entry.series->name.c_str(), int(entry.number));
}

}  // namespace

// The window is wired up only when all five controls are found. Otherwise no callback is set, so
// currentEntry stays empty and a mouse click places nothing.
VehicleEditor::VehicleEditor(Editor* editor, Scene::HUDControl* hudRoot, int mode)
    : EditorFeature(editor, hudRoot), mode(mode) {
    frame = Scene::findControl<Scene::HUDFrame>(hudRoot, "addveh");
    packList = Scene::findControl<Scene::HUDList>(hudRoot, "addveh_packlist");
    vehicleList = Scene::findControl<Scene::HUDList>(hudRoot, "addveh_vehlist");
    consistList = Scene::findControl<Scene::HUDList>(hudRoot, "addveh_conlist");
    spawnList = Scene::findControl<Scene::HUDList>(hudRoot, "addveh_spawnlist");
    if (frame && packList && vehicleList && consistList && spawnList) setUp();
}

VehicleEditor::~VehicleEditor() {
    // Only vehicles not yet placed are still listed here, because placeConsist empties the list;
    // their numbers go back to the series.
    for (ConsistEntry& entry : consistEntries) entry.releaseNumber();
    consistEntries.clear();
    // The frame's callbacks go with it: they name this tool.
    if (frame) frame->close();
    currentEntry = ConsistEntry();
    spawnPoints.clear();
}

Scene::World* VehicleEditor::world() const { return editor ? editor->getWorld() : nullptr; }

void VehicleEditor::setUp() {
    frame->visible = true;
    frame->setCloseCallback(this, &VehicleEditor::onFrameClosed);
    packList->setSelectCallback(this, &VehicleEditor::onPackSelected);
    vehicleList->setSelectCallback(this, &VehicleEditor::onVehicleSelected);
    // The buttons are optional, unlike the five controls above: a missing one only leaves its
    // action out.
    if (auto* b = Scene::findControl<Scene::HUDButton>(hudRoot, "addveh_addcon")) b->setCallback(this, &VehicleEditor::onAddVehicle);
    if (auto* b = Scene::findControl<Scene::HUDButton>(hudRoot, "addveh_addconrev"))
        b->setCallback(this, &VehicleEditor::onAddVehicleReversed);
    if (auto* b = Scene::findControl<Scene::HUDButton>(hudRoot, "addveh_remcon")) b->setCallback(this, &VehicleEditor::onRemoveVehicle);
    if (auto* b = Scene::findControl<Scene::HUDButton>(hudRoot, "addveh_ok"))
        b->setCallback(this, &VehicleEditor::onPlaceAtSpawnPoint);

    spawnList->clear();
    if (Scene::World* w = world()) {
        for (const Scene::ObjectHandle& handle : w->kindSet) {
            auto* marker = dynamic_cast<Scene::TerrainTrackObject*>(handle.get());
            if (!marker) continue;
            if (marker->kind != Scene::TrackObjectKinds::StartPosition && marker->kind != Scene::TrackObjectKinds::BufferStop)
                continue;
            const String code = marker->findVariable(String("code")).toString();
            // A marker without a code would be a blank row that the user could not tell from
            // others, so it is not offered.
            if (code.empty()) continue;
            // The row carries the marker's id, and this map leads from the id to the object. The
            // list is sorted below, so a row's position says nothing about which marker it stands
            // for.
            spawnPoints[marker->id] = handle;
            spawnList->addItem(code, marker->id, 0);
        }
    }
    spawnList->sort();

    packList->clear();
    vehicleList->clear();
    consistList->clear();
    if (VehicleCatalog* catalog = editor ? editor->vehicleCatalog : nullptr) {
        for (const VehiclePackageRef& package : catalog->packages) packList->addItem(package->name, 0, 0);
        // Each series gets a row, an empty reference a blank one, because onVehicleSelected uses
        // the row as an index into the same vector. Skipping or sorting rows would select the
        // wrong series.
        for (const VehicleSeriesRef& series : catalog->series)
            vehicleList->addItem(series.empty() ? String() : series->name, 0, 0);
    }
}

// Only sets the flag; the entries and their numbers are let go in the destructor.
void VehicleEditor::onFrameClosed(int32_t) { done = true; }

void VehicleEditor::onPackSelected(int32_t, int32_t row) {
    VehicleCatalog* catalog = editor ? editor->vehicleCatalog : nullptr;
    if (!catalog || !vehicleList || row < 0 || size_t(row) >= catalog->packages.size()) return;
    // The vehicle list now shows this package alone. currentEntry is left as it is, so the series
    // picked before stays current until another row is picked.
    vehicleList->clear();
    for (const VehicleSeriesRef& series : catalog->packages[size_t(row)]->series)
        vehicleList->addItem(series.empty() ? String() : series->name, 0, 0);
}

void VehicleEditor::onVehicleSelected(int32_t, int32_t row) {
    VehicleCatalog* catalog = editor ? editor->vehicleCatalog : nullptr;
    if (!catalog || !packList || row < 0) return;
    // What a row means depends on what the list shows: the whole catalogue while no package is
    // selected, else the series of that package. This choice must match what setUp and
    // onPackSelected put in the list.
    const std::vector<VehicleSeriesRef>* list = &catalog->series;
    const int32_t package = packList->selectedIndex();
    if (package >= 0) {
        if (size_t(package) >= catalog->packages.size()) return;
        list = &catalog->packages[size_t(package)]->series;
    }
    if (size_t(row) >= list->size()) return;
    // The current entry is only a template: its number stays 0, and addVehicle reserves numbers
    // for the copies it appends.
    currentEntry = ConsistEntry();
    currentEntry.series = (*list)[size_t(row)];
    currentEntry.reversed = false;
    currentEntry.number = 0;
}

void VehicleEditor::onAddVehicle(int32_t) { addVehicle(false); }

void VehicleEditor::onAddVehicleReversed(int32_t) { addVehicle(true); }

void VehicleEditor::onRemoveVehicle(int32_t) {
    if (consistEntries.empty() || !consistList) return;
    const int32_t row = consistList->selectedIndex();
    // Without a usable selection the last vehicle goes: with three entries and row -1, `at` is 2.
    const size_t at = row >= 0 && size_t(row) < consistEntries.size() ? size_t(row) : consistEntries.size() - 1;
    // Must come before the erase, which drops the entry that knows the number.
    consistEntries[at].releaseNumber();
    consistEntries.erase(consistEntries.begin() + ptrdiff_t(at));
    // The rows are rebuilt from the entries so that a row keeps matching the entry with the same
    // index.
    consistList->clear();
    for (const ConsistEntry& entry : consistEntries) consistList->addItem(rowText(entry), 0, 0);
}

void VehicleEditor::addVehicle(bool reversed) {
    Scene::HUDText* field = nullptr;
    try {
        field = hudRoot ? hudRoot->getControl<Scene::HUDText>("addveh_number") : nullptr;
    } catch (int) {
        return;
    }
    if (!field || currentEntry.series.empty() || !consistList) return;
    // An empty field or one without leading digits gives 0, which below means any free number.
    const unsigned long typed = std::strtoul(field->value.c_str(), nullptr, 10);
    field->value = "";
    VehicleSeries& series = *currentEntry.series;
    // Only the low 16 bits count, so 65537 becomes 1 and 65536 becomes 0.
    uint16_t number = uint16_t(typed & 0xFFFF);
    if (number != 0) {
        // A number that is taken adds nothing; the series stays current, so another number can be
        // typed at once.
        if (!series.isAvailable(number)) return;
        series.reserveNumber(number);
    } else {
        number = series.reserveRandomNumber();
        // Zero here means that no number could be reserved, and no vehicle is added.
        if (number == 0) return;
    }
    ConsistEntry entry;
    entry.series = currentEntry.series;
    entry.reversed = reversed;
    entry.number = number;
    consistList->addItem(rowText(entry), 0, 0);
    consistEntries.push_back(entry);
}

void VehicleEditor::onPlaceAtSpawnPoint(int32_t) {
    if (currentEntry.series.empty() || !spawnList) return;
    const int32_t row = spawnList->selectedIndex();
    if (row < 0) return;
    auto found = spawnPoints.find(uint32_t(spawnList->itemData(uint32_t(row))));
    if (found == spawnPoints.end()) return;
    auto* marker = dynamic_cast<Scene::TerrainTrackObject*>(found->second.get());
    if (!marker) return;
    TrackPosition p = marker->trackPosition;
    if (!p.track) return;
    // Away from the marker, or its own way for a marker turned back.
    p.direction = int8_t(-p.direction * marker->headingSign());
    // A marker with a nonzero "reverse" turns each vehicle about where it stands; the order of the
    // consist and the stretch it takes stay the same.
    const bool flip = marker->variable(String("reverse")).toUInt() != 0;
    if (consistEntries.empty()) return;
    const Scene::ObjectHandle handle = found->second;  // holds the marker while placing
    placeConsist(p, flip, &handle);
}

// Places the consist where the pointer meets track, heading the way the pick reports. With no
// marker, nothing is flipped and no buffer stop is attached.
void VehicleEditor::onMouseDown(const ScreenPoint&, uint16_t button, bool, bool, uint8_t) {
    if (button != 1 || currentEntry.series.empty()) return;
    Scene::World* w = world();
    if (!w) return;
    Vector3D point, angles;
    Scene::TerrainTile* tile = nullptr;
    TrackPosition p;
    if (!w->pick(&point, &angles, &tile, &p) || consistEntries.empty() || !p.track) return;
    placeConsist(p, false, nullptr);
}

// Returns true only when the consist was placed. `p` is a copy that moves along the track as the
// vehicles are set down, and a refusal leaves both the world's trains and consistEntries as they
// were.
bool VehicleEditor::placeConsist(TrackPosition p, bool flip, const Scene::ObjectHandle* marker) {
    Scene::World* w = world();
    if (!w || !editor || consistEntries.empty()) return false;
    // Stays null for a placement by mouse, which changes the wording of the refusals and rules out
    // the buffer stop below.
    auto* at = marker ? dynamic_cast<Scene::TerrainTrackObject*>(marker->get()) : nullptr;
    const String where = at ? "at " + at->findVariable(String("code")).toString() : String("here");
    const char* elsewhere = at ? "Choose another marker" : "Click elsewhere";

    // Every vehicle is measured before the first is placed: the consist goes
    // on the track whole or not at all, and stays built when refused.
    std::vector<const TrainXML*> definitions;
    // Runs parallel to `definitions` and consistEntries: the same index means the same vehicle in
    // all three, which the placing loop relies on.
    std::vector<float> lengths;
    float length = 0;
    for (const ConsistEntry& entry : consistEntries) {
        const FileKey key = entry.vehicle().xml;
        const TrainXML* definition = nullptr;
        // A definition that throws and one that comes back null end in the same refusal.
        try {
            definition = Train::getDefinition(key);  // prints "Could not open TrainXML" on failure
        } catch (int) {
        }
        if (!definition) {
            refuse(String::format(
                "%s: the definition of %s %d (%s) cannot be opened. Remove that vehicle "
                "and place the consist again.",
                where.c_str(), entry.series->name.c_str(), int(entry.number), fileKeyName(key).c_str()));
            return false;
        }
        definitions.push_back(definition);
        lengths.push_back(definition->length);
        length += definition->length;
    }
    // The room counted is what the nearer of the track's end and a vehicle
    // standing there leaves.
    const size_t fit = vehiclesThatFit(p, lengths, at);
    const size_t clearFit = vehiclesWithin(lengths, clearTrack(p, length));
    // The obstacle that leaves less room is the one named. Of four vehicles, with clearFit 2 and
    // fit 3 the standing vehicle is blamed; with clearFit 3 and fit 2 the track's end is, by the
    // check below. When both are equal and too small, the standing vehicle is named.
    if (clearFit < lengths.size() && clearFit <= fit) {
        refuse(String::format(
            "%s: a vehicle already stands on the track it would take (room for %d of its "
            "%d vehicle%s before it). %s.",
            where.c_str(), int(clearFit), int(lengths.size()), lengths.size() == 1 ? "" : "s", elsewhere));
        return false;
    }
    if (fit < lengths.size()) {
        refuse(String::format(
            "%s: room for %d of its %d vehicle%s before the track ends or meets a buffer "
            "stop. %s, or remove vehicles.",
            where.c_str(), int(fit), int(lengths.size()), lengths.size() == 1 ? "" : "s", elsewhere));
        return false;
    }

    Train* previous = nullptr;
    // The coupling the next vehicle hooks onto. The starting value is never used, since the first
    // vehicle has no previous one and sets it anew.
    uint8_t previousFree = 1;
    for (size_t i = 0; i < definitions.size(); ++i) {
        const ConsistEntry& entry = consistEntries[i];
        // A reversed vehicle stands on the same stretch, facing back.
        const bool reversed = entry.reversed != flip;
        // `p` stays at the near end of the stretch while this copy may be moved to the far end and
        // turned. A vehicle 20 long at 100 heading up the track then starts at 120 heading down,
        // and still covers 100 to 120. An entry marked reversed on a marker that flips stands
        // unreversed, as the two cancel out.
        TrackPosition position = p;
        if (reversed) {
            position.advance(lengths[i]);
            position.direction = int8_t(-position.direction);
        }
        if (!position.track) break;  // measured above: not reached
        const uint32_t id = w->newObjectId();
        Train* train = new Train(id, w, editor->game, definitions[i], position, entry.number);
        // The coupling that faces the vehicle before: 0 normally, 1 when turned. A turned vehicle
        // behind an unturned one therefore joins its 1 to the other's 1 and leaves its 0 free for
        // the next.
        const uint8_t coupling = reversed ? 1 : 0;
        w->addObject(train);
        if (editor->mapFile) editor->mapFile->trains[id] = train;
        markEdited();
        // Moves by the full length whichever way the vehicle faces, so the next one begins where
        // this one ends.
        p.advance(lengths[i]);
        // Only the first vehicle can touch the buffer stop; each later one couples to the vehicle
        // placed just before it.
        if (previous)
            train->coupleTo(coupling, previous, previousFree, true);
        else if (at && at->kind == Scene::TrackObjectKinds::BufferStop)
            train->attachBuffer(coupling, *marker, 1);
        previous = train;
        previousFree = reversed ? 0 : 1;
    }
    // The numbers of the placed vehicles stay in use.
    consistEntries.clear();
    if (consistList) consistList->clear();
    // A refusal on the line is out of date now, also one for an earlier consist.
    editor->withdrawMessage(RefusalLead);
    return true;
}

// placeConsist has checked `editor` before it calls this. The shared lead is what lets a later
// placement find the message and withdraw it, so a refusal worded without it would stay on the
// line.
void VehicleEditor::refuse(const String& why) { editor->showMessage(RefusalLead + why); }
