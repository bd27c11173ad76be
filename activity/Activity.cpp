/*
 * Builds a running activity from its XML. Both constructors open a stream and hand it through open
 * to loadXmlData, which places the vehicles, feeds the traffic-control systems and then creates
 * the menu and the panel. Vehicles must come before control data, because placeConsists fills the
 * map of cabs to driver names that applyControlData compares with timetable codes. The systems
 * stay alive through the shared pointers in keptControls, while controls holds raw pointers to
 * them, indexed by system number. Screens, panel and input control are raw owning pointers,
 * released in one place for both the destructor and a failed load.
 */
#include "activity/Activity.h"

#include <cstdio>

#include "activity/ActivityFile.h"
#include "activity/ActivityMarkers.h"
#include "foundation/DataFiles.h"
#include "foundation/FileStream.h"
#include "foundation/FileKeyName.h"
#include "foundation/InputControl.h"
#include "foundation/XMLNode.h"
#include "game/ActivityInputControl.h"
#include "game/Game.h"
#include "game/MapFile.h"
#include "game/VehicleCatalog.h"
#include "train/VehicleViews.h"
#include "hud/HUDControl.h"
#include "hud/HUDMenuBar.h"
#include "render/RenderEngine.h"
#include "scene/World.h"
#include "track/TerrainTrackObject.h"
#include "traffic/AiService.h"
#include "traffic/Control.h"
#include "traffic/SchematicDisplay.h"
#include "traffic/Timetable.h"
#include "traffic/TrackBindings.h"
#include "train/Train.h"
#include "train/TrainCab.h"
#include "train/TrainCoupler.h"
#include "train/TrainDriver.h"
#include "train/TrainXML.h"

#include "activity/PlayerDutyScreen.h"
#include "activity/TimetablesScreen.h"
#include "activity/YardControlScreen.h"
#include "game/ToolDock.h"

namespace {

// A state element other than a cab, through the vehicle's setters.
void applyState(Train& train, const ActivityVehicleState& state) {
    const bool* f = state.flags;
    switch (state.kind) {
    case ActivityVehicleState::Pantographs: train.setPantographs(255, f[0], f[1], f[2], f[3]); break;
    case ActivityVehicleState::Shoes: train.setShoes(255, f[0], f[1]); break;
    case ActivityVehicleState::DoorsLeft: train.setDoors(ActivityVehicleState::LeftSide, f[0], f[1]); break;
    case ActivityVehicleState::DoorsRight: train.setDoors(ActivityVehicleState::RightSide, f[0], f[1]); break;
    case ActivityVehicleState::Car: train.setScrollSigns(state.id, &state.scrollSigns); break;
    case ActivityVehicleState::Cab: break;  // by the loader (cab map, player's cab)
    }
}

bool driverOfCab(TrainCab* cab, TrafficControl::AiService* service) { return cab->driver.takeOrder(service); }

// A coupler without a driver gives the same answer as a driver that refuses, so callers need only
// one test.
bool driverAtCoupler(TrainCoupler* coupler, TrafficControl::AiService* service) {
    return coupler->driver && coupler->driver->takeOrder(service);
}

}  // namespace

bool (*Activity::cabTakesOrder)(TrainCab*, TrafficControl::AiService*) = driverOfCab;
bool (*Activity::couplerTakesOrder)(TrainCoupler*, TrafficControl::AiService*) = driverAtCoupler;

Activity::Activity(Game* g, FileKey activity, const String& mapPack, const String& mapFile, uint8_t aiMode)
    : GameType(g, mapPack, mapFile) {
    open(openDataFile(activity), aiMode);
}

Activity::Activity(Game* g, const String& pack, const String& file, const String& mapPack, const String& mapFile,
                   uint8_t aiMode)
    : GameType(g, mapPack, mapFile) {
    open(openDataFile(pack, "Activities/" + file), aiMode);
}

// Takes over the stream and deletes it on success and on failure. A null stream throws the integer
// 1 before loadXmlData has allocated anything.
void Activity::open(Stream* stream, uint8_t aiMode) {
    // The end iterator stands for "no vehicle followed", which followFirstVehicle tests for. The
    // base constructor must have set mapFile by now, as it is dereferenced here.
    trainPlace = mapFile->trains.end();
    cameraMode = 9;
    if (!stream) {
        std::printf("Cannot open activity\n");
        throw 1;
    }
    try {
        loadXmlData(stream, aiMode);
    } catch (...) {
        delete stream;
        // The base and the members are destroyed by the throw; the owned
        // pointers are not.
        releaseOwned();
        // Passed on unchanged, so that the integer thrown by buildMenuAndPanel reaches whoever
        // constructs the activity.
        throw;
    }
    delete stream;
}

Activity::~Activity() {
    // Screens and panel go before the systems, because they were built with pointers to systems
    // that keptControls may be the last to hold.
    releaseOwned();
    sequences.clear();
    aiMarkers.clear();
    controls.clear();
    keptControls.clear();
}

// Every pointer is nulled and every list cleared after its deletes, so a second call finds nothing
// left to delete. The two shown pointers only refer to elements of the lists and cabInput is not
// owned, so these are reset without a delete.
void Activity::releaseOwned() {
    delete inputControl;
    inputControl = nullptr;
    delete dutyScreen;
    dutyScreen = nullptr;
    for (TimetablesScreen* s : timetablesScreens) delete s;
    timetablesScreens.clear();
    shownTimetables = nullptr;
    for (YardControlScreen* b : yardBoards) delete b;
    yardBoards.clear();
    shownYardBoard = nullptr;
    delete panel;
    panel = nullptr;
    cabInput = nullptr;
}

ActivityHeader Activity::readHeader(FileStream* stream) { return ActivityFile::readHeader(stream); }

// An XMLError while placing vehicles or applying control data is printed and ends that stage only:
// what was placed so far stays, and the default vehicle, the menu and the track report still
// follow. Other exceptions leave through open, which cleans up.
void Activity::loadXmlData(Stream* stream, uint8_t aiMode) {
    Scene::World* world = getWorld();
    Render::RenderEngine* eng = engine();
    inputControl = new ActivityInputControl(this);
    if (world) keptControls = world->controls();
    controls.clear();
    // The order of the world's list is kept, since the position in this vector is the system
    // number that control data refers to.
    for (const std::shared_ptr<Control>& c : keptControls) controls.push_back(c.get());

    ActivityFile file;
    if (file.load(*stream) && world) {
        try {
            if (file.playerDuty) dutyScreen = new PlayerDutyScreen(eng, file.playerDuty);
            ActivityMarkers markers = ActivityMarkers::collect(*world);
            aiMarkers = markers.aiMarkers;
            if (file.hasCamera && eng) {
                eng->cameraPosition = file.cameraPosition;
                eng->pitch = file.cameraAngles.x;
                eng->yaw = file.cameraAngles.y;
                eng->roll = file.cameraAngles.z;
            }
            std::map<TrainCab*, String> cabDrivers;
            placeConsists(file, markers.startMarkers, aiMode != 0, cabDrivers);
            // followedTrain is set here only if placeConsists met a player's cab. Otherwise
            // trainPlace keeps the end value and the default below applies.
            if (followedTrain) trainPlace = mapFile->trains.find(followedTrain->id);
            // The clocks are set before applyControlData runs, so that its update, routes and
            // commands already meet the activity's time.
            for (Control* c : controls) c->setClock(file.time);
            applyControlData(file, aiMode != 0, cabDrivers);
        } catch (const XMLError& e) {
            std::printf("XML Error %d reading act at line %d\n", e.code, e.line);
        }
    }

    // Followed vehicle by default: the first of the map's list.
    if (!followedTrain) {
        // In AI mode no cab counts as the player's, so this is the usual way to a followed vehicle
        // there. The map is ordered by object id, so its first entry is the vehicle with the
        // lowest id.
        std::map<uint32_t, Train*>& trains = mapFile->trains;
        if (!trains.empty()) {
            trainPlace = trains.begin();
            followedTrain = trainPlace->second;
            cabInput = VehicleViews::cabControl ? VehicleViews::cabControl(followedTrain, 0) : nullptr;
        } else {
            cabInput = nullptr;
            trainPlace = trains.end();
        }
    }
    lookOffset = Vector3D(0, 0, 0);
    orbitDistance = 0;
    buildMenuAndPanel();
    reportMissingOnTrack();
}

// Lays the vehicles of each consist end to end from its start marker: the cursor moves on by the
// length of each placed vehicle, which is coupled to the one before it. A consist whose marker is
// unknown or stands on no track is skipped as a whole. Along the way this fills cabDrivers and
// sets followedTrain, cameraMode and cabInput.
void Activity::placeConsists(const ActivityFile& file, const std::map<String, Scene::ObjectHandle>& startMarkers,
                             bool aiMode, std::map<TrainCab*, String>& cabDrivers) {
    // Every cab reads the same binding file.
    InputControl::BindingFileCache bindingFiles;
    Scene::World* world = getWorld();
    for (const ActivityConsist& consist : file.consists) {
        auto found = startMarkers.find(consist.start);
        if (found == startMarkers.end()) continue;
        auto* marker = dynamic_cast<Scene::TerrainTrackObject*>(found->second.get());
        if (!marker || !marker->trackPosition.track) continue;
        TrackPosition cursor = ActivityMarkers::startCursor(*marker, consist.position);
        const bool turned = ActivityMarkers::isTurned(*marker);
        const bool bufferStop = marker->kind == ActivityMarkers::BufferStopKind;
        Train* previous = nullptr;
        uint8_t previousFreeEnd = 1;
        // Counts vehicles really placed, not positions in the list. If the first one cannot be
        // loaded, the next takes over the place at the buffer stop.
        int index = 0;
        for (const ActivityConsist::Placement& placement : consist.placementOrder(turned)) {
            const ActivityVehicle& vehicle = *placement.vehicle;
            const FileKey seriesKey = vehicle.seriesKey();
            uint16_t number = vehicle.number;
            // Number 0 asks for a random number of the series. Without a catalogue, or with an
            // empty series, it stays 0 and the entry lookup below decides whether the vehicle can
            // be built.
            if (number == 0 && vehicleCatalog) {
                VehicleSeriesRef series(*vehicleCatalog, seriesKey);
                if (!series.empty()) number = series->reserveRandomNumber();
            }
            VehicleEntry entry = vehicleCatalog ? VehicleEntry(*vehicleCatalog, seriesKey, number) : VehicleEntry();
            // A vehicle that cannot be loaded is left out without moving the cursor, so the next
            // one closes the gap and couples to the last one placed.
            if (entry.xml == 0) {
                std::printf("Cannot load vehicle %d -  %s\n", int(number), vehicle.file.c_str());
                continue;
            }
            const TrainXML* definition = Train::getDefinition(entry.xml);
            // A vehicle must stand on the network: the consist ends where it runs out.
            if (!cursor.track) break;
            TrackPosition place = cursor;
            uint8_t couplingEnd = 0, freeEnd = 1;
            // A reversed vehicle starts from its far end and points back, so it covers the same
            // stretch as an unreversed one. With the cursor at 40 m and a length of 20 m, its
            // position is 60 m facing 40 m, and the cursor still moves on to 60 m. End 1 now faces
            // the previous vehicle and end 0 is free for the next.
            if (placement.reversed) {
                place.advance(definition->length);
                // The far end has run off the network, so this vehicle does not fit and the
                // consist ends before it.
                if (!place.track) break;
                place.direction = int8_t(-place.direction);
                couplingEnd = 1;
                freeEnd = 0;
            }
            const uint32_t id = world->newObjectId();
            Train* train = new Train(id, world, game, definition, place, number);
            for (const ActivityVehicleState& state : vehicle.states) {
                if (state.kind != ActivityVehicleState::Cab) {
                    applyState(*train, state);
                    continue;
                }
                // A cab the vehicle does not have is skipped.
                if (state.id >= train->cabs.size() || !train->cabs[state.id]) {
                    std::printf("Activity: vehicle %d has no cab %d (%s)\n", int(number), int(state.id),
                                fileKeyName(definition->key).c_str());
                    continue;
                }
                TrainCab* cab = train->cabs[state.id];
                train->setCabEnabled(state.id, state.enabled, state.atp ? 1 : 0);
                // Camera modes for cabs start at 1, so cab 0 gives mode 1, and the same number is
                // passed to the view hook. If several cabs are marked as the player's, the last
                // one handled wins.
                if (state.isPlayerCab(aiMode)) {
                    followedTrain = train;
                    cameraMode = CameraMode(state.id + 1);
                    bool cabView = false;
                    cabInput = VehicleViews::cameraCab ? VehicleViews::cameraCab(train, state.id + 1, &cabView)
                                                       : nullptr;
                    if (cabInput) cabInput->setFocus(cabView ? FocusOwnCab : FocusOtherView);
                }
                // Only named cabs are recorded. A cab without a name never matches a timetable
                // item and so gets no service from the activity file.
                const String& name = state.driverName(aiMode);
                if (!name.empty()) cabDrivers[cab] = name;
            }
            world->addObject(train);
            // The key is the id given to the vehicle's constructor, by which loadXmlData later
            // finds the followed vehicle in this map.
            mapFile->trains[id] = train;
            cursor.advance(definition->length);
            // Joins the near end to the end the previous vehicle left free. Two unreversed
            // vehicles meet 0 to 1, while an unreversed one after a reversed one meets 0 to 0.
            if (previous) train->coupleTo(couplingEnd, previous, previousFreeEnd, vehicle.electric);
            if (bufferStop && index == 0) train->attachBuffer(couplingEnd, found->second, 1);
            previous = train;
            previousFreeEnd = freeEnd;
            index++;
        }
    }
}

// Handles each block against the system it names and skips blocks whose number does not apply,
// which guards the index into controls. Must run after placeConsists, as the cabs in cabDrivers
// are those of the placed vehicles.
void Activity::applyControlData(const ActivityFile& file, bool aiMode, const std::map<TrainCab*, String>& cabDrivers) {
    Render::RenderEngine* eng = engine();
    for (const ActivityControlData& data : file.controlData) {
        if (!data.appliesTo(controls.size())) continue;
        Control* system = controls[data.systemNumber];
        system->update(0.0f);
        // The overlay is read before the block's items, so that routes, numbers and commands act
        // on a system that already holds its data. An overlay that cannot be opened is reported
        // and the items are still applied.
        if (data.hasOverlay()) {
            if (FileStream* overlay = openDataFile(data.pack, "Activities/" + data.file)) {
                system->loadXmlData(overlay);
                delete overlay;
            } else {
                std::printf("Could not load ctd %s::%s\n", data.pack.c_str(), data.file.c_str());
            }
        }
        for (const ControlDataItem& item : data.items) {
            switch (item.kind) {
            case ControlDataItem::Route: system->setRoute(item.from, item.to); break;
            case ControlDataItem::TrainNumber:
                if (item.isSplit())
                    system->splitTrain(item.oldCode, item.newCode, item.newCode2, true, item.timetable,
                                       item.timetable2);
                else
                    system->renumberTrain(item.oldCode, item.newCode, true, item.timetable, nullptr);
                break;
            case ControlDataItem::Command: system->executeCommand(item.text); break;
            case ControlDataItem::Sequence: {
                // Works on a copy because the file is const and lives only during loading. The
                // copy carries its system number, since sequences of all systems share one list.
                ActivitySequence sequence = item.sequence;
                sequence.systemNumber = data.systemNumber;
                sequences.push_back(sequence);
                break;
            }
            case ControlDataItem::Timetable: {
                TrafficControl::Timetable* timetable = system->addTimetable(item.element, aiMode);
                if (!timetable) break;
                // Each cab whose driver name equals the item's code gets a service of its own: two
                // cabs named "A12" lead to two createService calls on the timetable "A12".
                for (const auto& cab : cabDrivers) {
                    if (cab.second != item.code) continue;
                    TrafficControl::AiService* service = timetable->createService();
                    if (!service) continue;
                    // A refused service is not kept by anybody.
                    if (!cabTakesOrder || !cabTakesOrder(cab.first, service)) delete service;
                }
                break;
            }
            case ControlDataItem::Yard: {
                TrafficControl::Yard* yard = system->addYard(item.element, aiMode);
                auto* board = new YardControlScreen(this, eng, item.element, yard);
                // Stored before the dock item is made, so size minus one is the new board's index:
                // 0 for the first, 1 for the second. The dock passes that index back to
                // showYardBoard, so the list must keep its order.
                yardBoards.push_back(board);
                if (toolDock)
                    toolDock->addItem(board->label, hashPackFile("Custom", "/Textures/YardControl.png"), this,
                                      &Activity::showYardBoard, int(yardBoards.size() - 1), -1);
                break;
            }
            case ControlDataItem::Timetables: {
                auto* screen = new TimetablesScreen(this, eng, item.element, system);
                // Same scheme as the yard boards: the dock item carries the list index that
                // showTimetables expects.
                timetablesScreens.push_back(screen);
                if (toolDock)
                    toolDock->addItem(screen->title, hashPackFile("Custom", "/Textures/Timetable.png"), this,
                                      &Activity::showTimetables, int(timetablesScreens.size() - 1), -1);
                break;
            }
            }
        }
    }
    (void)eng;
}

// The menu layout is required and its absence throws, which makes open discard the whole activity.
// The style file is optional: without it the panel is built with a null style.
void Activity::buildMenuAndPanel() {
    Scene::World* world = getWorld();
    FileStream* stream = openDataFile("Global", "Style/ActivityMenu.xml");
    if (!stream) {
        std::printf("Cannot open Global::Style/ActivityMenu.xml\n");
        throw 1;
    }
    if (world && world->hudRoot) hudRoot = world->hudRoot->loadMenuLayout(*stream, "Global::Style/ActivityMenu.xml", 106);
    delete stream;
    if (hudRoot)
        if (auto* bar = dynamic_cast<Scene::HUDMenuBar*>(hudRoot->findByName("menu")))
            bar->setCallback(this, &Activity::menuCommand);

    panel = nullptr;
    panelShown = 0;
    // Without a traffic-control system there is no panel. It stays null, and code that uses it has
    // to test for that.
    if (controls.empty()) return;
    Render::RenderEngine* eng = engine();
    const float w = eng ? eng->settings.width : 0.0f, h = eng ? eng->settings.height : 0.0f;
    // Owns the parsed tree that style points into, so it has to outlive the construction of the
    // panel below.
    std::unique_ptr<XMLNode> styleDocument;
    const XMLNode* style = nullptr;
    if (FileStream* styleStream = openDataFile("KVO", "Style/TrafficControl.xml")) {
        // A broken style file is treated like a missing one.
        try {
            styleDocument.reset(XMLNode::fromStream(*styleStream, false, 0, ""));
            style = styleDocument->getChild("skindefault", "*", true);
        } catch (const XMLError& e) {
            std::printf("XML Error %d reading KVO::Style/TrafficControl.xml at line %d\n", e.code, e.line);
        }
        delete styleStream;
    }
    panel = new TrafficControl::Display(controls[0], eng, Vector2D(0, h - PanelHeight), Vector2D(w, h),
                                       style);
    panel->keepsLineInView = 1;
    // An activity changes no post: the map's posts are read once.
    if (Scene::World* world = getWorld()) TrafficControl::markPostedSignals(*panel->control, *world);
    if (toolDock)
        toolDock->addItem("Traffic Control", hashPackFile("Custom", "/Textures/TrafficControl.png"), this,
                          &Activity::menuCommand, int(CommandControlView), -1);
    panelShown = 0;
}
