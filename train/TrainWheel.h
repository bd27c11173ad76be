#pragma once
// A wheelset standing on the track at its own position; moved by its bogie.
#include "foundation/String.h"
#include "scene/DynamicTrackObject.h"

class TrainBogie;
struct TrainWheelDef;
namespace TrafficControl {
class Signal;
class SignalState;
}

class TrainWheel : public Scene::DynamicTrackObject {
public:
    TrainBogie* bogie = nullptr;
    const TrainWheelDef* definition = nullptr;
    float circumference = 0.0f;   // metres
    float spin = 0.0f;            // radians in [0, 2 pi)
    float pitch = 0.0f;           // of the track at the wheel, in its direction
    uint8_t noShoeContact = 0;
    uint8_t noPantographContact = 0;
    float heightLimit = 0.0f;
    String pointSystem;
    TrafficControl::SignalState* pointState = nullptr;
    String linkedSystem;
    TrafficControl::Signal* linkedSignal = nullptr;

    // A bare wheelset on a piece, not part of a bogie.
    TrainWheel(Scene::World* world, Scene::Track* track, float t, int8_t direction);
    // The wheelset of `bogie` at `position`, listed on its piece.
    TrainWheel(Scene::World* world, Render::Mesh* mesh, TrainBogie* bogie, TrackPosition position,
               const TrainWheelDef* definition);
    ~TrainWheel() override;

    // Moves by dt x speed, passing track objects and changing piece lists.
    void update(float dt, float speed);
    // Reacts to a passed track object: axle counting, sounds, section flags
    // and the markers a track magnet reads. `relativeFacing` refers to the
    // vehicle's forward direction.
    void checkTrackObjects(const Scene::ObjectHandle& object, int8_t relativeFacing, int8_t facing,
                           int8_t direction, float distance);
    // Spin and pose from the bogie.
    void updatePose(float dt, float speed);
    // Moves without passing anything; a wheelset that comes onto another
    // piece is listed there instead.
    void advance(float distance);

private:
    // Counts the axle into the block it stands in; with a track magnet,
    // picks up the linked signal behind it.
    void countAtPlacement();
    void playSound(int16_t id, float speed);
    float lastSpeed = 0.0f;
};
