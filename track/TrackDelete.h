#pragma once
// The route editor's delete of objects with their track, as one step of the
// network. Before each object goes, a piece laid over one of its pieces from
// end to end takes that piece's places, objects and wire, and a piece laid
// over a part of it from one of its ends takes its place there
// (track/LaidOver.h); a turnout that no junction throws whose line led onto
// a piece that goes keeps its place, vacant (track/SwitchJoint.h). The
// courses of the pieces the line ran through are kept while a free end lies
// on one (track/LineCuts.h). After: each joint that lost its partner joins a
// free end that faces it in line, and the turnouts at the joints the delete
// touched lead on by their rule (track/LineAtTurnout.h); no other turnout
// changes.
#include <vector>

#include "scene/ObjectHandle.h"

namespace Scene {

class World;

// Deletes the objects (and what stands on their track).
void deleteWithTrack(World& world, const std::vector<ObjectHandle>& objects);

}  // namespace Scene
