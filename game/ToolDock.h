#pragma once
// The bar of command icons at the left edge of the window. Hidden beyond the
// edge until the cursor comes near it, it then slides in; the icon under the
// cursor grows from 48 to 64 pixels and a click runs the icon's command.
#include <cstdint>
#include <vector>
#include "foundation/FileKey.h"
#include "foundation/ScreenPoint.h"
#include "foundation/String.h"
#include "hud/HUDCallback.h"

namespace Render {
class RenderEngine;
class Texture;
}  // namespace Render

struct ToolDockItem {
    static constexpr float BaseSize = 48.0f;

    String label;                     // kept, not drawn
    Render::Texture* icon = nullptr;  // from the engine's cache; not owned
    HUDCallback callback;             // no receiver: no call
    int32_t commandId = 0;
    float size = BaseSize;            // current edge length in pixels
    float targetSize = BaseSize;      // what size moves towards

    ToolDockItem() = default;
    ToolDockItem(const String& label, Render::Texture* icon, const HUDCallback& callback, int32_t commandId)
        : label(label), icon(icon), callback(callback), commandId(commandId) {}
};

class ToolDock {
public:
    static constexpr float PanelWidth = 68.0f;     // also the height per item
    static constexpr float HoverSize = 64.0f;
    static constexpr float ItemGap = 4.0f;
    static constexpr float SlideRate = 4.0f;       // of the full slide per second
    static constexpr float GrowRate = 128.0f;      // pixels per second
    static constexpr uint32_t PanelColor = 0xDD40484F;

    Render::RenderEngine* engine;  // not owned
    uint8_t open = 0;              // 1 while the cursor is inside the strip
    float slide = 0;               // 0 hidden .. 1 fully shown
    std::vector<ToolDockItem*> items;  // top to bottom; owned

    explicit ToolDock(Render::RenderEngine* engine);
    ToolDock(const ToolDock&) = delete;
    ToolDock& operator=(const ToolDock&) = delete;
    ~ToolDock();

    // Inserts an item whose click calls (receiver->*function)(commandId).
    // A negative position appends, 0 and 1 put it first, n >= 2 makes it the
    // n-th item (counting from 1) or the last when the list is shorter.
    template <class R>
    ToolDockItem* addItem(const String& label, FileKey icon, R* receiver, void (R::*function)(int32_t),
                          int32_t commandId, int position = -1) {
        return insertItem(label, icon, HUDCallback(receiver, function), commandId, position);
    }
    // An item without a command.
    ToolDockItem* addItem(const String& label, FileKey icon, int position = -1) {
        return insertItem(label, icon, HUDCallback(), 0, position);
    }

    void update(float dt);
    void draw();
    // The button is not looked at. True when an icon was hit.
    bool onMouseDown(const ScreenPoint& position, uint16_t button, bool shift, bool ctrl, uint8_t reserved);
    // Opens or closes the dock and sets the icons' target sizes; true while the
    // cursor is inside the strip.
    bool onMouseMove(const ScreenPoint& position, const ScreenPoint& delta, uint16_t buttonMask, bool shift,
                     bool ctrl, uint8_t reserved);

    // The part of the window (x <= stripWidth) in which the dock reacts.
    float stripWidth() const;
    // Top of item i, from the current sizes.
    float itemTop(size_t index) const;

private:
    ToolDockItem* insertItem(const String& label, FileKey icon, const HUDCallback& callback, int32_t commandId,
                             int position);
    float screenHeight() const;
    float totalHeight() const;
};
