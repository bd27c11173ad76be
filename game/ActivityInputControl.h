#pragma once
// The control set of the activity mode: the explore set's controls, carried
// out on the activity mode.
#include "game/ModeInputControl.h"

class ActivityInputControl : public ModeInputControl {
public:
    // Loads "Explore.control".
    explicit ActivityInputControl(ControlSetOwner* owner);
    ~ActivityInputControl() override = default;

    int controlIndex(const String& name) override;
    void onControl(int id, bool pressed) override;
};
