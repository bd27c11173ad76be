#pragma once
// How near a point lies to a course of track, as Track::distanceTo measures
// it (the chords between samples every half metre), looking only at the
// parts of the course that can come within reach: for a point far from a
// course kilometres long, a few samples instead of one every half metre.
#include "foundation/Vector3D.h"

namespace Scene {

class Track;

// The distance from `point` to the course where it is at most `reach` (the
// value distanceTo gives); else a value beyond `reach`.
float distanceWithin(const Track& course, const Vector3D& point, float reach);
// Whether `point` lies within `reach` of the course: its box first, then
// distanceWithin.
bool liesWithin(const Track& course, const Vector3D& point, float reach);

}  // namespace Scene
