#pragma once
// What the control sets of the game modes (explore, activity, editor) ask of
// the mode that owns them: its camera mode and place in the map's vehicle
// list, its camera-view and command operations, and whether its
// traffic-control panel is taking the keys.
#include <cstdint>
#include <map>

class EditorFeature;
class GameType;
class Train;

// 1 to 7: camera n of the followed vehicle, 8: on foot, 9: free camera.
using CameraMode = uint8_t;

class ControlSetOwner {
public:
    CameraMode cameraMode = 9;
    // Place in the map's vehicle list; the list's end when no vehicle is followed.
    std::map<uint32_t, Train*>::iterator trainPlace;

    virtual ~ControlSetOwner() = default;
    // The mode itself (map, followed vehicle, debug level, world).
    virtual GameType* ownerMode() = 0;
    virtual void applyCameraView() = 0;
    virtual void onCommand(int command) = 0;
    // The traffic-control panel exists, is shown and its command field is active.
    virtual bool commandFieldActive() const = 0;
    // The editor's active tool; null elsewhere and when no tool is active.
    virtual EditorFeature* activeTool() { return nullptr; }
};
