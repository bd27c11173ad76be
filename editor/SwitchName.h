#pragma once
// A switch as the editor names it to the user: by where its joint lies. The
// junction a switch follows is no name of it: a bind can make a switch
// follow a junction named after another switch.
#include <cstdint>

#include "foundation/String.h"

struct Vector3D;

namespace Scene {
class TerrainObject;
class Track;
class TrackJoint;
}

// "the switch at 402.0, 530.0" (x and z of the joint); "the switch" for a
// joint without a pose or partner.
String switchName(const Scene::TrackJoint& joint);

// A joint the signalman's panel can bind, as the editor names it: a switch's
// joint by switchName; any other (a turnout that no junction throws, such as
// the joint where a piece laid over another meets the track) "the turnout at
// 402.0, 700.0".
String bindableJointName(const Scene::TrackJoint& joint);

// "the track towards 402.0, 615.0": a piece named by its far end from its
// end `end`.
String trackTowards(const Scene::Track& piece, uint8_t end);

// Where the joint lies (its pose, else its partner's); false without either.
bool switchPlace(const Scene::TrackJoint& joint, Vector3D* at);

// The junction an object's switch link names (bound or kept by name); empty
// without a link.
String linkedJunctionName(const Scene::TerrainObject& object);
