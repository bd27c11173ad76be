#pragma once
// Tells a widget whether it still exists after it ran one of its callbacks:
// owners often destroy a dialog from its own close or click handler. Each
// widget that invokes callbacks reports its destruction with destroyed().
namespace Scene {

class HUDControl;

class HUDPressGuard {
public:
    explicit HUDPressGuard(const HUDControl* widget) : widget(widget), outer(innermost) { innermost = this; }
    ~HUDPressGuard() { innermost = outer; }
    HUDPressGuard(const HUDPressGuard&) = delete;
    HUDPressGuard& operator=(const HUDPressGuard&) = delete;

    bool alive() const { return widgetAlive; }

    // Called from the destructors of the widgets.
    static void destroyed(const HUDControl* gone) {
        for (HUDPressGuard* g = innermost; g; g = g->outer)
            if (g->widget == gone) g->widgetAlive = false;
    }

private:
    const HUDControl* widget;
    HUDPressGuard* outer;
    bool widgetAlive = true;
    static inline HUDPressGuard* innermost = nullptr;
};

}  // namespace Scene
