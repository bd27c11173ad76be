/*
 * Builds the wheels and shoes of one bogie from its definition and, at each place call, rolls the
 * wheels along the track and takes the bogie's pose from the first and last of them. The wheels
 * move first, because pose and curve noise depend on where they now stand; then wheels and shoes
 * refresh their own poses. Rail contact, flat wear and the decay of the bounce come last.
 */
#include "train/TrainBogie.h"

#include <cmath>

#include "render/RenderEngine.h"
#include "scene/World.h"
#include "train/Train.h"
#include "train/TrainBogieDef.h"
#include "train/TrainShoe.h"
#include "train/TrainWheel.h"

TrainBogie::TrainBogie(Scene::World* world, Render::Mesh* mesh, Train* owner_, TrackPosition vehiclePosition,
                       const TrainBogieDef* definition_)
    : Scene::DynamicObject(0, world, mesh), definition(definition_), owner(owner_) {
    TrackPosition bogiePosition = TrackPosition::atOffset(vehiclePosition, definition->position.z);
    for (const TrainWheelDef& w : definition->wheels) {
        TrackPosition at = TrackPosition::atOffset(bogiePosition, w.position.z);
        Render::Mesh* wheelMesh = world && world->engine ? world->engine->getMesh(w.mesh) : nullptr;
        // The wheel's shoes are skipped with it, so wheels may hold fewer entries than the
        // definition.
        if (!wheelMesh) continue;
        TrainWheel* wheel = new TrainWheel(world, wheelMesh, this, at, &w);
        wheels.push_back(wheel);
        for (const TrainShoeDef& shoe : w.shoes) {
            Render::Mesh* shoeMesh = shoe.mesh ? world->engine->getMesh(shoe.mesh) : nullptr;
            if (shoeMesh) shoes.push_back(new TrainShoe(world, shoeMesh, this, wheel, &shoe));
        }
    }
}

TrainBogie::~TrainBogie() {
    // Each shoe was built with a pointer to its wheel, so the shoes go first.
    for (TrainShoe* s : shoes) delete s;
    for (TrainWheel* w : wheels) delete w;
}

void TrainBogie::setShoeFlags(uint8_t, uint8_t raised, uint8_t broken) {
    shoesRaised = raised;
    for (TrainShoe* s : shoes) s->broken = broken;
}

void TrainBogie::render() {
    Scene::DynamicObject::render();
    for (TrainWheel* w : wheels) w->render();
    for (TrainShoe* s : shoes) s->render();
}

void TrainBogie::place(float dt, float speed) {
    for (TrainWheel* w : wheels) w->update(dt, speed);
    // Fewer than two wheels give no chord: position, angles and matrix then keep their last
    // values.
    if (wheels.size() >= 2) {
        Vector3D p1, a1, p2, a2;
        wheels.front()->trackPosition.getPose(&p1, &a1, true);
        wheels.back()->trackPosition.getPose(&p2, &a2, true);
        Vector3D d(p2.x - p1.x, p2.y - p1.y, p2.z - p1.z);
        position = Vector3D(p1.x + 0.5f * d.x, p1.y + 0.5f * d.y, p1.z + 0.5f * d.z);
        const float pi = 3.14159265f;
        // atan covers only half the circle, so a chord pointing to negative z needs half a turn
        // more: d = (1, 0, -1) gives -45 + 180 = 135 degrees.
        if (d.z > 0) angles.y = std::atan(d.x / d.z);
        else if (d.z < 0) angles.y = std::atan(d.x / d.z) + pi;
        else angles.y = d.x > 0 ? pi / 2 : -pi / 2;
        float length = std::sqrt(d.x * d.x + d.z * d.z);
        if (length > 0) angles.x = -std::atan(d.y / length);
        else if (d.y != 0) angles.x = d.y > 0 ? -pi / 2 : pi / 2;  // the limit of the same formula
        angles.z = (a1.z + a2.z) / 2;
        // Half a turn of yaw swaps front and back, so pitch and roll change sign to follow the
        // same track.
        if (definition->reversed) {
            angles.x = -angles.x;
            angles.y += pi;
            angles.z = -angles.z;
        }
        worldMatrix = Matrix4x4::rotation(angles.x, angles.y, angles.z) * Matrix4x4::translation(position);
    }
    curveNoise = wheels.empty() ? 0.0f : curveNoiseFor(speed, wheels.front()->curveRadius, angles.z);
    for (TrainWheel* w : wheels) w->updatePose(dt, speed);
    for (TrainShoe* s : shoes) s->updatePose(dt, speed);
    // Contact comes only from shoes touching the third rail; a bogie without
    // shoes has none.
    thirdRailContact = 0;
    for (TrainShoe* s : shoes)
        if (s->touchesRail()) {
            thirdRailContact = 1;
            break;
        }
    // While the emergency flag is set, 75 metres run in either direction add 1.
    if (owner && owner->emergency) wheelFlat += std::fabs(dt * speed) / 75.0f;
    if (bounceAmplitude > 0.0f) {
        bounceAmplitude -= 0.005f * dt;
        bouncePhase += 6.0f * dt;
        if (bounceAmplitude <= 0.0f) bounceAmplitude = bouncePhase = 0.0f;
    }
}

float TrainBogie::curveNoiseFor(float speed, float radius, float roll) {
    if (!(radius > 0.0f)) return 0.0f;
    // At 10 m/s on an uncanted 300 m curve x is about 0.051 and the result about 0.35; from x =
    // 0.1 on it is 1.
    float x = 1.5f * speed * speed / (9.81f * radius) - 1.5f * std::sin(std::fabs(roll));
    return x > 0.025f ? std::fmin((x - 0.025f) / 0.075f, 1.0f) : 0.0f;
}

void TrainBogie::moveWheels(float distance) {
    for (TrainWheel* w : wheels) w->advance(distance);
}

float TrainBogie::averagePitch() const {
    if (wheels.empty()) return 0.0f;
    float sum = 0.0f;
    for (TrainWheel* w : wheels) sum += w->pitch;
    return sum / float(wheels.size());
}

TrainWheel* TrainBogie::endWheel(int8_t end) const {
    if (wheels.empty()) return nullptr;
    return end == 1 ? wheels.back() : wheels.front();
}
