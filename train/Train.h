#pragma once
// A rail vehicle: a scene object built from a shared vehicle definition that
// owns its running gear and equipment and carries its dynamic state (speed,
// demands received over the train line, air pressures, brake levels and the
// forces of the last step). Vehicles never move by themselves: the consist
// step changes their speed and moves them along the track.
#include <cstdint>
#include <list>
#include <vector>
#include "foundation/FileKey.h"
#include "scene/DynamicObject.h"
#include "scene/ObjectHandle.h"
#include "track/TrackPosition.h"

class Game;
class TrainXML;
class TrainBogie;
class TrainCar;
class TrainDoor;
class TrainCab;
class TrainCoupler;
class TrainPantograph;
class TrainInputControl;
class Consist;
class ConsistMember;
struct TrainCameraDef;
struct CouplerContact;
namespace Render {
class Texture;
}
namespace Sound {
class Sound3D;
}

class Train : public Scene::DynamicObject {
public:
    uint16_t number = 0;
    const TrainXML* definition;
    Game* game;
    Render::Texture* iconTexture = nullptr;
    ConsistMember* member = nullptr;
    std::vector<TrainBogie*> bogies;         // owned
    std::vector<TrainCar*> cars;             // owned
    std::list<TrainDoor*> leftDoors, rightDoors;
    TrainCoupler* couplers[2] = {nullptr, nullptr}; // by vehicle end
    std::vector<TrainCab*> cabs;
    std::vector<Sound::Sound3D*> sounds;     // one per sound record; null when not loaded
    std::vector<TrainPantograph*> pantographs;

    float speed = 0;              // m/s, positive towards end 1
    float acceleration = 0;
    float gradeAcceleration = 0;
    uint8_t supplyAvailable = 0;
    uint8_t brakeLightEnable = 0;
    uint8_t lightMode = 0;
    float powerDemand = 0, powerLevel = 0;
    float accelerationDemand = 0, accelerationLevel = 0;
    int8_t direction = 0;
    float primaryBrakeDemand = 1.0f, secondaryBrakeDemand = 1.0f, pipeBrakeDemand = 1.0f;
    uint8_t emergency = 0;
    uint8_t compressorRunning = 0;
    float mainReservoir = 0, brakePipe = 0, brakeReservoir = 0, brakeCylinder = 0;
    float airReleaseTimer = 1.0f;
    float airBrakeLevel = 1.0f, dynamicBrakeLevel = 1.0f, trackBrakeLevel = 1.0f;
    float tractionForce = 0, dynamicBrakeForce = 0, dynamicDecelerationLimit = 0, airBrakeForce = 0,
          resistanceForce = 0, gradeForce = 0;
    uint8_t impactHeld = 0;
    float sway = 0, swayTimer = 0;
    uint8_t cabActive = 0;
    // Equipment the user switched off in the consist list, a set of the
    // bits below. Pantographs off stay lowered and collect nothing; power off
    // leaves the vehicle without any supply; traction off gives no traction
    // force (the dynamic brake stays); brakes off give no air or track brake
    // force; doors off are neither unlocked nor opened.
    uint8_t disabledEquipment = 0;
    static constexpr uint8_t PantographOff = 1, PowerOff = 2, TractionOff = 4, BrakesOff = 8, DoorsOff = 16;

    // Registers with the world under `id` and forms a consist of its own.
    Train(uint32_t id, Scene::World* world, Game* game, const TrainXML* definition, TrackPosition position,
          uint16_t number);
    // Destroys the whole consist first (so decouple before removing a vehicle).
    ~Train() override;

    void update(float) override {}
    // Bogies, then car bodies; the vehicle itself has no mesh.
    void render() override;

    TrainBogie* getBogie(int index) { return bogies[index]; }
    // Null when the index is out of range or the cab has no input control.
    TrainInputControl* getCabControl(int index);
    Consist* getConsist() const;

    // ===== Consist step =====
    // Cabs, air, demands and brake levels (stage 1 of the step).
    void updateControls(float dt, std::list<TrainCoupler*>& decoupleRequests);
    // The six force outputs from the levels and the track under the bogies.
    void computeForces(float dt);
    // Moves couplers and bogies by speed x dt, collecting contacts.
    void moveAlongTrack(float dt, std::list<CouplerContact>& contacts);
    // Shifts wheels and couplers without contact detection.
    void move(float distance);
    // Car bodies, coupler poses and body sway.
    void updateParts(float dt);
    // This speed on this vehicle and, along the couplings, on the whole chain.
    void setChainSpeed(float speed, Train* from);

    // ===== Train line =====
    // Applies signal `signal` here and passes it on through the couplings
    // that carry it, never back to `from`.
    void sendTrainLine(int signal, const void* value, Train* from);

    // Couples the coupler at `end` to the other vehicle's at `otherEnd` and
    // rebuilds the consist; nothing when either end has no coupler.
    void coupleTo(uint8_t end, Train* other, uint8_t otherEnd, bool electric);
    // Attaches the coupler at `end` to a buffer object and holds the consist there.
    void attachBuffer(uint8_t end, Scene::ObjectHandle object, uint8_t value);
    // Opens or closes the electric coupling at `end`; the consist is rebuilt on a change.
    void setElectricCoupling(uint8_t end, bool electric);

    // ===== Services for game modes =====
    // Camera n (1 to 7): world position and angles (pitch, heading, roll) from
    // its car body, bogie bounce and cab sway; false (nothing written) when the
    // vehicle has no such camera or car body.
    bool getCameraPose(int n, Vector3D* position, float angles[3]);
    // Camera n's record (type, position, rotation, look limits); null outside 1 to 7.
    const TrainCameraDef* getCameraView(int n) const;
    // Sets *cabview to camera n's cabview flag; the input control of the
    // camera's cab, null when it names none (255) or no existing cab.
    TrainInputControl* getCameraCab(int n, bool* cabview);
    // Index 255: every pantograph, else that one. Raises it when `raise`,
    // then sets its broken and damaged flags. The last argument is not used.
    void setPantographs(uint8_t index, bool raise, uint8_t broken, uint8_t damaged, uint8_t unused = 0);
    // Shoe flags on every bogie (the index is passed on).
    void setShoes(uint8_t index, uint8_t raised, uint8_t broken);
    void setLightMode(uint8_t mode);
    // Scroll signs 1 to 3 of car body `car` from x, y, z.
    void setScrollSigns(uint8_t car, const Vector3D* values);
    // Switches cab `cab` on through its SWITCHON control (when `on`), then
    // sets its protection's enabled flag.
    void setCabEnabled(uint8_t cab, bool on, uint8_t protectionEnabled);
    // As setCabEnabled but sets the switched-on flag directly (no control event).
    void setCabSwitchedOn(uint8_t cab, bool on, uint8_t protectionEnabled);
    // Side 254: left doors, 253: right doors, else nothing. Opens (without
    // flag) when `open`, then unlocks when `unlock`.
    void setDoors(uint8_t side, bool open, bool unlock);
    // Some pantograph broken and not locked.
    bool hasBrokenPantograph() const;
    void lowerBrokenPantographs();

    // ===== Definition cache =====
    // The definition of file `key`, read on the first request. When the file
    // cannot be opened, prints "Could not open TrainXML" and throws the
    // integer 1 (which ends the program); a later request tries again.
    static const TrainXML* getDefinition(FileKey key);
    // length of getDefinition(key), metres.
    static float getDefinitionLength(FileKey key);

private:
    // The air rule with release for steps with a target level.
    void airBrakeTowards(float target, float dt);
    void applyBraking(uint32_t type, float demand, bool secondary, float dt);
};

// One contact found while moving: the coupler that touched, the other coupler
// (null for an object) or the touched object, and the overlap in metres.
struct CouplerContact {
    TrainCoupler* coupler = nullptr;
    TrainCoupler* other = nullptr;
    Scene::ObjectHandle object;
    float overlap = 0.0f;
};

// One substep of every consist of the program.
void updateAllConsists(float dt);

// Points the game shell's vehicle views (cameras, cabs) at the vehicles;
// every vehicle does it when it is built.
void connectVehicleViews();
