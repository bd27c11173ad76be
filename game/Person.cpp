#include "game/Person.h"
#include <cmath>
#include "scene/World.h"

const float Person::topForwardSpeed[3] = {5.0f, 1.0f, 0.2f};
const float Person::topSidewaysSpeed[3] = {2.0f, 0.5f, 0.1f};

// Made with id 0 so that the world does not register it (it would be kept in
// the world's registry and render list); the id is set afterwards.
Person::Person(uint32_t id_, Scene::World* world_) : DynamicObject(0, world_, nullptr) {
    id = id_;
    if (handleBlock) handleBlock->id = id_;
}

void Person::update(float dt) {
    walkTime += dt;
    if (airborne) verticalSpeed -= Gravity * dt;
    const float h = angles.y;
    position.x += dt * (sidewaysSpeed * std::cos(h) + forwardSpeed * std::sin(h));
    position.y += dt * verticalSpeed;
    position.z += dt * (forwardSpeed * std::cos(h) - sidewaysSpeed * std::sin(h));
    if (position.y <= 0) {
        position.y = 0;
        verticalSpeed = 0;
        airborne = 0;
    }
    bool onSurface = false;
    if (world) {
        Vector3D hit;
        Scene::ObjectHandle object;
        const Vector3D from(position.x, position.y + 0.25f, position.z);
        if (world->intersectSegment(from, position, &hit, &object)) {
            position = hit;
            airborne = 0;
            verticalSpeed = 0;
            onSurface = true;
        }
    }
    // A person standing on a surface is not airborne: it would sink by
    // gravity every frame and could not walk.
    if (!onSurface && position.y > 0) airborne = 1;
    DynamicObject::update(dt);
}

void Person::getEyePosition(Vector3D& eye, Vector3D& eyeAngles) const {
    const float s = std::sqrt(sidewaysSpeed * sidewaysSpeed + verticalSpeed * verticalSpeed +
                              forwardSpeed * forwardSpeed);
    const float bob = s < 0.5f ? 0.01f * std::sin(2.5f * walkTime) : 0.01f * s * std::sin(18.0f * walkTime);
    eye = Vector3D(position.x, position.y + EyeHeight + bob, position.z);
    eyeAngles = angles;
}
