// The engine's camera: movement, rotation, the view matrix and picking rays.
#include <cmath>

#include "render/RenderEngine.h"

namespace Render {

// Only yaw turns the step, so looking up or down does not change the height. At a yaw of 90
// degrees, d = (0, 0, 1) moves along +x.
void RenderEngine::moveCamera(const Vector3D& d) {
    float c = std::cos(yaw), s = std::sin(yaw);
    cameraPosition.x += c * d.x + s * d.z;
    cameraPosition.y += d.y;
    cameraPosition.z += c * d.z - s * d.x;
}

void RenderEngine::rotateCamera(const Vector3D& d) {
    pitch += d.x;
    yaw += d.y;
    roll += d.z;
    // updateView depends on this limit: straight up or down, f.x and f.z vanish and r has no
    // direction.
    if (pitch <= -PITCH_LIMIT) pitch = -PITCH_CLAMPED;
    else if (pitch >= PITCH_LIMIT) pitch = PITCH_CLAMPED;
}

void RenderEngine::updateView() {
    Vector3D f(std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch));
    Vector3D r = Vector3D(f.z, 0.0f, -f.x).normalized();
    Vector3D u = f.cross(r);
    const Vector3D& eye = cameraPosition;
    Matrix4x4 v;
    v.m[0][0] = r.x; v.m[0][1] = u.x; v.m[0][2] = f.x; v.m[0][3] = 0.0f;
    v.m[1][0] = r.y; v.m[1][1] = u.y; v.m[1][2] = f.y; v.m[1][3] = 0.0f;
    v.m[2][0] = r.z; v.m[2][1] = u.z; v.m[2][2] = f.z; v.m[2][3] = 0.0f;
    v.m[3][0] = -r.dot(eye); v.m[3][1] = -u.dot(eye); v.m[3][2] = -f.dot(eye); v.m[3][3] = 1.0f;
    // Applied after the view, about the line of sight, and negated because the scene turns against
    // the camera.
    if (roll != 0.0f) v = v * Matrix4x4::rotationZ(-roll);
    view = v;
}

// Undoes the projection's scale to get a view-space direction of depth 1, then takes it into the
// space of world. The direction is not normalised. At the screen's centre px and py are 0, leaving
// the forward axis alone.
void RenderEngine::pickRay(const ScreenPoint& position, const Matrix4x4& world, Vector3D* origin, Vector3D* direction) {
    float px = (2.0f * position.x / float(settings.width) - 1.0f) / projection.m[0][0];
    float py = -(2.0f * position.y / float(settings.height) - 1.0f) / projection.m[1][1];
    Matrix4x4 m = world * view;
    Matrix4x4 inv = m;  // a singular matrix stays as it is
    m.inverse(&inv);
    if (origin) *origin = Vector3D(inv.m[3][0], inv.m[3][1], inv.m[3][2]);
    if (direction)
        *direction = Vector3D(inv.m[0][0], inv.m[0][1], inv.m[0][2]) * px + Vector3D(inv.m[1][0], inv.m[1][1], inv.m[1][2]) * py +
                     Vector3D(inv.m[2][0], inv.m[2][1], inv.m[2][2]);
}

}  // namespace Render
