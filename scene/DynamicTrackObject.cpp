/*
 * Places an object by its track position. The pose is written into position and angles before the
 * base update runs, because that update builds the world matrix from them.
 */
#include "scene/DynamicTrackObject.h"

#include "scene/ObjectHandle.h"

namespace Scene {

DynamicTrackObject::DynamicTrackObject(uint32_t id, World* world, Render::Mesh* mesh, Track* track, float t,
                                       float distance, int8_t direction)
    : DynamicObject(id, world, mesh), trackPosition(track, t, distance, direction) {}

void DynamicTrackObject::update(float dt) {
    if (trackPosition.track) {
        trackPosition.getPose(&position, &angles, true);
        curveRadius = trackPosition.curveRadius();
        angles += offsetAngles;
        position += offsetPosition;
        // Facing the other way, a climb becomes a descent: pitch 0.02, heading 1.0, roll 0.01 turn
        // into -0.02, 4.14, -0.01.
        if (reversed) {
            angles.x = -angles.x;
            angles.y += 3.1415927f;
            angles.z = -angles.z;
        }
    } else {
        // Off the network: keep the last pose instead of adding the offsets again.
        curveRadius = 0.0f;
    }
    DynamicObject::update(dt);
}

void DynamicTrackObject::move(float distance) {
    ObjectHandle mover = handle();
    trackPosition.move(distance, mover);
}

} // namespace Scene
