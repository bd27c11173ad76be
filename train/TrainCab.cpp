/*
 * Sets up a cab, turns control presses into changes of its own state and train-line signals, and
 * keeps the car body's lights in step with it. onControl is the entry for presses; it leaves
 * switching to switchOn and switchOff, which register the cab with its vehicle's consist member,
 * reset the train protection and tell the train whether a cab is active. A refused command changes
 * nothing but refusal, which the next switch-on clears. The destructor takes back the pointers to
 * this cab that couplers and consist hold.
 */
#include "train/TrainCab.h"

#include "render/RenderEngine.h"
#include "scene/BaseObject.h"
#include "scene/Sound2D.h"
#include "scene/Sound3D.h"
#include "scene/SoundManager.h"
#include "scene/World.h"
#include "traffic/Signal.h"
#include "train/Consist.h"
#include "train/Train.h"
#include "train/TrainCabDef.h"
#include "train/TrainCar.h"
#include "train/TrainCarDef.h"
#include "train/TrainCoupler.h"
#include "train/TrainLine.h"
#include "train/TrainSoundDef.h"
#include "train/TrainWheel.h"
#include "train/TrainXML.h"

// onControl reads this at the press, so clearing it does not put protection back in a cab that has
// already cut it out.
uint8_t atpBypassAllowed = 1;

TrainCab::TrainCab() : Scene::DynamicObject(0, nullptr, nullptr) { enabled = 0; }

TrainCab::TrainCab(Scene::World* world, Train* vehicle_, TrainCar* car_, const TrainCabDef* definition_)
    : Scene::DynamicObject(0, world, nullptr), definition(definition_), vehicle(vehicle_), car(car_) {
    Render::RenderEngine* engine = world ? world->engine : nullptr;
    if (engine) {
        for (int i = 0; i < 3; ++i)
            if (definition->scrollSigns[i].texture) signTextures[i] = engine->getTexture(definition->scrollSigns[i].texture);
        if (definition->mesh) cabMesh = engine->getMesh(definition->mesh);
        if (definition->cabViewMesh) cabViewMesh = engine->getMesh(definition->cabViewMesh);
    }
    // A default outside the list leaves the system at 0xFFFF, and updateAtp then returns at once.
    if (!definition->atpSystems.empty() && definition->atpDefault < definition->atpSystems.size()) {
        atp.system = definition->atpDefault;
        atp.enabled = 1;
    }
    // The enabled flag doubles as the switched-on state, so a new cab starts switched off.
    enabled = 0;
    // There are three lever slots; levers with a higher key are ignored here and in
    // leverDirection.
    for (const auto& lever : definition->levers)
        if (lever.first < 3) leverPositions[lever.first] = uint8_t(lever.second.defaultPosition);
    // The coupler receives a pointer into this cab, which the destructor has to clear again.
    if (vehicle && definition->autoCoupler >= 0 && definition->autoCoupler <= 1) {
        if (TrainCoupler* c = vehicle->couplers[definition->autoCoupler]) c->driver = &driver;
    }
    if (world && world->sound) {
        // TRAINSOUND_CAB_COUNT must not exceed the ten slots of cabSounds. Slots without a file
        // stay null, which the play and stop helpers accept.
        for (int i = 0; i < TRAINSOUND_CAB_COUNT; ++i)
            if (!definition->soundFiles[i].empty())
                cabSounds[i] = world->sound->createSound2D(String("KVO"), definition->soundFiles[i]);
    }
}

TrainCab::~TrainCab() {
    for (Sound::Sound2D*& s : cabSounds)
        if (s) {
            s->destroy();
            s = nullptr;
        }
    if (vehicle)
        for (TrainCoupler* c : vehicle->couplers)
            if (c && c->driver == &driver) c->driver = nullptr;
    // The active sets of the groups, focusedCab and lastSwitchedOffCab hold plain pointers, which
    // would dangle once the cab is gone.
    if (vehicle && vehicle->member) {
        Consist* consist = vehicle->member->consist;
        for (ConsistGroup& g : consist->groups) g.activeCabs.erase(this);
        if (consist->focusedCab == this) consist->focusedCab = nullptr;
        if (consist->lastSwitchedOffCab == this) consist->lastSwitchedOffCab = nullptr;
    }
}

int TrainCab::autoCoupler() const { return definition ? definition->autoCoupler : -1; }

void TrainCab::sendSignal(int signal, const void* value) {
    if (vehicle) vehicle->sendTrainLine(signal, value, nullptr);
}

void TrainCab::sendCabActive() {
    bool yes = true;
    sendSignal(TRAINLINE_BRAKE_RELEASE, &yes);
    sendSignal(TRAINLINE_CAB_ACTIVE, &yes);
}

void TrainCab::playCabSound(int slot, bool loop) {
    if (cabSounds[slot]) cabSounds[slot]->play(loop);
}

void TrainCab::playCabSoundOnce(int slot) {
    if (focus == FocusOwnCab && cabSounds[slot]) cabSounds[slot]->playOnce();
}

void TrainCab::stopCabSound(int slot) {
    if (cabSounds[slot]) cabSounds[slot]->stop();
}

// Because the dirs are multiplied, one lever at 0 makes the result neutral whatever the others
// say, and two at -1 give 1. A position past the end of the option list reads as the last option.
int8_t TrainCab::leverDirection() const {
    int8_t p = 1;
    if (!definition) return p;
    for (const auto& lever : definition->levers) {
        if (lever.first >= 3 || lever.second.options.empty()) continue;
        size_t at = leverPositions[lever.first];
        if (at >= lever.second.options.size()) at = lever.second.options.size() - 1;
        p = int8_t(p * lever.second.options[at].dir);
    }
    return p;
}

float TrainCab::powerHandle() const {
    return definition && definition->throttleType == 0 ? powerPosition : float(powerNotch);
}

float TrainCab::brakeHandle() const {
    return definition && definition->throttleType == 0 ? brakePosition : float(brakeNotch);
}

// With throttleType 2 the notch is only a key into throttleValues, so the sign of its value
// decides; a notch missing from the table counts as no power.
bool TrainCab::handleAtPower() const {
    if (!definition) return false;
    if (definition->throttleType != 2) return powerHandle() > 0.0f;
    auto it = definition->throttleValues.find(powerNotch);
    return it != definition->throttleValues.end() && it->second > 0.0f;
}

TrainCoupler* TrainCab::directionCoupler() const {
    if (!vehicle || !definition) return nullptr;
    return vehicle->couplers[definition->dir == -1 ? 0 : 1];
}

TrainCab* TrainCab::getCoupledCab() const {
    // The coupled vehicle's cab that works at the coupled end.
    int end = autoCoupler();
    if (end < 0 || end > 1 || !vehicle) return nullptr;
    TrainCoupler* c = vehicle->couplers[end];
    if (!c || !c->coupledVehicle) return nullptr;
    // A vehicle may have a cab at each end; the one wanted works at the very end that is coupled
    // to this cab.
    for (TrainCab* cab : c->coupledVehicle->cabs)
        if (cab && cab->autoCoupler() == c->coupledEnd) return cab;
    return nullptr;
}

void TrainCab::setActive(uint8_t f) {
    Consist* consist = vehicle && vehicle->member ? vehicle->member->consist : nullptr;
    if (f == FocusOwnCab) {
        if (consist) consist->focusedCab = this;
        playCabSound(TRAINSOUND_CAB_STATIONARY, true);
    } else {
        for (int i = 0; i < TRAINSOUND_CAB_COUNT; ++i) stopCabSound(i);
        // Another cab may already have taken the focus, so the field is cleared only if it still
        // names this one.
        if (consist && consist->focusedCab == this) consist->focusedCab = nullptr;
    }
}

void TrainCab::update(float dt) {
    if (!definition || !vehicle) return;
    int8_t p = leverDirection();
    // A switched-on cab shows head lights. Switched off, a cab with a coupler end shows tail
    // lights, unless a vehicle is coupled there and the coupler carries signals, for then the
    // train goes on beyond it. Any other cab just copies what its car body shows.
    if (enabled) {
        headLightOn = 1;
        tailLightOn = 0;
    } else if (definition->autoCoupler >= 0 && definition->autoCoupler <= 1) {
        TrainCoupler* c = vehicle->couplers[definition->autoCoupler];
        bool carried = c && c->coupledVehicle && c->signalMask != 0;
        headLightOn = 0;
        tailLightOn = carried ? 0 : 1;
    } else {
        headLightOn = car ? car->headLights : 0;
        tailLightOn = car ? car->tailLights : 0;
    }
    // A cab that only copied the body's lights must not write them back.
    if (car && (enabled || (definition->autoCoupler >= 0 && definition->autoCoupler <= 1))) {
        car->setMovingPartTarget(definition->headLight, headLightOn ? 1.0f : 0.0f);
        car->setMovingPartTarget(definition->tailLight, tailLightOn ? 1.0f : 0.0f);
        car->headLights = headLightOn;
        car->tailLights = tailLightOn;
    }
    float speed = vehicle->speed < 0 ? -vehicle->speed : vehicle->speed;
    // The levers give the distance its sign: at 10 m/s a step of 0.1 s adds 1 m forward, takes 1 m
    // off in reverse and changes nothing in neutral.
    atp.distanceSincePoint += speed * dt * float(p);
}

void TrainCab::switchOn() {
    enabled = 1;
    refusal = NotRefused;
    if (vehicle && vehicle->member) vehicle->member->addActiveCab(this);
    resetAtp();
    doorInterlock = 1;
    // The cab has already been added, so a count of 1 means it is the only active one; a further
    // cab does not announce itself.
    if (vehicle && vehicle->member && vehicle->member->countActiveCabs() == 1) sendCabActive();
}

bool TrainCab::otherCabDriven() const {
    const Consist* consist = vehicle ? vehicle->getConsist() : nullptr;
    if (!consist) return false;
    for (const TrainCab* c : consist->cabs)
        if (c != this && c->isDriverActive()) return true;
    return false;
}

void TrainCab::switchOff() {
    if (!enabled) return;
    enabled = 0;
    clearState();
    int left = vehicle && vehicle->member ? vehicle->member->removeActiveCab(this) : 0;
    (void)left;
    // Another active cab still needs these two signals, so they go false only when none is left.
    // The count is taken after this cab's removal.
    if (!vehicle || !vehicle->member || vehicle->member->countActiveCabs() == 0) {
        bool no = false;
        sendSignal(TRAINLINE_BRAKE_RELEASE, &no);
        sendSignal(TRAINLINE_CAB_ACTIVE, &no);
    }
    // Sent even when other cabs stay active, so that the last demand of this cab does not remain
    // standing on the train lines.
    float zero = 0.0f;
    sendSignal(TRAINLINE_POWER, &zero);
    sendSignal(TRAINLINE_ACCELERATION, &zero);
    stopCabSound(TRAINSOUND_CAB_ATPBUZZER);
}

void TrainCab::onControl(int index, bool pressed) {
    if (!pressed || !definition) return;
    switch (index) {
    case CONTROL_TRAIN_SWITCHON:
        // A second cab switched on holds the brakes of the whole train: by
        // the keys, not while the automatic driver drives it from another
        // cab, which would stand for good.
        if (keysReporting && !enabled && otherCabDriven()) refusal = OtherCabDriven;
        else switchOn();
        break;
    case CONTROL_TRAIN_SWITCHOFF: switchOff(); break;
    case CONTROL_TRAIN_DECOUPLE:
        // Only the reason is recorded here; nothing is decoupled.
        if (keysReporting && !enabled && vehicle && vehicle->member && vehicle->member->consist->heldAtBuffer)
            refusal = DecoupleWhileOff;
        break;
    case CONTROL_TRAIN_HORN1: {
        if (!vehicle || !vehicle->definition) break;
        const std::vector<TrainSoundDef>& defs = vehicle->definition->sounds;
        // The vehicle's sounds share their index with the definition's list, hence the check
        // against both. The first horn entry ends the search even if its sound was not loaded.
        for (size_t i = 0; i < defs.size(); ++i) {
            if (defs[i].id != TRAINSOUND_HORN1) continue;
            if (i < vehicle->sounds.size() && vehicle->sounds[i]) {
                Vector3D still;
                vehicle->sounds[i]->playAt(&position, defs[i].range, &still, 1.0f);
            }
            break;
        }
        break;
    }
    case CONTROL_TRAIN_DOORSCLOSE:
        if (!enabled || !definition->doorClose) break;
        sendSignal(TRAINLINE_LOCK_DOORS, nullptr);
        playCabSoundOnce(TRAINSOUND_CAB_DOORCLOSE);
        if (vehicle && vehicle->member) vehicle->member->consist->doorAlertRequest = 1;
        doorCloseTimer = definition->doorCloseTime;
        break;
    case CONTROL_TRAIN_SHOESUP:
    case CONTROL_TRAIN_SHOESDOWN:
        if (enabled)
            sendSignal(index == CONTROL_TRAIN_SHOESUP ? TRAINLINE_SHOES_RAISE : TRAINLINE_SHOES_LOWER, nullptr);
        break;
    case CONTROL_TRAIN_PANTO1UP:
    case CONTROL_TRAIN_PANTO1DOWN:
        if (enabled) {
            bool yes = true;
            sendSignal(index == CONTROL_TRAIN_PANTO1UP ? TRAINLINE_PANTOGRAPHS_RAISE : TRAINLINE_PANTOGRAPHS_LOWER,
                       &yes);
        }
        break;
    case CONTROL_TRAIN_TURNSIGNALLEFT:
    case CONTROL_TRAIN_TURNSIGNALRIGHT: {
        if (!vehicle) break;
        bool left = index == CONTROL_TRAIN_TURNSIGNALLEFT;
        // lightMode counts sides in the vehicle's frame, so the driver's left is 1 in a cab with
        // dir 1 and 2 in one with dir -1. Pressing the same side again gives 0, while the other
        // side replaces the mode.
        uint8_t mode = (definition->dir == 1) == left ? 1 : 2;
        vehicle->lightMode = vehicle->lightMode == mode ? 0 : mode;
        break;
    }
    case CONTROL_TRAIN_ALARMSIGNAL:
        if (vehicle) vehicle->lightMode = vehicle->lightMode == 3 ? 0 : 3;
        break;
    case CONTROL_TRAIN_DEPART: {
        TrainCoupler* c = directionCoupler();
        if (!c || atp.system == 0xFFFF) break;
        int8_t direction = 0;
        // The request goes to the signal linked to the wheel that the protection reads, which may
        // belong to a coupled vehicle further along the train.
        TrainWheel* wheel = findAtpWheel(c, atp.system, direction);
        if (wheel && wheel->linkedSignal) wheel->linkedSignal->departureRequest = 1;
        break;
    }
    case CONTROL_TRAIN_CONFIRM:
        // A press counts only once the buzzer has begun to sound. Clearing both timers lets the
        // whole delay run again before the next sounding, and also lifts the braking that follows
        // an unanswered one.
        if (atp.system != 0xFFFF && currentAtpCode() && atp.buzzerTime > 0) {
            atp.buzzerDelayTimer = 0;
            atp.buzzerTime = 0;
            if (focus == FocusOwnCab) stopCabSound(TRAINSOUND_CAB_ATPBUZZER);
        }
        break;
    case CONTROL_TRAIN_PASSSIGNAL:
        // While pass is set, updateAtp puts defaultpass in force, so the system must have one.
        // Indexing the list relies on atp.system being 0xFFFF or a valid index, as the constructor
        // and resetAtp leave it.
        if (enabled && atp.system != 0xFFFF && definition->atpSystems[atp.system].hasDefaultpass) atp.pass = 1;
        break;
    case CONTROL_TRAIN_BYPASS_ATP:
        if (atpBypassAllowed) atp.enabled = atp.enabled ? 0 : 1;
        break;
    case CONTROL_TRAIN_AICONTROL:
        // Taken back, the cab keeps the handles where the driver left them.
        if (driver.isActive()) {
            driver.stop();
        } else if (!enabled) {
            refusal = otherCabDriven() ? OtherCabDriven : AiWhileOff;  // it starts only in a switched-on cab
        } else {
            driver.start();
        }
        break;
    case CONTROL_TRAIN_BYPASS_DOORS: doorInterlock = doorInterlock ? 0 : 1; break;
    default: break;
    }
}

void TrainCab::setScrollSign(int sign, float value) {
    if (sign < 0 || sign > 2 || !definition) return;
    if (car) car->scrollSigns[sign] = value;
    signOverlayTimers[sign] = 4.0f;
    // The index is added to the first signal number, so the signals of the three signs must be
    // consecutive.
    if (definition->scrollSigns[sign].coupler) sendSignal(TRAINLINE_SCROLLSIGN1 + sign, &value);
}

void TrainCab::setThrottleNotch(int32_t notch) {
    // Compared before the store, so setting the same notch again makes no sound.
    if (notch != powerNotch) playCabSoundOnce(TRAINSOUND_CAB_THROTTLE1);
    powerNotch = notch;
}

void TrainCab::setBrakeNotch(int32_t notch) {
    if (notch != brakeNotch) playCabSoundOnce(TRAINSOUND_CAB_THROTTLE1);
    brakeNotch = notch;
}

void TrainCab::setBrakePosition(float p) {
    if (p != brakePosition) playCabSoundOnce(TRAINSOUND_CAB_THROTTLE1);
    brakePosition = p;
}
