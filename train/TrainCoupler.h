#pragma once
// A coupler at a vehicle end. So far only what the track network needs of
// it: a track-bound scene object that searches report as a vehicle end.
#include "scene/DynamicTrackObject.h"

class TrainCoupler : public Scene::DynamicTrackObject {
public:
    TrainCoupler(Scene::World* world, Scene::Track* track, float t, int8_t direction);
};
