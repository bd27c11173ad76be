#pragma once
// The control set of the explore mode: free camera, camera views, vehicle
// cycling, game speed, debug level and the traffic-control panel.
#include "game/ExploreControlId.h"
#include "game/ModeInputControl.h"

class ExploreInputControl : public ModeInputControl {
public:
    // Loads "Explore.control".
    explicit ExploreInputControl(ControlSetOwner* owner);
    ~ExploreInputControl() override = default;

    int controlIndex(const String& name) override;
    void onControl(int id, bool pressed) override;

    // The explore and activity sets' handling of an ExploreControlId.
    static void handle(ModeInputControl& set, int id, bool pressed);
};
