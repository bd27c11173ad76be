#pragma once
// The route editor's signalman's panel: a schematic display of one
// traffic-control system, kept alive with the system it shows.
#include <memory>
#include "editor/EditorPanel.h"
#include "foundation/Vector2D.h"
#include "traffic/SchematicDisplay.h"

class Control;
class XMLNode;

class SchematicPanel : public EditorPanel {
public:
    SchematicPanel(const std::shared_ptr<Control>& system, Render::RenderEngine* engine, const Vector2D& topLeft,
                   const Vector2D& bottomRight, const XMLNode* style);

    void setTool(int tool) override { schematic.setTool(tool); }
    TrafficControl::Display* display() override { return &schematic; }
    // The command field takes the keys: opened by tool 32 or a click into it,
    // closed by another tool or a click elsewhere in the panel.
    bool consoleActive() const override { return schematic.commandActive == 1; }
    void update(float dt) override { schematic.update(dt); }
    void render(int speedFactor) override { schematic.render((uint32_t)speedFactor); }
    bool onChar(char c) override;
    bool onMouseDown(const ScreenPoint& position, uint16_t button, bool shift, bool ctrl, uint8_t extra) override;
    bool onMouseMove(const ScreenPoint& position, const ScreenPoint& delta, uint16_t buttonMask, bool shift, bool ctrl,
                     uint8_t extra) override;
    bool onMouseUp(const ScreenPoint& position, const ScreenPoint& drag, uint16_t button, bool shift, bool ctrl,
                   uint8_t extra) override;

    // The factory Editor::makePanel uses.
    static EditorPanel* make(const std::shared_ptr<Control>& system, Render::RenderEngine* engine,
                             const Vector2D& topLeft, const Vector2D& bottomRight, XMLNode* style);

private:
    std::shared_ptr<Control> system; // the panel keeps the system it draws
    TrafficControl::Display schematic;
};
