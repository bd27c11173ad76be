#include "train/TrainCoupler.h"

#include "track/Track.h"

TrainCoupler::TrainCoupler(Scene::World* world, Scene::Track* track, float t, int8_t direction)
    : Scene::DynamicTrackObject(0, world, nullptr, track, t, track ? t * track->length : 0.0f, direction) {}
