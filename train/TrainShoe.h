#pragma once
// A third-rail shoe hanging from a wheelset of a bogie: drawn lowered or
// raised, and touching the rail while raised, intact and on the rail's side.
#include <cstdint>
#include "scene/DynamicObject.h"

class TrainBogie;
class TrainWheel;
struct TrainShoeDef;

class TrainShoe : public Scene::DynamicObject {
public:
    TrainBogie* bogie;
    TrainWheel* wheel;
    const TrainShoeDef* definition;
    uint8_t broken = 0;

    TrainShoe(Scene::World* world, Render::Mesh* mesh, TrainBogie* bogie, TrainWheel* wheel,
              const TrainShoeDef* definition);

    // Raised or lowered on the bogie frame; the wheel's spin does not move it.
    void updatePose(float dt, float speed);
    // Whether this shoe touches the third rail now.
    bool touchesRail() const;
    // Whether it would touch it with the bogie's shoes raised.
    bool overRail() const;
};
