#pragma once
// The named controls of the explore and activity control sets
// ("Explore.control"), in id order.
enum ExploreControlId : int {
    ControlLeft, ControlForward, ControlRight, ControlBack, ControlUp, ControlDown,
    ControlCam1, ControlCam2, ControlCam3, ControlCam4, ControlCam5, ControlCam6, ControlCam7, ControlCam8,
    ControlCam9, ControlCycleVehiclesUp, ControlCycleVehiclesDown, ControlSpeedUp, ControlSpeedDown,
    ControlDebug, ControlControlView, ControlControlConsole, ExploreControlCount
};

extern const char* const exploreControlNames[ExploreControlCount];
