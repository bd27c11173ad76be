#pragma once
// A wheelset standing on the track. So far only what the track network needs
// of it: a track-bound scene object that searches and passages recognise.
#include "scene/DynamicTrackObject.h"

class TrainWheel : public Scene::DynamicTrackObject {
public:
    TrainWheel(Scene::World* world, Scene::Track* track, float t, int8_t direction);
};
