#pragma once
// The vehicle cameras as every game mode uses them: focusing the cab control
// set of a vehicle's camera, and placing the engine's camera at a camera pose.
#include <cstdint>
#include "foundation/Vector3D.h"
#include "train/VehicleViews.h"

namespace Render {
class RenderEngine;
}

// The control set of the cab bound to camera `view` (1 to 7) of the
// vehicle, focused as that cab's own view or as another view; null when the
// vehicle has no such cab.
InputControl* focusVehicleCamera(Train* vehicle, int view);

// Places the engine's camera for a vehicle camera at `position` facing
// `angles` (pitch, heading, roll) turned by `look`: in the cab for a fixed
// view, `orbitDistance` metres from the point for a zoom view. False, with
// the camera unchanged, for views of other types.
bool placeVehicleCamera(Render::RenderEngine* engine, const Vector3D& position, const Vector3D& angles,
                        const Vector3D& look, float orbitDistance, const VehicleCameraView& view);
