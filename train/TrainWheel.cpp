#include "train/TrainWheel.h"

#include <cmath>

#include "foundation/Matrix4x4.h"
#include "track/Track.h"
#include "track/TrackEvent.h"
#include "train/TrainBogie.h"
#include "train/TrainBogieDef.h"

TrainWheel::TrainWheel(Scene::World* world, Scene::Track* track, float t, int8_t direction)
    : Scene::DynamicTrackObject(0, world, nullptr, track, t, track ? t * track->length : 0.0f, direction) {}

TrainWheel::TrainWheel(Scene::World* world, Render::Mesh* mesh, TrainBogie* bogie_, TrackPosition position,
                       const TrainWheelDef* definition_)
    : Scene::DynamicTrackObject(0, world, mesh, position.track, position.t, position.distance, position.direction),
      bogie(bogie_), definition(definition_) {
    trackPosition = position;
    circumference = 2.0f * 3.14159265f * definition->position.y;
    if (trackPosition.track) trackPosition.track->addVehicle(handle());
}

TrainWheel::~TrainWheel() {
    if (bogie && trackPosition.track) trackPosition.track->removeVehicle(handle());
}

void TrainWheel::update(float dt, float speed) {
    Scene::Track* before = trackPosition.track;
    std::vector<TrackEvent> events;
    trackPosition.moveCollect(dt * speed, handle(), events);
    if (trackPosition.track != before) {
        if (before) before->removeVehicle(handle());
        if (trackPosition.track) trackPosition.track->addVehicle(handle());
    }
    curveRadius = trackPosition.curveRadius();
    Vector3D p, a;
    trackPosition.getPose(&p, &a, true);
    pitch = a.x;
}

void TrainWheel::updatePose(float dt, float speed) {
    const float twoPi = 6.2831855f;
    // A wheel of no size has no defined spin: it keeps its angle.
    if (circumference > 0.0f) {
        float turn = twoPi * dt * speed / circumference;
        spin += bogie && bogie->definition && bogie->definition->reversed ? -turn : turn;
        if (spin >= twoPi) spin -= twoPi;
        if (spin < 0.0f) spin += twoPi;
        // a step of more than one turn still ends inside [0, 2 pi)
        if (spin >= twoPi || spin < 0.0f) {
            spin = std::fmod(spin, twoPi);
            if (spin < 0.0f) spin += twoPi;
        }
    }
    if (!bogie || !definition) return;
    position = bogie->position;
    worldMatrix = Matrix4x4::rotationX(spin) * Matrix4x4::translation(definition->position) * bogie->worldMatrix;
}
