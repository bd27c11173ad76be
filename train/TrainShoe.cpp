/*
 * Poses a shoe from its definition and its bogie's matrix, and decides from the wheel's track
 * position whether the third rail lies on its side. The bogie's worldMatrix must be current before
 * updatePose runs, since the shoe copies that placement.
 */
#include "train/TrainShoe.h"

#include "track/Track.h"
#include "train/TrainBogie.h"
#include "train/TrainBogieDef.h"
#include "train/TrainWheel.h"

TrainShoe::TrainShoe(Scene::World* world, Render::Mesh* mesh, TrainBogie* bogie_, TrainWheel* wheel_,
                     const TrainShoeDef* definition_)
    : Scene::DynamicObject(0, world, mesh), bogie(bogie_), wheel(wheel_), definition(definition_) {}

void TrainShoe::updatePose(float, float) {
    // A broken shoe takes the down value even while the bogie's shoes are raised. The definition's
    // type decides below whether this value is an angle or an offset.
    float a = bogie->shoesRaised && !broken ? definition->upRail : definition->down;
    position = bogie->position;
    const Vector3D& r = definition->rotation;
    Matrix4x4 placed = Matrix4x4::translation(definition->position) * bogie->worldMatrix;
    Matrix4x4 turned = Matrix4x4::rotationZ(r.z) * Matrix4x4::rotationX(r.x) * Matrix4x4::rotationY(r.y);
    switch (definition->type) {
    case TRAINSHOE_NONE:
        worldMatrix = Matrix4x4::rotationZ(r.z + a) * Matrix4x4::rotationX(r.x) * Matrix4x4::rotationY(r.y) * placed;
        break;
    case TRAINSHOE_POSY: worldMatrix = Matrix4x4::translation(0.0f, a, 0.0f) * turned * placed; break;
    case TRAINSHOE_POSX: worldMatrix = Matrix4x4::translation(a, 0.0f, 0.0f) * turned * placed; break;
    default: break;
    }
}

bool TrainShoe::overRail() const {
    if (broken || !wheel || !bogie) return false;
    Scene::Track* piece = wheel->trackPosition.track;
    if (!piece || wheel->noShoeContact) return false;
    // With direction -1 and side 1 the product is -1, so contact needs thirdRailSide 1; a side of
    // 0 matches neither case.
    int s = wheel->trackPosition.direction * definition->side;
    return (s == -1 && piece->thirdRailSide == 1) || (s == 1 && piece->thirdRailSide == 2);
}

bool TrainShoe::touchesRail() const { return bogie && bogie->shoesRaised && overRail(); }
