#pragma once
// A moving object placed by a position on the track network (wheelsets,
// couplers): every update takes its pose from the track, adds fixed offsets
// and may face the other way.
#include "scene/DynamicObject.h"
#include "track/TrackPosition.h"

namespace Scene {

class Track;

class DynamicTrackObject : public DynamicObject {
public:
    Vector3D offsetPosition; // world axes, not turned with the track
    Vector3D offsetAngles;
    uint8_t reversed = 0;    // not 0: turned round after the offsets
    TrackPosition trackPosition;
    float curveRadius = 0.0f; // of the track at the position; 0 on straight track

    DynamicTrackObject(uint32_t id, World* world, Render::Mesh* mesh, Track* track, float t, float distance,
                       int8_t direction);

    // Pose from the track (kept as it was while off the network), then the
    // dynamic object's update.
    void update(float dt) override;
    // Moves the position along the track; the end of the network is not reported.
    void move(float distance);
};

} // namespace Scene
