// The route editor's signalman's panel over the schematic display.
#include "editor/SchematicPanel.h"
#include "traffic/Control.h"

// Puts a schematic display behind the editor's panel interface, handing pointer events to it
// without the extra byte and returning its answers. The display receives only a raw pointer to the
// control system, so the shared pointer must outlive it. Declaring that pointer before the display
// ensures this, since members are destroyed in reverse order.
SchematicPanel::SchematicPanel(const std::shared_ptr<Control>& system_, Render::RenderEngine* engine,
                               const Vector2D& topLeft, const Vector2D& bottomRight, const XMLNode* style)
    : system(system_), schematic(system_.get(), engine, topLeft, bottomRight, style) {}

bool SchematicPanel::onChar(char c) {
    schematic.onChar(c); // typed text only reaches an active command field
    // Read after the display has handled the character, so the answer includes any change that
    // character made to the field.
    return consoleActive();
}

bool SchematicPanel::onMouseDown(const ScreenPoint& position, uint16_t button, bool shift, bool ctrl, uint8_t) {
    return schematic.onMouseDown(position, button, shift, ctrl);
}

bool SchematicPanel::onMouseMove(const ScreenPoint& position, const ScreenPoint& delta, uint16_t buttonMask,
                                 bool shift, bool ctrl, uint8_t) {
    return schematic.onMouseMove(position, delta, buttonMask, shift, ctrl);
}

bool SchematicPanel::onMouseUp(const ScreenPoint& position, const ScreenPoint& drag, uint16_t button, bool shift,
                               bool ctrl, uint8_t) {
    return schematic.onMouseUp(position, drag, button, shift, ctrl);
}

EditorPanel* SchematicPanel::make(const std::shared_ptr<Control>& system, Render::RenderEngine* engine,
                                  const Vector2D& topLeft, const Vector2D& bottomRight, XMLNode* style) {
    // Callers must be ready for null when there is no system to show.
    if (!system) return nullptr;
    return new SchematicPanel(system, engine, topLeft, bottomRight, style);
}
