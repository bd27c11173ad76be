#pragma once
// What the explore mode needs of a vehicle's cameras and cabs. The vehicles
// provide these; while an operation is not connected (null) the vehicle
// counts as having no such camera or cab.
#include "foundation/Vector3D.h"

class InputControl;
class Train;

struct VehicleCameraView {
    int type = -1;  // 0 fixed (a cab), 1 zoom (orbits its point)
    float minPitch = 0, maxPitch = 0, minHeading = 0, maxHeading = 0;
};

struct VehicleViews {
    // The control set of the vehicle's cab at index; null when none.
    static InputControl* (*cabControl)(Train* vehicle, int cab);
    // The control set of the cab bound to camera n (1 to 7) and whether the
    // camera is that cab's own view; null when none.
    static InputControl* (*cameraCab)(Train* vehicle, int camera, bool* cabView);
    // Pose and view of camera n (1 to 7); false when there is no such camera.
    static bool (*cameraPose)(Train* vehicle, int camera, Vector3D* position, Vector3D* angles,
                              VehicleCameraView* view);
};
