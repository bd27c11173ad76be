/*
 * Runs the route editor as a game mode: it passes input to the panel, the base class, the active
 * tool and the followed vehicle's cab, moves the camera and draws the overlay. init sets up the
 * state, and controlsChanged keeps the panel matched to the world's first traffic control. update
 * collects input and message time, postUpdate turns the input axes into camera movement, and
 * drawOverlay uses up the message time. followedTrain, trainPlace and cabInput describe the same
 * vehicle and have to change together whenever vehicles are removed. cameraMode selects between
 * vehicle views (1 to 7) and the free camera (9).
 */
#include "editor/Editor.h"

#include <algorithm>
#include "game/VehicleCamera.h"
#include "editor/SchematicPanel.h"

#include <cmath>
#include <cstdio>

#include "editor/EditorCatalogDefaults.h"
#include "editor/EditorPanel.h"
#include "editor/FileListExport.h"
#include "foundation/DataFiles.h"
#include "foundation/FileStream.h"
#include "foundation/XMLNode.h"
#include "game/ConsistListPanel.h"
#include "editor/EditorInputControl.h"
#include "game/Game.h"
#include "game/MapFile.h"
#include "game/MessageStrip.h"
#include "game/ToolDock.h"
#include "train/VehicleViews.h"
#include "hud/HUDControl.h"
#include "hud/HUDMenuBar.h"
#include "render/RenderEngine.h"
#include "scene/World.h"
#include "train/Train.h"
#include "train/Consist.h"
#include "train/TrainBogie.h"
#include "train/TrainCoupler.h"
#include "train/TrainWheel.h"
#include "traffic/TrackBindings.h"

namespace {

const float HalfPi = 1.5707964f;
const float PitchLimit = 1.5607964f;  // 0.01 short of straight up or down

float clampRange(float value, float low, float high) {
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

// VehicleViews::cameraPose is a hook that may be unset. On false the outputs may not have been
// filled in, so callers set view.type to -1 before they use the view.
bool cameraPose(Train* vehicle, int camera, Vector3D* position, Vector3D* angles, VehicleCameraView* view) {
    return vehicle && VehicleViews::cameraPose && VehicleViews::cameraPose(vehicle, camera, position, angles, view);
}

}  // namespace

// buildPanel creates the panel through this pointer, so assigning another function changes the
// kind of panel made from then on.
EditorPanel* (*Editor::makePanel)(const std::shared_ptr<Control>&, Render::RenderEngine*, const Vector2D&,
                                  const Vector2D&, XMLNode*) = SchematicPanel::make;

// Damage is reported after init, once the editor is set up; the kept-courses report is made only
// for a map that is not itself damaged.
Editor::Editor(Game* g, const String& pack, const String& mapFile) : GameType(g, pack, mapFile) {
    init();
    if (this->mapFile->damaged)
        reportDamagedMap(pack, mapFile);
    else
        reportKeptCoursesDamage(pack, mapFile);
}

Editor::Editor(Game* g, FileKey map) : GameType(g, map) { init(); }

// The tool and the vehicles go while the map still exists, since the base class is destroyed after
// this body. The panel goes before the controls list is released, because it displays the first of
// them.
Editor::~Editor() {
    delete inputControl;
    inputControl = nullptr;
    tool.replace(nullptr);
    removeVehicles();
    delete panel;
    panel = nullptr;
    controls.clear();
}

Render::RenderEngine* Editor::engine() const { return game ? game->engine : nullptr; }

void Editor::init() {
    inputControl = new EditorInputControl(this);
    Scene::World* world = getWorld();
    if (world) placeable = applyEditorCatalog(*world);

    std::map<uint32_t, Train*>& trains = mapFile->trains;
    trainPlace = trains.end();
    followedTrain = nullptr;
    cabInput = nullptr;
    if (!trains.empty()) {
        // The map is ordered by key, so the vehicle followed at the start is the one with the
        // lowest key.
        trainPlace = trains.begin();
        followedTrain = trainPlace->second;
        cabInput = VehicleViews::cabControl ? VehicleViews::cabControl(followedTrain, 0) : nullptr;
    }
    cameraMode = 9;
    lookOffset = Vector3D(0, 0, 0);
    orbitDistance = 0;

    FileStream* stream = openDataFile("Global", "Style/EditorMenu.xml");
    if (!stream) {
        std::printf("Cannot open Global::Style/EditorMenu.xml\n");
        std::fflush(stdout);
        // A throw during construction means ~Editor does not run, so the input control has to be
        // freed here by hand.
        delete inputControl;
        inputControl = nullptr;
        throw 1;
    }
    if (world && world->hudRoot) hudRoot = world->hudRoot->loadMenuLayout(*stream, "Global::Style/EditorMenu.xml", 106);
    delete stream;
    if (hudRoot) {
        if (auto* bar = dynamic_cast<Scene::HUDMenuBar*>(hudRoot->findByName("menu")))
            bar->setCallback(this, &Editor::menuCommand);
    }

    // Both must be set before controlsChanged, which reads panel and deletes it when it does not
    // fit.
    panel = nullptr;
    panelShown = false;
    controlsChanged();
    toolDock->addItem("Add Vehicle", hashPackFile("Custom", "/Textures/AddTrain.png"), this, &Editor::menuCommand,
                      501);
    // Last, so that the map counts as saved once set-up is complete.
    markSaved();
}

// Called at start-up and whenever a control file is attached or removed. It fetches the controls
// again and rebuilds the panel only if the first one differs from the one displayed.
void Editor::controlsChanged() {
    Scene::World* world = getWorld();
    controls = world ? world->controls() : std::vector<std::shared_ptr<Control>>();
    TrafficControl::Display* shown = panel ? panel->display() : nullptr;
    // Attaching a second file that sorts after the first keeps the existing panel, together with
    // whatever state it holds.
    if (panel && shown && !controls.empty() && shown->control == controls.front().get()) return;
    delete panel;
    panel = nullptr;
    if (controls.empty()) {
        panelShown = false;
        return;
    }
    buildPanel();
    // The dock's items of the panel, once.
    for (const ToolDockItem* item : toolDock->items)
        if (item->commandId == 602) return;
    toolDock->addItem("Traffic Control", hashPackFile("Custom", "/Textures/TrafficControl.png"), this,
                      &Editor::menuCommand, 602);
    toolDock->addItem("Communicator", hashPackFile("Custom", "/Textures/Communicator.png"), this,
                      &Editor::menuCommand, 608);
}

// Builds the panel as a strip of PanelHeight along the lower edge of the window. A missing or
// invalid style file is not an error: style stays null and the panel is made anyway.
void Editor::buildPanel() {
    Render::RenderEngine* e = engine();
    const float width = e ? e->settings.width : 0, height = e ? e->settings.height : 0;
    const Vector2D topLeft(0, height - PanelHeight), bottomRight(width, height);
    XMLNode* document = nullptr;
    XMLNode* style = nullptr;
    if (FileStream* stream = openDataFile("KVO", "Style/TrafficControl.xml")) {
        try {
            document = XMLNode::fromStream(*stream, true, 0, String());
        } catch (...) {
            std::printf("KVO::Style/TrafficControl.xml is not valid XML; the panel keeps its own style\n");
            std::fflush(stdout);
            document = nullptr;
        }
        if (document) style = document->findDescendant("skindefault", "*");
        delete stream;
    }
    panel = makePanel(controls.front(), e, topLeft, bottomRight, style);
    // style points into document, so the document can be freed only after makePanel has returned.
    delete document;
}

bool Editor::commandFieldActive() const { return panel && panelShown && panel->consoleActive(); }

// Does nothing while a vehicle is already followed, so placing further vehicles does not take the
// view away from the current one. The camera mode is left as it is.
void Editor::followFirstVehicle() {
    std::map<uint32_t, Train*>& trains = mapFile->trains;
    if (trainPlace != trains.end() || trains.empty()) return;
    trainPlace = trains.begin();
    followedTrain = trainPlace->second;
    cabInput = VehicleViews::cabControl ? VehicleViews::cabControl(followedTrain, 0) : nullptr;
}

void Editor::removeVehicles() {
    // Placed vehicles are not part of the map: they go with it, before its
    // track does, so that no consist runs on freed track.
    deleteVehicles();
    // Follows the deletion at once, since followedTrain, cabInput and trainPlace would otherwise
    // refer to vehicles that are gone.
    dropVehicles();
}

// Removes the vehicles standing on the given pieces along with everything coupled to them. The
// first pass finds the vehicles that touch a piece and notes their consists; the second adds the
// other members. With three coupled vehicles and a single wheel on a listed piece, all three go.
void Editor::removeVehiclesOn(const std::set<const Scene::Track*>& pieces) {
    auto standsOn = [&](Train* vehicle) {
        for (TrainBogie* bogie : vehicle->bogies)
            for (TrainWheel* wheel : bogie->wheels)
                if (pieces.count(wheel->trackPosition.track)) return true;
        // Couplers are tested as well as wheels, because a vehicle's end can reach onto a piece
        // that none of its wheels stands on.
        for (TrainCoupler* coupler : vehicle->couplers)
            if (coupler && pieces.count(coupler->trackPosition.track)) return true;
        return false;
    };
    std::set<Consist*> consists;
    std::set<Train*> going;
    for (const auto& entry : mapFile->trains)
        if (standsOn(entry.second)) {
            going.insert(entry.second);
            // Null is never inserted, so the second pass does not pick up unrelated vehicles that
            // have no consist.
            if (Consist* consist = entry.second->getConsist()) consists.insert(consist);
        }
    for (const auto& entry : mapFile->trains)
        if (consists.count(entry.second->getConsist())) going.insert(entry.second);
    if (going.empty()) return;
    // Determined before anything is destroyed; without a followed vehicle the count is 0, as going
    // holds no null.
    const bool followed = going.count(followedTrain) != 0;
    // The entries leave the map before the vehicles are destroyed, so the map never lists a
    // destroyed one. erase returns the next iterator, which keeps the loop valid.
    for (auto it = mapFile->trains.begin(); it != mapFile->trains.end();)
        it = going.count(it->second) ? mapFile->trains.erase(it) : std::next(it);
    for (Train* vehicle : going) vehicle->destroy();
    if (followed) {
        followedTrain = nullptr;
        cabInput = nullptr;
    }
    // The old iterator may belong to an erased entry, so the place is looked up again by id.
    trainPlace = followedTrain ? mapFile->trains.find(followedTrain->id) : mapFile->trains.end();
    markEdited();
}

// Forgets the followed vehicle without deleting anything.
void Editor::dropVehicles() {
    followedTrain = nullptr;
    cabInput = nullptr;
    trainPlace = mapFile->trains.end();
}

// Gives the cab the focus that matches cameraMode. If the vehicle offers no control for the view,
// the previous cabInput stays; outside modes 1 to 7 the cab is told that another view is active.
void Editor::applyCameraView() {
    if (followedTrain && cameraMode >= 1 && cameraMode <= 7) {
        if (InputControl* cab = focusVehicleCamera(followedTrain, cameraMode)) cabInput = cab;
        return;
    }
    if (cabInput) cabInput->setFocus(FocusOtherView);
}

// The members change only after the vehicle has accepted the view, so a false result leaves the
// current view and vehicle as they were.
bool Editor::selectVehicleView(Train* vehicle, uint8_t view) {
    if (!vehicle) return false;
    InputControl* cab = focusVehicleCamera(vehicle, view);
    if (!cab) return false;
    cameraMode = view;
    cabInput = cab;
    followedTrain = vehicle;
    trainPlace = mapFile->trains.find(vehicle->id);
    return true;
}

// The vehicle must be at an exact standstill. A positive end picks coupler 0, zero or a negative
// one picks coupler 1; true means that decoupling was requested on an existing coupler.
bool Editor::requestDecouple(Train* vehicle, int end) {
    if (!vehicle || vehicle->speed != 0.0f) return false;
    TrainCoupler* coupler = vehicle->couplers[end > 0 ? 0 : 1];
    if (!coupler) return false;
    coupler->decouple();
    return true;
}

bool Editor::exportFileList(const String& name) {
    // The leading :: selects the free function; without it the name would resolve to this member.
    if (::exportFileList(name, mapFile)) return true;
    tellUser("Cannot write the file list " + name + ".xml");
    return false;
}

void Editor::update(float dt) {
    GameType::update(dt);
    messageElapsed += dt;
    tool.update(dt);
    // Done even while the panel is hidden, so its schematic is in the right place when shown after
    // the window was resized.
    if (TrafficControl::Display* schematic = panel ? panel->display() : nullptr)
        schematic->alignToWindowBottom(PanelHeight);
    if (panel && panelShown) panel->update(dt);
    if (toolDock) toolDock->update(dt);
    if (consistList) consistList->update(dt);
    inputControl->update(dt);
}

void Editor::placeVehicleCamera(const Vector3D& position, const Vector3D& angles, const VehicleCameraView& view) {
    Render::RenderEngine* e = engine();
    if (!e) return;
    // When the view yields no camera, for example with type -1, the camera goes to the origin with
    // zero angles instead of keeping the last pose.
    if (!::placeVehicleCamera(e, position, angles, lookOffset, orbitDistance, view)) {
        e->cameraPosition = Vector3D(0, 0, 0);
        e->pitch = e->yaw = e->roll = 0;
    }
}

// Moves the camera from the axes that inputControl holds. Steps are scaled by dt, so the speed
// does not depend on the frame rate. In vehicle modes the pose is fetched anew each time, which
// makes the camera travel with the vehicle.
void Editor::postUpdate(float dt) {
    Render::RenderEngine* e = engine();
    if (!e) return;
    if (cameraMode >= 1 && cameraMode <= 7) {
        Vector3D position, angles;
        VehicleCameraView view;
        if (!followedTrain) return;
        if (!cameraPose(followedTrain, cameraMode, &position, &angles, &view)) view.type = -1;
        if (view.type == 1) {
            // Forward input shortens the distance to the vehicle; it stops at 0 so that the camera
            // does not pass through to the other side.
            orbitDistance -= dt * CameraSpeed * inputControl->longitudinalAxis;
            if (orbitDistance < 0) orbitDistance = 0;
        }
        placeVehicleCamera(position, angles, view);
    } else if (cameraMode == 9) {
        const float step = dt * CameraSpeed;
        e->moveCamera(Vector3D(step * inputControl->lateralAxis, step * inputControl->verticalAxis,
                               step * inputControl->longitudinalAxis));
        e->roll = 0;
    }
}

// The order of drawing sets what covers what: cab status and overlay first, then the tool, the
// base class, the panel and finally the message strip.
void Editor::drawOverlay() {
    Render::RenderEngine* e = engine();
    if (cabInput && e) {
        const float w = e->settings.width, h = e->settings.height;
        e->drawRect(Vector2D(0, h - 16), Vector2D(w, h), Color32(0x40000000u), Color32(0u), nullptr, Vector2D(0, 0),
                    Vector2D(1, 1));
        e->drawText(Vector2D(0, h - 16), Vector2D(w, h), cabInput->getStatusText(), 14, Color32(0xFFFFFFFFu), -1);
        cabInput->drawOverlay();
    }
    tool.drawOverlay();
    GameType::drawOverlay();
    if (panel && panelShown) {
        Scene::World* world = getWorld();
        // Marks the signals just before the panel is drawn, so that it shows their present state;
        // the first control is the one the panel was built for.
        if (world && !controls.empty()) TrafficControl::markPostedSignals(*controls.front(), *world);
        panel->render(1);
    }
    // Above the status line, and above the panel while it is shown.
    if (messageShown() && e) {
        // The strip moves up by what lies below it: at a height of 600 with a cab status line its
        // edge is 584, less PanelHeight while the panel is shown.
        drawMessageStrip(*e, message, e->settings.height - (cabInput ? 16 : 0) - (panel && panelShown ? PanelHeight : 0));
        // Charges at most MessageFrameSeconds per drawn frame, so one long stall cannot use up a
        // message before it has been seen.
        messageTime -= std::min(messageElapsed, MessageFrameSeconds);
    }
    // Reset even when no message was drawn, so time that passed earlier is not charged to the next
    // one.
    messageElapsed = 0;
}

bool Editor::onChar(char c) {
    if (GameType::onChar(c)) return true;
    if (panel && panelShown) panel->onChar(c);
    return false;
}

bool Editor::onKeyDown(uint16_t key, bool shift, bool ctrl) {
    if (GameType::onKeyDown(key, shift, ctrl)) return true;
    // Comes before the command-field test, so inputControl sees keys typed there too; the cab does
    // not, nor does it while a tool is active.
    inputControl->keyDown(key);
    if (commandFieldActive()) return true;
    if (!tool.tool() && cabInput) cabInput->keyDown(key);
    return false;
}

bool Editor::onKeyUp(uint16_t key) {
    if (GameType::onKeyUp(key)) return true;
    // As with key presses, inputControl is told first: a key held when the command field became
    // active still gets its release.
    inputControl->keyUp(key);
    if (commandFieldActive()) return true;
    if (!tool.tool() && cabInput) cabInput->keyUp(key);
    return false;
}

// The panel lies on top and is asked first, then the base class; the tool gets the click only if
// neither took it. The result stays false even when the tool acted on it.
bool Editor::onMouseDown(const ScreenPoint& position, uint16_t button, bool shift, bool ctrl, uint8_t reserved) {
    if (panel && panelShown && panel->onMouseDown(position, button, shift, ctrl, reserved)) return true;
    if (GameType::onMouseDown(position, button, shift, ctrl, reserved)) return true;
    tool.onMouseDown(position, button, shift, ctrl, reserved);
    return false;
}

bool Editor::drawsOver(const ScreenPoint& position) const {
    TrafficControl::Display* schematic = panel && panelShown ? panel->display() : nullptr;
    return (schematic && schematic->contains(position)) || GameType::drawsOver(position);
}

bool Editor::onMouseUp(const ScreenPoint& position, const ScreenPoint& dragDelta, uint16_t button, bool shift,
                       bool ctrl, uint8_t reserved) {
    if (panel && panelShown && panel->onMouseUp(position, dragDelta, button, shift, ctrl, reserved)) return true;
    if (GameType::onMouseUp(position, dragDelta, button, shift, ctrl, reserved)) return true;
    tool.onMouseUp(position, dragDelta, button, shift, ctrl, reserved);
    return false;
}

bool Editor::onMouseMove(const ScreenPoint& position, const ScreenPoint& delta, uint16_t buttonMask, bool shift,
                         bool ctrl, uint8_t reserved) {
    if (panel && panelShown && panel->onMouseMove(position, delta, buttonMask, shift, ctrl, reserved)) return true;
    if (GameType::onMouseMove(position, delta, buttonMask, shift, ctrl, reserved)) return true;
    tool.onMouseMove(position, delta, buttonMask, shift, ctrl, reserved);
    // Turning the view needs the button of mask bit 4 held; other movement ends here, after the
    // tool has seen it.
    if (!(buttonMask & 4)) return false;

    const Vector3D turn(-LookRate * float(delta.y), LookRate * float(delta.x), 0.0f);
    Render::RenderEngine* e = engine();
    if (cameraMode == 9) {
        if (e) e->rotateCamera(turn);
    } else if (cameraMode >= 1 && cameraMode <= 7 && followedTrain) {
        Vector3D pose, angles;
        VehicleCameraView view;
        if (!cameraPose(followedTrain, cameraMode, &pose, &angles, &view)) view.type = -1;
        // Type 0 looks around from a fixed point, so the accumulated offset is held within the
        // limits of the view itself.
        if (view.type == 0) {
            lookOffset = lookOffset + turn;
            lookOffset.x = clampRange(lookOffset.x, view.minPitch, view.maxPitch);
            lookOffset.y = clampRange(lookOffset.y, view.minHeading, view.maxHeading);
            placeVehicleCamera(pose, angles, view);
        } else if (view.type == 1) {
            lookOffset = lookOffset + turn;
            // Type 1 circles the vehicle with free heading. A pitch at or beyond a right angle is
            // set back just short of it, so 1.6 becomes 1.5607964 and the camera does not tip over
            // the top.
            if (lookOffset.x <= -HalfPi) lookOffset.x = -PitchLimit;
            else if (lookOffset.x >= HalfPi) lookOffset.x = PitchLimit;
            placeVehicleCamera(pose, angles, view);
        } else if (e) {
            // The slot's pose without offsets; the next camera step puts it at the origin.
            e->cameraPosition = pose;
            e->pitch = angles.x;
            e->yaw = angles.y;
            e->roll = angles.z;
        }
    }
    return false;
}
