#pragma once
// A flat 2 m square in the local x-z plane, placed by a position and angles;
// the route editor attaches new objects to it.
#include "foundation/Vector3D.h"

struct PickBox {
    Vector3D position;
    Vector3D angles;
};

namespace Scene {
// Ray from segment[0] through segment[1] against the pick box's square.
bool intersectRayBox(const PickBox& box, const Vector3D segment[2]);
}
