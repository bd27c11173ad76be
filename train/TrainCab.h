#pragma once
// A driver's cab: a scene object sitting in a car body and, at the same time,
// the input control through which the vehicle is driven. It turns its handles,
// levers and buttons into train-line demands for its electric group and
// carries the cab's train protection.
#include <cstdint>
#include <list>

#include "foundation/String.h"
#include "scene/DynamicObject.h"
#include "train/TrainDriver.h"
#include "train/TrainInputControl.h"

class Train;
class TrainCar;
class TrainCoupler;
class TrainWheel;
struct TrainCabDef;
struct TrainAtpCodeDef;
namespace Render {
class Texture;
class Mesh;
}
namespace Sound {
class Sound2D;
}
namespace TrafficControl {
class SignalState;
}
class Control;

// Program-wide: whether the train protection may be cut out by its control.
extern uint8_t atpBypassAllowed;

// The train-protection state of a cab.
struct TrainCabAtp {
    uint16_t system = 0xFFFF;  // active system index; 0xFFFF none
    uint8_t enabled = 0;
    uint8_t pass = 0;
    int16_t currentCode = 0;
    int16_t signalCodeAhead = 0;
    Control* signalControl = nullptr;
    const TrafficControl::SignalState* pointState = nullptr;
    float distanceSincePoint = 0;
    float speed = 0, speedTimer = 0, targetSpeed = 0;  // m/s, s, m/s
    float autobrakeTimer = 0, autostopTimer = 0, tractionBlockTimer = 0;
    uint8_t autobrakeLatched = 0, autostopLatched = 0;
    float buzzerDelayTimer = 0, buzzerTime = 0;
    float rollAwayDistance = 0;  // metres rolled against the direction the levers select
    uint8_t rollAwayLatched = 0;  // 0, or the stage of the hold that stops a unit rolling away
    enum : uint8_t { RollAwayBraking = 1, RollAwayHeld = 2 };
};

class TrainCab : public Scene::DynamicObject, public TrainInputControl {
public:
    const TrainCabDef* definition = nullptr;
    Train* vehicle = nullptr;
    TrainCar* car = nullptr;
    float signOverlayTimers[3] = {0, 0, 0};
    Render::Texture* signTextures[3] = {nullptr, nullptr, nullptr};
    Sound::Sound2D* cabSounds[10] = {};  // by TrainCabSound slot, null when not loaded; destroyed with the cab
    TrainDriver driver{this};            // the embedded automatic driver
    Render::Mesh* cabMesh = nullptr;
    Render::Mesh* cabViewMesh = nullptr;
    uint8_t doorSummaryLeft = 0, doorSummaryRight = 0;
    uint8_t doorInterlock = 1;
    uint8_t pantographSummary = 0;
    int32_t powerNotch = 0;
    float powerPosition = 0;
    float powerRepeatTimer = 0;
    int32_t brakeNotch = 0;
    float brakePosition = 0;
    float brakeRepeatTimer = 0;
    uint8_t emergencyButton = 0;
    uint8_t leverPositions[3] = {0, 0, 0};
    TrainCabAtp atp;
    float doorCloseTimer = 0;
    // What the cab last set on its car body's lights.
    uint8_t headLightOn = 0, tailLightOn = 0;
    // Why the cab, switched off, refused the last switch-on or hand-over to
    // the automatic driver; the status line says so until the cab is on (or
    // the other cab's driver has stopped).
    enum Refusal : uint8_t {
        NotRefused,
        AiWhileOff,      // the automatic driver takes only a switched-on cab
        OtherCabDriven,  // its automatic driver drives the train from another cab
        DecoupleWhileOff,  // C to let go of a buffer stop: only a switched-on cab lets go
    };
    uint8_t refusal = NotRefused;
    // Set while the cab's input control reports the keys' controls.
    uint8_t keysReporting = 0;

    TrainCab(Scene::World* world, Train* vehicle, TrainCar* car, const TrainCabDef* definition);
    ~TrainCab() override;

    // ===== What vehicles and consists ask of a cab =====
    virtual bool isSwitchedOn() const { return enabled != 0; }
    // The vehicle end the cab works at; -1 none.
    virtual int autoCoupler() const;
    // Reads the controls, sends train-line signals, may queue couplers to decouple.
    virtual void updateControls(float dt, std::list<TrainCoupler*>& decoupleRequests);
    // Sends train-line signals 3 and 4 with true.
    virtual void sendCabActive();
    // True while its automatic driver runs.
    virtual bool isDriverActive() const { return driver.isActive(); }
    // True while the automatic driver of another cab of its consist runs.
    bool otherCabDriven() const;
    virtual TrainInputControl* inputControl() { return this; }

    // ===== Scene object =====
    // Lights and the distance since the last point marker.
    void update(float dt) override;
    void render() override;
    void destroy() override { delete this; }
    VariableValue getSystemVariable(const String& name) override;

    // ===== Input control =====
    String getStatusText() override;
    void drawOverlay() override;
    void onControl(int index, bool pressed) override;
    void setActive(uint8_t focus) override;

    void setScrollSign(int sign, float value);
    void setThrottleNotch(int32_t notch);
    void setBrakeNotch(int32_t notch);
    void setBrakePosition(float position);
    // The cab registered on the coupler of the vehicle coupled at the cab's end.
    TrainCab* getCoupledCab() const;

    // ===== Train protection =====
    // Once per update of a switched-on cab; sets tractionCut and raises
    // brakeDemand (above 1 means emergency).
    void updateAtp(float dt, bool& tractionCut, float& brakeDemand);
    // The entry of the current code in the active system, or null.
    const TrainAtpCodeDef* currentAtpCode() const;
    int16_t atpSignalCode() const;
    // The coupler in the cab's direction: end 0 for dir -1, else end 1.
    TrainCoupler* directionCoupler() const;
    // Product of the dir of every selected lever option; 1 without levers.
    int8_t leverDirection() const;
    // The power and brake handles as numbers (notch, or position when continuous).
    float powerHandle() const;
    float brakeHandle() const;
    // True while the handle stands at a power notch or position.
    bool handleAtPower() const;

    // Stand-ins of tests: a cab without definition, vehicle or input bindings.
    TrainCab();

protected:
    void playCabSound(int slot, bool loop);
    void playCabSoundOnce(int slot);
    void stopCabSound(int slot);
    void sendSignal(int signal, const void* value);

private:
    void switchOn();
    void switchOff();
    void resetAtp();
    void updateSigns(float dt);
    void updateDoorsAndDecoupling(std::list<TrainCoupler*>& decoupleRequests);
    // C on a unit held at a buffer stop: the coupler that is to let go of
    // it (the one at this end, or with this end free the one elsewhere), or null.
    TrainCoupler* bufferToRelease() const;
    // What the status line adds while the unit is held at a buffer stop.
    String bufferNotice() const;
    void updatePowerHandle(float dt);
    void updateBrakeHandle(float dt);
    void updateLevers();
    void updateSummaries();
    void sendDemands(float dt);
    float atpNetDemand() const;
    // Brakes a unit that rolls against the direction its levers select.
    void superviseRollAway(float dt, bool& tractionCut, float& brakeDemand);
};

// The wheel a protection system of a cab at `start` reads and the search
// direction: through couplings whose atp mask carries the system and that are
// electric, to the last vehicle; null when a vehicle misses a coupler.
TrainWheel* findAtpWheel(TrainCoupler* start, uint16_t system, int8_t& direction);
