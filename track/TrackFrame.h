#pragma once
// One end of a track piece: where it is, how it is turned, three further
// factors kept with it, and the height of the overhead wire there.
#include "foundation/Vector3D.h"

struct TrackFrame {
    Vector3D position;                 // world metres
    Vector3D angles;                   // pitch, heading, roll (radians)
    Vector3D extra{1.0f, 1.0f, 1.0f};  // kept and saved, not read by the track
    float wireHeight = 0.0f;           // metres above the track; 0 = no wire
};
