/*
 * Runs the roaming mode: it places the camera each frame, passes keys and mouse events to whoever
 * should have them, and draws the status line, the signal panel and messages over the scene.
 * cameraMode is the state most of it turns on: 1 to 7 are views of followedTrain, 8 is walking, 9
 * is flying free. The constructors build menus and panel first, then report line cuts. Look angles
 * gathered by onMouseMove and the axes of exploreControls meet in postUpdate, which sets the final
 * camera. panelShown can be set while panel is null, so users of the panel test both.
 */
#include "game/Explore.h"
#include "game/VehicleCamera.h"
#include <cmath>
#include <cstdio>
#include <vector>
#include "foundation/Clock.h"
#include "foundation/DataFiles.h"
#include "foundation/FileStream.h"
#include "foundation/XMLNode.h"
#include "game/ConsistListPanel.h"
#include "game/ExploreInputControl.h"
#include "game/Game.h"
#include "game/MessageStrip.h"
#include "game/MapFile.h"
#include "game/Player.h"
#include "game/ToolDock.h"
#include "track/LineCuts.h"
#include "train/VehicleViews.h"
#include "hud/HUDControl.h"
#include "hud/HUDMenuBar.h"
#include "render/RenderEngine.h"
#include "scene/World.h"
#include "traffic/SchematicDisplay.h"
#include "traffic/TrackBindings.h"
#include "train/Train.h"
#include "train/TrainCoupler.h"

// The add-vehicle and overlay frames live in ExploreFrames.cpp.

namespace {

const float HalfPi = 1.5707964f;
const float PitchLimit = 1.5607964f;  // 0.01 short of straight up or down

float clampPitch(float pitch) {
    if (pitch <= -HalfPi) return -PitchLimit;
    if (pitch >= HalfPi) return PitchLimit;
    return pitch;
}

float clampRange(float value, float low, float high) {
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

}  // namespace

// The base constructor must leave mapFile set, because buildMenus reads mapFile->trains without a
// check.
Explore::Explore(Game* g, FileKey map) : GameType(g, map) {
    buildMenus();
    reportCuts();
}

Explore::Explore(Game* g, const String& pack, const String& map) : GameType(g, pack, map) {
    buildMenus();
    reportCuts();
}

void Explore::reportCuts() {
    Scene::World* world = getWorld();
    // Without a world the text is empty and no message is shown.
    const String cuts = world ? Scene::cutsSaidAtStart(*world) : String();
    if (!cuts.empty()) showMessage(cuts, StartMessageSeconds);
}

Explore::~Explore() {
    // The walking person stays on the world's update list; its handle there
    // goes dead with it.
    if (player) {
        // The qualified name runs Person's own destroy, bypassing virtual dispatch.
        player->Person::destroy();
        player = nullptr;
    }
    delete exploreControls;
    exploreControls = nullptr;
    // The panel was given a plain pointer to the first system, while controls holds the shared
    // ownership this mode has in it.
    delete panel;  // before the systems it shows are let go
    panel = nullptr;
    controls.clear();
    // The menus stay in the world's widget tree; they must not call back
    // into a mode that is gone.
    if (menuRoot) menuRoot->clearCallbacks();
}

void Explore::buildMenus() {
    exploreControls = new ExploreInputControl(this);

    // The map is ordered by id, so the lowest id is followed first. With no vehicles trainPlace
    // stays at end(), which followFirstVehicle later reads as "none followed".
    std::map<uint32_t, Train*>& trains = mapFile->trains;
    trainPlace = trains.end();
    if (!trains.empty()) {
        trainPlace = trains.begin();
        followedTrain = trainPlace->second;
        // cabControl is a hook that may be unset; focusedControl is then null and keys reach no
        // cab.
        focusedControl = VehicleViews::cabControl ? VehicleViews::cabControl(followedTrain, 0) : nullptr;
    }
    // The mode starts flying free even when a vehicle is already followed.
    cameraMode = 9;
    lookPitch = lookHeading = lookRoll = 0;
    orbitDistance = 0;

    FileStream* stream = openDataFile("Global", "Style/ExploreMenu.xml");
    if (!stream) {
        std::printf("Cannot open Global::Style/ExploreMenu.xml\n");
        // A constructor that throws never gets its destructor run, so what was allocated above has
        // to be released by hand before the throw.
        delete exploreControls;
        exploreControls = nullptr;
        throw 1;
    }
    Scene::World* world = getWorld();
    if (world && world->hudRoot) menuRoot = world->hudRoot->loadMenuLayout(*stream, "Global::Style/ExploreMenu.xml", 106);
    delete stream;
    if (menuRoot) {
        if (auto* bar = dynamic_cast<Scene::HUDMenuBar*>(menuRoot->findByName("menu")))
            bar->setCallback(this, &Explore::menuCommand);
    }
    // This also copes with a null menuRoot: its widget lookups then find nothing and the frame
    // stays unset.
    setUpAddVehicleFrame();

    if (world) controls = world->controls();
    // The panel and its dock item exist only on a map with a traffic-control system; the Add
    // Vehicle item is added either way.
    if (!controls.empty()) {
        buildPanel();
        toolDock->addItem("Traffic Control", hashPackFile("Custom", "/Textures/TrafficControl.png"), this,
                          &Explore::menuCommand, 602);
    }
    panelShown = 0;
    toolDock->addItem("Add Vehicle", hashPackFile("Custom", "/Textures/AddTrain.png"), this, &Explore::menuCommand,
                      501);
}

// Needs at least one entry in controls, since it takes front() without a check.
void Explore::buildPanel() {
    Render::RenderEngine* engine = game ? game->engine : nullptr;
    const float width = engine ? engine->settings.width : 0, height = engine ? engine->settings.height : 0;
    XMLNode* document = nullptr;
    const XMLNode* style = nullptr;
    if (FileStream* stream = openDataFile("KVO", "Style/TrafficControl.xml")) {
        // A style file that cannot be parsed must not stop the mode from starting; style stays
        // null and the panel is built without it.
        try {
            document = XMLNode::fromStream(*stream, true, 0, String());
        } catch (...) {
            std::printf("KVO::Style/TrafficControl.xml is not valid XML; the panel keeps its own style\n");
            document = nullptr;
        }
        if (document) style = document->findDescendant("skindefault", "*");
        delete stream;
    }
    // style points into document, so the document may be deleted only after the panel's
    // constructor has run.
    panel = new TrafficControl::Display(controls.front().get(), engine, Vector2D(0, height - PanelHeight),
                                        Vector2D(width, height), style);
    delete document;
    panel->keepsLineInView = 1;
    // Exploring changes no post: the map's posts are read once.
    if (Scene::World* world = getWorld()) TrafficControl::markPostedSignals(*panel->control, *world);
}

// While this holds, the key handlers keep typed keys from the cab and the walking person.
bool Explore::commandFieldActive() const { return panel && panelShown && panel->commandActive; }

void Explore::onCommand(int command) {
    switch (command) {
    case 106:
        if (game) game->quit();
        break;
    case 501: openAddVehicleFrame(); break;
    case 602: panelShown = panelShown ? 0 : 1; break;
    case 603:
        if (!panel) break;
        // Closes the command field only if the user can see it. With the panel hidden the same
        // command selects the tool and shows the panel instead. Closing the field leaves the panel
        // open.
        if (panel->commandActive && panelShown) {
            panel->setTool(TrafficControl::Display::ToolNone);
        } else {
            panel->setTool(TrafficControl::Display::ToolCommand);
            panelShown = 1;
        }
        break;
    case 604:
    case 605:
        if (!panel) break;
        panel->setTool(command == 604 ? TrafficControl::Display::ToolSetRoute
                                      : TrafficControl::Display::ToolCancelRoute);
        panelShown = 1;
        break;
    case 606: openOverlayFrame(); break;
    default: break;
    }
}

void Explore::followFirstVehicle() {
    std::map<uint32_t, Train*>& trains = mapFile->trains;
    // Lets a map that began empty pick up a vehicle added later. Inserting into a std::map leaves
    // its iterators valid, so the stored end() can still be compared.
    if (trainPlace != trains.end() || trains.empty()) return;
    trainPlace = trains.begin();
    followedTrain = trainPlace->second;
    focusedControl = VehicleViews::cabControl ? VehicleViews::cabControl(followedTrain, 0) : nullptr;
}

void Explore::applyCameraView() {
    if (followedTrain && cameraMode >= 1 && cameraMode <= 7) {
        // Without a control set from the new view the former one keeps the keys.
        if (InputControl* cab = focusVehicleCamera(followedTrain, cameraMode)) focusedControl = cab;
        return;
    }
    // In the walking and free views the cab is told that the view is elsewhere but stays focused,
    // so its status line is still drawn.
    if (focusedControl) focusedControl->setFocus(FocusOtherView);
}

bool Explore::selectVehicleView(Train* vehicle, uint8_t view) {
    if (!vehicle) return false;
    InputControl* cab = focusVehicleCamera(vehicle, view);
    // Nothing has been changed up to here, so a refused view leaves camera, focus and followed
    // vehicle as they were.
    if (!cab) return false;
    cameraMode = view;
    focusedControl = cab;
    followedTrain = vehicle;
    trainPlace = mapFile->trains.find(vehicle->id);
    return true;
}

bool Explore::requestDecouple(Train* vehicle, int end) {
    // Uncoupling needs a speed of exactly zero, not just a low one.
    if (!vehicle || vehicle->speed != 0.0f) return false;
    // A positive end means coupler 0; zero and negative values mean coupler 1.
    TrainCoupler* coupler = vehicle->couplers[end > 0 ? 0 : 1];
    if (!coupler) return false;
    coupler->decouple();
    return true;
}

void Explore::update(float dt) {
    GameType::update(dt);
    // Done even while the panel is hidden, so that it is in the right place when shown.
    if (panel) panel->alignToWindowBottom(PanelHeight);
    if (panel && panelShown) panel->update(dt);
    if (toolDock) toolDock->update(dt);
    if (consistList) consistList->update(dt);
    exploreControls->update(dt);
}

void Explore::showMessage(const String& text, double seconds) {
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
    message = text;
    // A new message replaces the old one and restarts the time: shown at 50 for 10 seconds, it
    // ends at 60.
    messageUntil = getTime() + seconds;
}

bool Explore::placeVehicleCamera(const Vector3D& position, const Vector3D& angles, const VehicleCameraView& view) {
    Render::RenderEngine* engine = game ? game->engine : nullptr;
    if (!engine) return false;
    // The leading :: reaches the free function, which this member's name would otherwise hide. The
    // stored look angles and orbit distance are added to the vehicle's pose here.
    return ::placeVehicleCamera(engine, position, angles, Vector3D(lookPitch, lookHeading, lookRoll), orbitDistance,
                                view);
}

void Explore::postUpdate(float dt) {
    Render::RenderEngine* engine = game ? game->engine : nullptr;
    if (!engine) return;
    if (cameraMode >= 1 && cameraMode <= 7) {
        Vector3D position, angles;
        VehicleCameraView view;
        // With no vehicle or no pose for this view the camera stays where the last frame left it.
        if (!followedTrain || !VehicleViews::cameraPose ||
            !VehicleViews::cameraPose(followedTrain, cameraMode, &position, &angles, &view))
            return;
        if (view.type == 1) {
            // A positive axis moves the camera closer. With dt 0.02 and a full axis the step is
            // 0.02 * 15 = 0.3, so a distance of 0.2 would become -0.1 and is held at 0.
            orbitDistance -= dt * CameraSpeed * exploreControls->longitudinalAxis;
            if (orbitDistance <= 0) orbitDistance = 0;
        }
        placeVehicleCamera(position, angles, view);
    } else if (cameraMode == 8) {
        Scene::World* world = getWorld();
        // The person is created on first use, where the camera is and facing the same way. Coming
        // back to this view later reuses the person where it stands.
        if (!player && world) {
            player = new Player(world->newObjectId(), world);
            player->position = engine->cameraPosition;
            player->angles = Vector3D(engine->pitch, engine->yaw, engine->roll);
            // Updated by the world every frame; never registered under its id.
            world->updateList.push_back(player->Person::handle());
            player->inUpdateList = 1;
        }
        if (player) {
            Vector3D eye, angles;
            player->getEyePosition(eye, angles);
            engine->cameraPosition = eye;
            engine->pitch = angles.x;
            engine->yaw = angles.y;
            engine->roll = angles.z;
        }
    } else if (cameraMode == 9) {
        const float step = dt * CameraSpeed;
        engine->moveCamera(Vector3D(step * exploreControls->lateralAxis, step * exploreControls->verticalAxis,
                                    step * exploreControls->longitudinalAxis));
        // Levels the horizon, which a vehicle's or the person's view may have left tilted.
        engine->roll = 0;
    }
}

void Explore::drawOverlay() {
    Render::RenderEngine* engine = game ? game->engine : nullptr;
    // The order of drawing decides what covers what: status line, the base mode's overlay, panel,
    // then the message on top.
    if (focusedControl && engine) {
        const float w = engine->settings.width, h = engine->settings.height;
        engine->drawRect(Vector2D(0, h - 16), Vector2D(w, h), Color32(0x40000000), Color32(0u), nullptr,
                         Vector2D(0, 0), Vector2D(1, 1));
        engine->drawText(Vector2D(0, h - 16), Vector2D(w, h), focusedControl->getStatusText(), 14,
                         Color32(0xFFFFFFFF), -1);
        focusedControl->drawOverlay();
    }
    GameType::drawOverlay();
    if (panel && panelShown) panel->render(1);
    // An expired message is kept but not drawn. In a window 1080 high with a focused cab and no
    // panel, the strip is placed at 1080 - 16 = 1064.
    if (!message.empty() && getTime() < messageUntil && engine) {
        // Above the status line, and above the panel while it is shown.
        drawMessageStrip(*engine, message,
                         engine->settings.height - (panel && panelShown ? PanelHeight : 0) - (focusedControl ? 16 : 0));
    }
}

bool Explore::onKeyDown(uint16_t key, bool shift, bool ctrl) {
    if (GameType::onKeyDown(key, shift, ctrl)) return true;
    // The mode's own controls see the key even while a command is being typed; the return below
    // then stops it from driving the vehicle as well.
    exploreControls->keyDown(key);
    if (commandFieldActive()) return true;
    // On foot the keys go to the person instead of the cab. In the free view the cab still gets
    // them, so a vehicle can be driven from outside.
    if (focusedControl && cameraMode != 8) focusedControl->keyDown(key);
    if (player && cameraMode == 8) player->keyDown(key);
    return false;
}

bool Explore::onKeyUp(uint16_t key) {
    if (GameType::onKeyUp(key)) return true;
    exploreControls->keyUp(key);
    if (commandFieldActive()) return true;
    if (focusedControl && cameraMode != 8) focusedControl->keyUp(key);
    if (player && cameraMode == 8) player->keyUp(key);
    return false;
}

bool Explore::onChar(char c) {
    if (GameType::onChar(c)) return true;
    if (panel && panelShown) panel->onChar(c);
    return false;
}

bool Explore::drawsOver(const ScreenPoint& position) const {
    return (panel && panelShown && panel->contains(position)) || GameType::drawsOver(position);
}

bool Explore::onMouseDown(const ScreenPoint& position, uint16_t button, bool shift, bool ctrl, uint8_t reserved) {
    // The panel is drawn over the base mode's overlay, so it gets the first chance at the mouse
    // too.
    if (panel && panelShown && panel->onMouseDown(position, button, shift, ctrl)) return true;
    return GameType::onMouseDown(position, button, shift, ctrl, reserved);
}

bool Explore::onMouseUp(const ScreenPoint& position, const ScreenPoint& dragDelta, uint16_t button, bool shift,
                        bool ctrl, uint8_t reserved) {
    if (panel && panelShown && panel->onMouseUp(position, dragDelta, button, shift, ctrl)) return true;
    return GameType::onMouseUp(position, dragDelta, button, shift, ctrl, reserved);
}

bool Explore::onMouseMove(const ScreenPoint& position, const ScreenPoint& delta, uint16_t buttonMask, bool shift,
                          bool ctrl, uint8_t reserved) {
    if (panel && panelShown && panel->onMouseMove(position, delta, buttonMask, shift, ctrl)) return true;
    if (GameType::onMouseMove(position, delta, buttonMask, shift, ctrl, reserved)) return true;
    // Turning the view needs the button with mask bit 4 held; other movement is left to the
    // caller.
    if (!(buttonMask & 4)) return false;
    // Pixels become radians: a delta of x 50 and y 20 gives a heading change of 0.5 and a pitch
    // change of -0.2.
    const Vector3D turn(-LookRate * float(delta.y), LookRate * float(delta.x), 0.0f);
    Render::RenderEngine* engine = game ? game->engine : nullptr;
    if (cameraMode == 8) {
        if (player) player->addRotation(turn);
    } else if (cameraMode == 9) {
        if (engine) engine->rotateCamera(turn);
    } else if (cameraMode >= 1 && cameraMode <= 7 && followedTrain) {
        lookPitch += turn.x;
        lookHeading += turn.y;
        Vector3D position, angles;
        VehicleCameraView view;
        if (VehicleViews::cameraPose && VehicleViews::cameraPose(followedTrain, cameraMode, &position, &angles, &view)) {
            // Type 0 keeps both angles within the view's own limits; type 1 limits only the pitch,
            // so the heading can go right round. The limited angles are stored back, so dragging
            // past a limit builds up no excess to undo.
            if (view.type == 0) {
                lookPitch = clampRange(lookPitch, view.minPitch, view.maxPitch);
                lookHeading = clampRange(lookHeading, view.minHeading, view.maxHeading);
            } else if (view.type == 1) {
                lookPitch = clampPitch(lookPitch);
            }
            // Shows the turn at once; postUpdate places the camera again from the same stored
            // angles.
            placeVehicleCamera(position, angles, view);
        }
    }
    return false;
}
