/*
 * Moves a roof current collector between its rest height and the overhead wire, and draws its arms
 * and head. Raising and lowering only set flags; the height update then moves the head step by
 * step, latches it at rest and decides when it touches the wire. The drawn height adds a short
 * bounce to the real one, and the arm angle and part matrices follow from it.
 */
#include "train/TrainPantograph.h"

#include <algorithm>
#include <cmath>

#include "render/Mesh.h"
#include "render/RenderEngine.h"
#include "scene/World.h"
#include "train/Train.h"
#include "train/TrainBogie.h"
#include "train/TrainCar.h"
#include "train/TrainCarDef.h"
#include "train/TrainWheel.h"

TrainPantograph::TrainPantograph(Scene::World* world, TrainCar* car_, const TrainPantographDef* definition_)
    : Scene::DynamicObject(0, world, nullptr), definition(definition_), car(car_) {
    // A bogie index beyond the vehicle's bogies leaves the pantograph without one.
    if (car && car->vehicle && definition->bogie < car->vehicle->bogies.size())
        bogie = car->vehicle->bogies[definition->bogie];
    // Without a world or engine the meshes stay null, and render() skips null parts.
    if (Render::RenderEngine* engine = world ? world->engine : nullptr) {
        auto load = [&](FileKey key) { return key ? engine->getMesh(key) : nullptr; };
        lowerArmMesh = load(definition->meshBottom);
        upperArmMesh = load(definition->meshMiddle);
        headMesh = load(definition->meshTop);
        brokenHeadMesh = load(definition->meshBroken);
    }
    // Starts at rest with `locked` set, so updateHeight() leaves the head there until raise()
    // clears the latch.
    height = displayHeight = restHeight();
}

float TrainPantograph::restHeight() const { return definition ? definition->position.y : 0.0f; }

TrainWheel* TrainPantograph::followedWheel() const {
    if (!bogie || !definition || definition->wheel >= bogie->wheels.size()) return nullptr;
    return bogie->wheels[definition->wheel];
}

void TrainPantograph::raise() {
    if (broken) return;
    raised = 1;
    locked = 0;
}

void TrainPantograph::lower() {
    if (broken) return;
    raised = 0;
    // Contact ends at once, before the head has begun to sink.
    contact = 0;
}

bool TrainPantograph::inContact() const {
    if (broken) return false;
    TrainWheel* w = followedWheel();
    // The blocked section only masks the stored flag, so contact returns by itself when the wheel
    // leaves it.
    if (w && w->noPantographContact) return false;
    return contact != 0;
}

bool TrainPantograph::wireInReach() const {
    if (broken || !definition) return false;
    TrainWheel* w = followedWheel();
    if (w && w->noPantographContact) return false;
    // The wire is measured over the bogie's end wheel 0, while the followed wheel decides the
    // block. A wire height of 0 means no wire.
    TrainWheel* first = bogie ? bogie->endWheel(0) : nullptr;
    float wire = first ? first->trackPosition.wireHeight() : 0.0f;
    return wire != 0.0f && wire <= definition->range[1];
}

void TrainPantograph::updateHeight(float dt, float) {
    if (car) position = car->position;
    TrainWheel* wheel = followedWheel();
    float limit = wheel ? wheel->heightLimit : 0.0f;
    // A limit of 0 means none. With a limit of 5.0 and the head at 5.4 the pantograph breaks and
    // is set to 5.0; `raised` is forced on so that the return below holds it there.
    if (limit > 0.0f && height > limit) {
        damaged = broken = raised = 1;
        locked = 0;
        height = displayHeight = limit;
        velocity = 0.0f;
    }
    // Once `raised` is cleared from outside, a damaged pantograph gets past this and sinks like an
    // intact one.
    if (damaged && raised) return;
    float rest = restHeight();
    if (!raised) {
        if (!locked) {
            // Sinking gains speed up to 1 unit per second, reached after half a second from a
            // stand.
            velocity = std::max(velocity - 2.0f * dt, -1.0f);
            height += velocity * dt;
            if (height <= rest) {
                height = rest;
                velocity = 0.0f;
                locked = 1;
            }
        }
    } else if (!locked) {
        float maximum = definition->range[1];
        TrainWheel* first = bogie ? bogie->endWheel(0) : nullptr;
        float wire = first ? first->trackPosition.wireHeight() : 0.0f;
        bool reachable = wire != 0.0f && wire <= maximum;
        // With no wire in reach the head makes for its greatest height and arrives there without
        // contact.
        float target = reachable ? wire : maximum;
        // In contact the head follows the wire at a steady 1 unit per second. If the wire ends,
        // contact lasts until the head has risen to its maximum.
        if (contact) {
            if (height > target) {
                height -= dt;
                if (height <= target) {
                    height = target;
                    contact = reachable;
                }
            } else if (height < target) {
                height += dt;
                if (height >= target) {
                    height = target;
                    contact = reachable;
                }
            }
        } else if (height >= target) {
            // A wire that appears below a fully raised head gives contact at once; the next
            // updates bring the head down to it.
            if (reachable) contact = 1;
        } else {
            velocity = std::min(velocity + 2.0f * dt, 1.0f);
            height += velocity * dt;
            if (height >= target) {
                height = target;
                contact = reachable;
                velocity = 0.0f;
                // The amplitude shrinks by 1/40 per second, so the bounce lasts 2 seconds at a
                // wire and 1 second at the upper stop.
                bounceAmplitude = reachable ? 0.05f : 0.025f;
                bouncePhase = 0.0f;
            }
        }
    }
    // Only the drawn height swings; contact and limit go by `height`.
    displayHeight = height + bounceAmplitude * std::sin(10.0f * bouncePhase);
    if (bounceAmplitude > 0.0f) {
        bouncePhase += dt;
        bounceAmplitude -= dt / 40.0f;
        if (bounceAmplitude <= 0.0f) bounceAmplitude = 0.0f;
    }
}

// Both arms lean at the same angle, so together they rise by their summed length times its sine.
// With arms of 1 and 1 and a rise of 1 the sine is 0.5, about 0.52 radians.
float TrainPantograph::armAngle() const {
    if (!definition) return 0.0f;
    float n = displayHeight - restHeight() - definition->topSize;
    float arms = definition->bottomSize + definition->middleSize;
    if (n <= 0.0f || arms <= 0.0f) return 0.0f;
    // Beyond the reach of the arms they stand upright.
    return std::asin(std::min(n / arms, 1.0f));
}

void TrainPantograph::render() {
    if (!definition) return;
    const float pi = 3.1415927f;
    float a = armAngle();
    const Vector3D& r = definition->rotation;
    Matrix4x4 base = Matrix4x4::rotationZ(r.z) * Matrix4x4::rotationX(r.x) * Matrix4x4::rotationY(r.y) *
                     Matrix4x4::translation(definition->position);
    if (car) base = base * car->worldMatrix;
    Matrix4x4 lowerArm = Matrix4x4::rotationX(-a) * base;
    // Hinged at the end of the lower arm. The added turn leaves the upper arm at a + pi overall,
    // folded back over the lower one.
    Matrix4x4 upperArm = Matrix4x4::rotationX(2.0f * a + pi) * Matrix4x4::translation(0.0f, 0.0f, definition->bottomSize) *
                         lowerArm;
    // Undoes the a + pi of the upper arm, which keeps the head level at any height.
    Matrix4x4 head = Matrix4x4::rotationX(-(a + pi)) * Matrix4x4::translation(0.0f, 0.0f, definition->middleSize) *
                     upperArm;
    const Matrix4x4* parts[3] = {&lowerArm, &upperArm, &head};
    for (int i = 0; i < 3; ++i) std::copy(&parts[i]->m[0][0], &parts[i]->m[0][0] + 16, partMatrices[i]);
    // A damaged pantograph without a broken mesh keeps its normal head.
    Render::Mesh* drawn[3] = {lowerArmMesh, upperArmMesh, damaged && brokenHeadMesh ? brokenHeadMesh : headMesh};
    for (int i = 0; i < 3; ++i)
        if (drawn[i]) drawn[i]->queueDraw(meshState, 0, position, 1, partMatrices[i], false, this);
}
