// The activity's input routing, overlay and camera views.
#include <algorithm>
#include <cmath>

#include "activity/Activity.h"
#include "game/VehicleCamera.h"
#include "game/ActivityInputControl.h"
#include "game/Game.h"
#include "foundation/InputControl.h"
#include "game/ExploreControlId.h"
#include "game/MapFile.h"
#include "train/VehicleViews.h"
#include "render/RenderEngine.h"
#include "foundation/Clock.h"
#include "game/MessageStrip.h"
#include "scene/World.h"
#include "traffic/SchematicDisplay.h"
#include "train/Train.h"
#include "train/TrainCoupler.h"

#include "activity/PlayerDutyScreen.h"
#include "activity/TimetablesScreen.h"
#include "activity/YardControlScreen.h"

namespace {

// PitchLimit lies 0.01 radians inside HalfPi. The orbit view is set back to it once its pitch
// reaches a quarter turn, so the camera does not come to rest looking straight up or down.
const float HalfPi = 1.5707964f;
const float PitchLimit = 1.5607964f;

// With the limits crossed, the maximum wins because it is applied last: clampRange(5, 10, 3) first
// gives 10 and then 3.
float clampRange(float value, float low, float high) {
    if (value < low) value = low;   // the minimum first,
    if (value > high) value = high; // then the maximum
    return value;
}

// Whether a binding of the set puts the key on the control.
bool bindsKey(const InputControl& set, uint16_t key, int control) {
    // A binding without the HasKey flag is passed over even when its key value happens to match.
    // The entries are dereferenced unchecked, so the set must hold no null binding.
    for (const ControlBinding* b : set.bindings)
        if ((b->flags & ControlBinding::HasKey) && b->key == key && b->controlIndex == control) return true;
    return false;
}

// Fetches the pose for camera modes 1 to 7. It is false without a train, for other modes and while
// the cameraPose hook is unset; callers must then leave the three outputs unused.
bool vehicleCamera(Train* train, CameraMode mode, Vector3D* position, Vector3D* angles, VehicleCameraView* view) {
    return train && mode >= 1 && mode <= 7 && VehicleViews::cameraPose &&
           VehicleViews::cameraPose(train, mode, position, angles, view);
}

}  // namespace

// ===== Input =====

bool Activity::commandFieldActive() const { return panelActive() && panel->commandActive; }

bool Activity::onChar(char c) {
    if (GameType::onChar(c)) return true;
    // While the board is shown it consumes each character the base class left, so an active panel
    // receives none of them.
    if (shownYardBoard) {
        shownYardBoard->onChar(int(c));
        return true;
    }
    if (panelActive()) {
        panel->onChar(c);
        return true;
    }
    return false;
}

bool Activity::onKeyDown(uint16_t key, bool shift, bool ctrl) {
    if (GameType::onKeyDown(key, shift, ctrl)) return true;
    // The yard board's form takes the typing; only the panel's key (F8)
    // still shows or hides the signalman's panel.
    if (shownYardBoard) {
        // The key is looked up in the bindings rather than compared with a fixed code, so the
        // exception follows a rebinding.
        if (inputControl && bindsKey(*inputControl, key, ControlControlView)) inputControl->keyDown(key);
        return true;
    }
    // The activity's own controls get the key even during typing in the command field; only the
    // cab is shut out by the test that follows, so typed letters do not work the train.
    if (inputControl) inputControl->keyDown(key);
    if (commandFieldActive()) return true;
    if (cabInput) cabInput->keyDown(key);
    return false;
}

// Unlike the press, the release has no yard board branch. A key held down when the board appears
// is thus still released in inputControl and does not stay stuck.
bool Activity::onKeyUp(uint16_t key) {
    if (GameType::onKeyUp(key)) return true;
    if (inputControl) inputControl->keyUp(key);
    if (commandFieldActive()) return true;
    if (cabInput) cabInput->keyUp(key);
    return false;
}

bool Activity::drawsOver(const ScreenPoint& position) const {
    return (shownYardBoard && shownYardBoard->contains(position)) || (panelActive() && panel->contains(position)) ||
           GameType::drawsOver(position);
}

// The yard board is drawn over the panel and the mode's other panels, so it
// takes the pointer first.
bool Activity::onMouseDown(const ScreenPoint& position, uint16_t button, bool shift, bool ctrl, uint8_t reserved) {
    // The first layer to return true ends the search. The order is the reverse of the drawing
    // order in drawOverlay(), so the topmost layer under the pointer is asked first; a change in
    // one needs the same change in the other.
    if (shownYardBoard && shownYardBoard->onMouseDown(position, button, shift, ctrl, reserved)) return true;
    if (panelActive() && panel->onMouseDown(position, button, shift, ctrl)) return true;
    if (GameType::onMouseDown(position, button, shift, ctrl, reserved)) return true;
    if (shownTimetables && shownTimetables->onMouseDown(position, button, shift, ctrl, reserved)) return true;
    // The duty card may toggle its highlight here, but it returns false, so the press remains free
    // for the caller.
    if (dutyScreen) return dutyScreen->onMouseDown(position, button, shift, ctrl, reserved);
    return false;
}

bool Activity::onMouseMove(const ScreenPoint& position, const ScreenPoint& delta, uint16_t buttonMask, bool shift,
                           bool ctrl, uint8_t reserved) {
    // The duty card follows the pointer even when the move lands elsewhere, so
    // that it closes when the pointer jumps from it onto another panel.
    if ((shownYardBoard && shownYardBoard->onMouseMove(position, delta, buttonMask, shift, ctrl, reserved)) ||
        (panelActive() && panel->onMouseMove(position, delta, buttonMask, shift, ctrl)) ||
        GameType::onMouseMove(position, delta, buttonMask, shift, ctrl, reserved) ||
        (shownTimetables && shownTimetables->onMouseMove(position, delta, buttonMask, shift, ctrl, reserved))) {
        // The result is dropped because another layer has already taken the move; the card only
        // needs the position to update its open state.
        if (dutyScreen) dutyScreen->onMouseMove(position, delta, buttonMask, shift, ctrl, reserved);
        return true;
    }
    if (dutyScreen && dutyScreen->onMouseMove(position, delta, buttonMask, shift, ctrl, reserved)) return true;
    // Mouse look with the right button.
    if (!(buttonMask & 4)) return false;
    // Vertical pointer travel becomes pitch (x) and horizontal travel heading (y). A delta of (10,
    // -4) gives a turn of (4, 10, 0) times LookRate.
    const Vector3D turn(-LookRate * float(delta.y), LookRate * float(delta.x), 0.0f);
    Render::RenderEngine* eng = engine();
    if (cameraMode >= 1 && cameraMode <= 7) {
        Vector3D pose, angles;
        VehicleCameraView view;
        if (!vehicleCamera(followedTrain, cameraMode, &pose, &angles, &view)) return false;
        // The turn is accumulated in lookOffset, apart from the vehicle's own pose, so the limits
        // below bound the deviation from that pose and not the final direction.
        lookOffset = lookOffset + turn;
        if (view.type == 0) {
            lookOffset.x = clampRange(lookOffset.x, view.minPitch, view.maxPitch);
            lookOffset.y = clampRange(lookOffset.y, view.minHeading, view.maxHeading);
        } else if (view.type == 1) {
            // Only a pitch of a quarter turn or more is pulled back: 1.58 becomes 1.5607964, while
            // 1.565 stays. Heading is left unbounded in this view type, so the camera can circle
            // the vehicle.
            if (lookOffset.x <= -HalfPi) lookOffset.x = -PitchLimit;
            else if (lookOffset.x >= HalfPi) lookOffset.x = PitchLimit;
        }
        // Placed at once with the new offset, so the look does not wait for the next postUpdate().
        placeVehicleCamera(pose, angles, view);
    } else if (cameraMode == 9 && eng) {
        eng->rotateCamera(turn);
    }
    // Mouse look does not claim the move: false is returned even when the camera has turned.
    return false;
}

bool Activity::onMouseUp(const ScreenPoint& position, const ScreenPoint& dragDelta, uint16_t button, bool shift,
                         bool ctrl, uint8_t reserved) {
    if (panelActive() && panel->onMouseUp(position, dragDelta, button, shift, ctrl)) return true;
    return GameType::onMouseUp(position, dragDelta, button, shift, ctrl, reserved);
}

// Requires a speed of exactly zero. A positive end picks couplers[0], while zero or a negative one
// picks couplers[1]. True means that a coupler was there and was told to decouple.
bool Activity::requestDecouple(Train* vehicle, int end) {
    if (!vehicle || vehicle->speed != 0.0f) return false;
    TrainCoupler* coupler = vehicle->couplers[end > 0 ? 0 : 1];
    if (!coupler) return false;
    coupler->decouple();
    return true;
}

// ===== Overlay =====

void Activity::drawOverlay() {
    Render::RenderEngine* eng = engine();
    Scene::World* world = getWorld();
    const uint32_t multiplier = world ? world->timeMultiplier : 1;
    if (cabInput && eng) {
        const float w = eng->settings.width, h = eng->settings.height;
        // The cab's status strip is the lowest 16 pixels: in a window 768 high it runs from 752 to
        // 768. Status text and clock share this rectangle and are kept apart by their alignments,
        // -1 and 1.
        const Vector2D topLeft(0, h - 16), bottomRight(w, h);
        eng->drawRect(topLeft, bottomRight, Color32(0x40000000u), Color32(0u), nullptr, Vector2D(0, 0),
                      Vector2D(1, 1));
        eng->drawText(topLeft, bottomRight, cabInput->getStatusText(), 14, Color32(0xFFFFFFFFu), -1);
        if (panel) eng->drawText(topLeft, bottomRight, panel->clockText(multiplier), 14, Color32(0xFFFFFFFFu), 1);
        cabInput->drawOverlay();
    }
    // Later calls paint over earlier ones, so the duty card lies lowest and the yard board above
    // the panel.
    if (dutyScreen) dutyScreen->draw();
    if (shownTimetables) shownTimetables->draw();
    GameType::drawOverlay();
    if (panelActive()) panel->render(multiplier);
    // Over the panel where a low window leaves no room for it above.
    placeShownYardBoard();
    if (shownYardBoard) shownYardBoard->drawOverlay();
    // An expired message stays stored and is merely no longer drawn. Its strip is raised by the
    // panel's height and by the 16 pixels of the cab strip when these are present.
    if (!message.empty() && getTime() < messageUntil && eng)
        drawMessageStrip(*eng, message,
                         eng->settings.height - (panelActive() ? PanelHeight : 0) - (cabInput ? 16 : 0));
}

void Activity::placeShownYardBoard() {
    Render::RenderEngine* eng = engine();
    if (!shownYardBoard) return;
    // The pixels from the panel's top edge down to the window's bottom: a window 768 high with the
    // panel's top at 600 gives 168. A panel top below the window gives 0 instead of a negative
    // value.
    shownYardBoard->coveredBottom =
        panelActive() && eng ? std::max(0.0f, float(eng->settings.height) - panel->topLeft.y) : 0.0f;
}

// ===== Camera =====

void Activity::applyCameraView() {
    // A null result from focusVehicleCamera() leaves the previous cabInput in place instead of
    // clearing it.
    if (followedTrain && cameraMode >= 1 && cameraMode <= 7) {
        if (InputControl* cab = focusVehicleCamera(followedTrain, cameraMode)) cabInput = cab;
        return;
    }
    // The cab is told that the focus is elsewhere but is not dropped, so it goes on receiving keys
    // and drawing its strip in the other views.
    if (cabInput) cabInput->setFocus(FocusOtherView);
}

bool Activity::selectVehicleView(Train* vehicle, uint8_t view) {
    if (!vehicle) return false;
    // The focus is tried before any member changes, so a refused view leaves mode, cab and
    // followed train as they were.
    InputControl* cab = focusVehicleCamera(vehicle, view);
    if (!cab) return false;
    cameraMode = view;
    cabInput = cab;
    followedTrain = vehicle;
    // Keeps the train's place in step with followedTrain. mapFile is used unchecked and must be
    // set by now.
    trainPlace = mapFile->trains.find(vehicle->id);
    return true;
}

bool Activity::placeVehicleCamera(const Vector3D& position, const Vector3D& angles, const VehicleCameraView& view) {
    Render::RenderEngine* eng = engine();
    if (!eng) return false;
    // The leading :: selects the free function; without it the name would resolve to this member,
    // which takes other arguments.
    return ::placeVehicleCamera(eng, position, angles, lookOffset, orbitDistance, view);
}

// Places the vehicle camera anew on each call, since the vehicle may have moved even when the
// pointer has not.
void Activity::postUpdate(float dt) {
    Render::RenderEngine* eng = engine();
    if (!eng) return;
    if (cameraMode >= 1 && cameraMode <= 7) {
        Vector3D position, angles;
        VehicleCameraView view;
        if (!vehicleCamera(followedTrain, cameraMode, &position, &angles, &view)) return;
        if (view.type == 1) {
            const float forward = inputControl ? inputControl->longitudinalAxis : 0.0f;
            // Pushing forward shortens the orbit: with the axis at 1 and dt at 0.1, the distance
            // falls by a tenth of ZoomRate. It stops at 0, so the camera cannot pass through to
            // the other side; there is no upper bound here.
            orbitDistance -= ZoomRate * forward * dt;
            if (orbitDistance < 0) orbitDistance = 0;
        }
        placeVehicleCamera(position, angles, view);
    } else if (cameraMode == 9 && inputControl) {
        // Scaling by dt keeps the free camera's speed independent of the frame rate.
        const float step = CameraSpeed * dt;
        eng->moveCamera(Vector3D(step * inputControl->lateralAxis, step * inputControl->verticalAxis,
                                 step * inputControl->longitudinalAxis));
        // Cleared on each pass so that the free camera keeps a level horizon.
        eng->roll = 0;
    }
}
