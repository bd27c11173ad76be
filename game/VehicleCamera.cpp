/*
 * Focuses the controls of the cab a vehicle camera belongs to, and turns a camera pose into the
 * engine's camera, either at the point itself or on a sphere around it.
 */
#include "game/VehicleCamera.h"
#include <cmath>
#include "foundation/InputControl.h"
#include "render/RenderEngine.h"

InputControl* focusVehicleCamera(Train* vehicle, int view) {
    bool cabView = false;
    // While the cameraCab hook is unset, no focus changes and the result is null.
    InputControl* cab = VehicleViews::cameraCab ? VehicleViews::cameraCab(vehicle, view, &cabView) : nullptr;
    if (cab) cab->setFocus(cabView ? FocusOwnCab : FocusOtherView);
    return cab;
}

bool placeVehicleCamera(Render::RenderEngine* engine, const Vector3D& position, const Vector3D& angles,
                        const Vector3D& look, float orbitDistance, const VehicleCameraView& view) {
    const float p = angles.x + look.x, h = angles.y + look.y, r = angles.z + look.z;
    if (view.type == 0) {
        engine->cameraPosition = position;
    } else if (view.type == 1) {
        const float d = orbitDistance;
        // With p = h = 0 the offset is (0, 0, d); the half turn added to the yaw below then turns
        // the camera back.
        engine->cameraPosition =
            position + Vector3D(d * std::cos(p) * std::sin(h), -d * std::sin(p), d * std::cos(p) * std::cos(h));
    } else {
        return false;
    }
    engine->pitch = p;
    engine->yaw = view.type == 1 ? h + 3.14159265f : h;
    engine->roll = r;
    return true;
}
