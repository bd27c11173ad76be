#pragma once
// Coupled vehicles moving as one body with one speed. A consist is never
// edited: every coupling change builds a new one from a vehicle, which
// destroys the consists its vehicles belonged to.
#include <cstdint>
#include <list>
#include <set>
#include <vector>

class Train;
class TrainCab;
class TrainCoupler;
class Consist;
namespace Scene {
class World;
}
namespace Sound {
class SoundBase;
class Sound3D;
}
struct Vector3D;

class ConsistMember {
public:
    Consist* consist;
    Train* vehicle;
    int8_t direction;   // +1: the vehicle's end 1 faces the front
    uint8_t group;

    int countActiveCabs() const;
    void addActiveCab(TrainCab* cab);
    // Returns the group's new count; an emptied group records the cab as
    // the consist's last switched-off cab.
    int removeActiveCab(TrainCab* cab);
};

struct ConsistGroup {
    std::list<ConsistMember*> members;
    std::set<TrainCab*> activeCabs;
};

// A running sound with its wheel-flat and curve companions, heard at a
// focused cab (inside) or at a bogie (outside).
struct ConsistSoundChannel {
    const void* source = nullptr;  // the TrainCab or TrainBogie it belongs to
    Sound::Sound3D* running = nullptr;    // owned clones
    Sound::Sound3D* wheelFlat = nullptr;
    Sound::Sound3D* curve = nullptr;
    int16_t soundId = 0;
    uint8_t playing = 0;

    bool empty() const { return source == nullptr && running == nullptr; }
    // Destroys the three sounds and zeroes the record.
    void clear();
};

class Consist {
public:
    Scene::World* world;
    std::list<ConsistMember*> members;   // front to back; owned
    std::vector<TrainCab*> cabs;         // front to back
    std::vector<ConsistGroup> groups;
    TrainCab* focusedCab = nullptr;
    TrainCab* lastSwitchedOffCab = nullptr;
    ConsistSoundChannel soundChannels[2];
    int8_t heldAtBuffer = 0;
    uint8_t doorAlertRequest = 0;
    uint8_t airReleaseRequest = 0;
    float compressorSoundTimer = 0;
    int8_t impactState = 0;
    float impactDeceleration = 0;
    float impactDistance = 0;
    // A coupler of a member asked (by C) to let go of its buffer stop; it
    // does once the bounce is over and nothing drives the consist against it.
    TrainCoupler* bufferRelease = nullptr;
    // Seconds the status line still says that the buffer stop let go on C.
    float bufferLetGo = 0;

    // Builds the consist of every vehicle coupled to `vehicle`.
    Consist(Scene::World* world, Train* vehicle);
    ~Consist();
    Consist(const Consist&) = delete;
    Consist& operator=(const Consist&) = delete;

    int countActiveCabs() const;
    bool isAiDriven() const;
    // A member's coupler that holds a buffer object (free of vehicles),
    // other than `except`; null when none.
    TrainCoupler* heldCoupler(const TrainCoupler* except = nullptr) const;
    // +1 or -1: the way along the consist (positive towards the front) that
    // runs towards the member's coupler c.
    int8_t towards(const TrainCoupler* c) const;
    // True while a member's motors are asked for or still give traction
    // that drives the consist towards the member's coupler c.
    bool drivenTowards(const TrainCoupler* c) const;
    // The group whose motors are asked for traction that drives the consist
    // towards the member's coupler c; -1 when none is (a fading force aside).
    int groupDrivingTowards(const TrainCoupler* c) const;
    // Dynamics of one substep.
    void integrate(float dt, std::list<TrainCoupler*>& decoupleRequests);

    // Compressor cycle and running sounds of one substep, heard from the
    // world's camera (the render engine's; the origin without one).
    void updateSounds(float dt);
    void updateSounds(float dt, const Vector3D& camera);

    // Every consist of the program, ordered by address.
    static std::set<Consist*>& all();

private:
    // Queues the coupler of a pending buffer release once nothing drives
    // the consist against it.
    void releaseBuffer(std::list<TrainCoupler*>& decoupleRequests);
    void updateSoundsInside(const Vector3D& camera);
    void updateSoundsOutside(const Vector3D& camera);
};

// Consist::updateSounds for every consist of the program (once per substep,
// after the game mode's update and before the world's).
void updateAllConsistSounds(float dt);
