#pragma once
// Where a course of deleted track lost with a damaged block may have shown
// the line cut. Which free end such a course met cannot be told once it is
// lost; what can be said is where the free ends lie that a train reaches,
// that stand at no buffer stop and that no cut names by what was read.
#include <vector>

#include "foundation/String.h"
#include "foundation/Vector3D.h"

namespace Scene {

class World;

// The free ends of track a train can reach, at no buffer stop, that no cut
// of the world names; by place (x, then z).
std::vector<Vector3D> endsNamedByNoCut(const World& world);
// Of `recorded`, the places where such an end still lies.
std::vector<Vector3D> stillNamedByNoCut(const World& world, const std::vector<Vector3D>& recorded);
// "at 402.0, 600.0 and 402.0, 650.0", or "" without a place.
String placesInWords(const std::vector<Vector3D>& places);

}  // namespace Scene
