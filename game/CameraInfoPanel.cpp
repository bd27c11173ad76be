/*
 * Formats the engine's camera position and angles as one line of text and draws it on a bar 200
 * pixels high; without an engine it draws nothing.
 */
#include "game/CameraInfoPanel.h"
#include "foundation/Color32.h"
#include "foundation/Vector2D.h"
#include "render/RenderEngine.h"

String CameraInfoPanel::text() const {
    if (!engine) return String();
    const Vector3D& p = engine->cameraPosition;
    return String::format("Camera: (%.0f, %.0f, %.0f)::(%.2f, %.2f, %.2f)", double(p.x), double(p.y), double(p.z),
                          double(engine->pitch), double(engine->yaw), double(engine->roll));
}

void CameraInfoPanel::draw() {
    if (!engine) return;
    float W = engine->settings.width;
    // The bar goes first because the text lies in the same rectangle.
    engine->drawRect(Vector2D(0, 0), Vector2D(W, 200), Color32(0xBB000000u), Color32(0u), nullptr, Vector2D(0, 0),
                     Vector2D(1, 1));
    engine->drawText(Vector2D(0, 0), Vector2D(W, 200), text(), 14, Color32(0xFFFFFFFFu), -1);
}
