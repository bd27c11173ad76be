/*
 * Tells wheelsets and couplers apart by dynamic_cast, so a null object, like one of another kind,
 * gives null.
 */
#include "train/TrackLink.h"
#include "train/TrainCoupler.h"
#include "train/TrainWheel.h"

namespace TrackLink {

Scene::DynamicTrackObject* asWheel(Scene::BaseObject* object) { return dynamic_cast<TrainWheel*>(object); }

Scene::DynamicTrackObject* asCoupler(Scene::BaseObject* object) { return dynamic_cast<TrainCoupler*>(object); }

}  // namespace TrackLink
