// What the game modes ask of a vehicle: camera poses and views, the cab of a
// camera, and the setters an activity uses to place a train.
#include <cmath>

#include "train/VehicleViews.h"
#include "train/Train.h"
#include "train/TrainBogie.h"
#include "train/TrainCab.h"
#include "train/TrainCameraDef.h"
#include "train/TrainCar.h"
#include "train/TrainDoor.h"
#include "train/TrainPantograph.h"
#include "train/TrainXML.h"

// Cameras are numbered from 1, so 1 gives cameras[0]. Zero, negative, too large and undefined
// numbers give null.
const TrainCameraDef* Train::getCameraView(int n) const {
    if (!definition || n < 1 || size_t(n) > definition->cameras.size()) return nullptr;
    const TrainCameraDef& camera = definition->cameras[size_t(n) - 1];
    return camera.defined ? &camera : nullptr;
}

// On false the outputs are left untouched; either may be null. Angles come as pitch, heading,
// roll.
bool Train::getCameraPose(int n, Vector3D* position, float angles[3]) {
    const TrainCameraDef* c = getCameraView(n);
    if (!c || c->car >= cars.size() || !cars[c->car]) return false;
    const TrainCar* body = cars[c->car];
    const float halfPi = 3.1415927f / 2.0f;
    Vector3D pos = c->position * body->worldMatrix;
    float pitch = body->angles.x, heading = body->angles.y, roll = body->angles.z;
    // A camera looking backwards sees the body's roll mirrored, a forward one its pitch.
    if (std::fabs(c->rotation.y) > halfPi) roll = -roll;
    else pitch = -pitch;
    // The camera's own rotation is added after the sign change, so it is never mirrored.
    pitch += c->rotation.x;
    heading += c->rotation.y;
    roll += c->rotation.z;
    // Levels a zoom camera against body and definition; the bogie's swing below can still tilt it.
    if (c->type == TRAINCAMERA_ZOOM) roll = 0.0f;
    if (c->bogie != 255 && c->bogie < bogies.size() && bogies[c->bogie]) {
        const TrainBogie* b = bogies[c->bogie];
        // Half a turn of phase makes the camera swing against the bogie's sine. An amplitude of
        // 0.05 moves it sideways by up to 0.02 and rolls it by up to 0.005 radians.
        float s = std::sin(b->bouncePhase + 3.1415927f) * b->bounceAmplitude;
        Vector3D side = Vector3D(1.0f, 0.0f, 0.0f) * Matrix4x4::rotation(pitch, heading, roll);
        pos = pos + side * (s / 2.5f);
        roll += s / 10.0f;
    }
    // The factor in brackets runs between 0.95 and 1.0, so the sway holds a nearly steady pitch
    // with a slight tremble.
    if (c->cabview) pitch += sway * 0.0025f * (std::cos(20.0f * swayTimer) / 40.0f + 0.975f);
    if (position) *position = pos;
    if (angles) {
        angles[0] = pitch;
        angles[1] = heading;
        angles[2] = roll;
    }
    return true;
}

TrainInputControl* Train::getCameraCab(int n, bool* cabview) {
    const TrainCameraDef* c = getCameraView(n);
    // Written even when no control is returned: a cab view may have no cab (255), and an unknown
    // camera gives false.
    if (cabview) *cabview = c && c->cabview;
    if (!c || c->cab == 255) return nullptr;
    return getCabControl(c->cab);
}

void Train::setPantographs(uint8_t index, bool raise, uint8_t broken, uint8_t damaged, uint8_t) {
    for (size_t i = 0; i < pantographs.size(); ++i) {
        TrainPantograph* p = pantographs[i];
        if (!p || (index != 255 && i != index)) continue;
        // raise() refuses a broken pantograph, so the new flags are written after it; the other
        // way round one placed as raised and broken would stay down. A false `raise` lowers
        // nothing. Index 255 means all.
        if (raise) p->raise();
        p->broken = broken;
        p->damaged = damaged;
    }
}

void Train::setShoes(uint8_t index, uint8_t raised, uint8_t broken) {
    for (TrainBogie* b : bogies)
        if (b) b->setShoeFlags(index, raised, broken);
}

void Train::setLightMode(uint8_t mode) { lightMode = mode; }

void Train::setScrollSigns(uint8_t car, const Vector3D* values) {
    if (car >= cars.size() || !cars[car] || !values) return;
    cars[car]->scrollSigns[0] = values->x;
    cars[car]->scrollSigns[1] = values->y;
    cars[car]->scrollSigns[2] = values->z;
}

// Switches on through the cab's control, as a press would. False does not switch the cab off, but
// the protection setting is written either way.
void Train::setCabEnabled(uint8_t cab, bool on, uint8_t protectionEnabled) {
    if (cab >= cabs.size() || !cabs[cab]) return;
    TrainCab* c = cabs[cab];
    if (on) c->triggerControl(CONTROL_TRAIN_SWITCHON, true, true, true, 0.0f);
    c->atp.enabled = protectionEnabled;
}

// Sets the flag directly, without the control event that setCabEnabled() triggers.
void Train::setCabSwitchedOn(uint8_t cab, bool on, uint8_t protectionEnabled) {
    if (cab >= cabs.size() || !cabs[cab]) return;
    TrainCab* c = cabs[cab];
    if (on) c->enabled = 1;
    c->atp.enabled = protectionEnabled;
}

// Side 254 is left and 253 right; other values do nothing. Only this vehicle's doors are touched,
// as nothing goes over the train line.
void Train::setDoors(uint8_t side, bool open, bool unlock) {
    std::list<TrainDoor*>* doors = side == 254 ? &leftDoors : side == 253 ? &rightDoors : nullptr;
    if (!doors || (disabledEquipment & DoorsOff)) return;
    for (TrainDoor* d : *doors) {
        if (!d) continue;
        if (open) d->open(false);
        if (unlock) d->unlock();
    }
}

// Stays true while a broken pantograph sinks, until updateHeight() latches it at rest.
bool Train::hasBrokenPantograph() const {
    for (const TrainPantograph* p : pantographs)
        if (p && p->broken && !p->locked) return true;
    return false;
}

void Train::lowerBrokenPantographs() {
    // Clears the flag directly because lower() returns early on a broken pantograph.
    // updateHeight() then lets it sink and latch.
    for (TrainPantograph* p : pantographs)
        if (p && p->broken && !p->locked) p->raised = 0;
}

// ===== The game shell's view of vehicles =====

namespace {

InputControl* cabControl(Train* vehicle, int cab) { return vehicle ? vehicle->getCabControl(cab) : nullptr; }

InputControl* cameraCab(Train* vehicle, int camera, bool* cabView) {
    if (!vehicle) {
        // Clears the caller's flag, so that no value from an earlier camera remains.
        if (cabView) *cabView = false;
        return nullptr;
    }
    return vehicle->getCameraCab(camera, cabView);
}

bool cameraPose(Train* vehicle, int camera, Vector3D* position, Vector3D* angles, VehicleCameraView* view) {
    if (!vehicle) return false;
    float a[3];
    if (!vehicle->getCameraPose(camera, position, a)) return false;
    if (angles) *angles = Vector3D(a[0], a[1], a[2]);
    if (view) {
        // Cannot be null here: getCameraPose() has just succeeded for the same number.
        const TrainCameraDef* c = vehicle->getCameraView(camera);
        view->type = int(c->type);
        view->minPitch = c->lookMinX;
        view->maxPitch = c->lookMaxX;
        view->minHeading = c->lookMinY;
        view->maxHeading = c->lookMaxY;
    }
    return true;
}

}  // namespace

// Fills the function pointers through which the game shell reaches vehicles; it has to run before
// the shell relies on them.
void connectVehicleViews() {
    VehicleViews::cabControl = &cabControl;
    VehicleViews::cameraCab = &cameraCab;
    VehicleViews::cameraPose = &cameraPose;
}
