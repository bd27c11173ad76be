#pragma once
// The control set of the route editor: the camera controls of the explore
// set, the editor's display options and the editing controls that go to the
// editor's active tool.
#include "game/ModeInputControl.h"

enum EditorControlId : int {
    EditorObjMoveLeft = 17, EditorObjMoveRight, EditorObjTurnLeft, EditorObjTurnRight, EditorObjScaleUp,
    EditorObjScaleDown, EditorObjMoveUp, EditorObjMoveDown, EditorObjTurnUp, EditorObjTurnDown, EditorCancel,
    EditorDelete, EditorTrackAdd, EditorTrackAttach, EditorTrackAuto, EditorTrackDynamic, EditorTrackStraight,
    EditorTrackCurve, EditorTrackSBend, EditorTrackJoin, EditorTrackNoSlope, EditorToggleCant, EditorControlView,
    EditorControlConsole, EditorSpeedUp, EditorSpeedDown, EditorDebug, EditorShowDummies, EditorShowWireHeight,
    EditorShowThirdRail, EditorControlCount
};

class EditorInputControl : public ModeInputControl {
public:
    // Loads "Editor.control".
    explicit EditorInputControl(ControlSetOwner* owner);
    ~EditorInputControl() override = default;

    int controlIndex(const String& name) override;
    void onControl(int id, bool pressed) override;
};
