#pragma once
// The tools the route editor's commands start, with the mode number each
// command gives them, and the factory that builds them.
#include <cstdint>

class Editor;
class EditorFeature;
namespace Scene {
class HUDControl;
}

enum class EditorTool {
    Terrain,     // TerrainEditor
    ObjectAdd,   // ObjectEditorAdd
    ObjectEdit,  // ObjectEditorEdit
    Track,       // TrackEditor
    Wire,        // WireEditor
    Vehicle,     // VehicleEditor
    Control      // ControlEditor
};

// The class name of the tool, as the messages show it.
const char* editorToolName(EditorTool tool);

// Builds a tool for the editor with its HUD root and mode number; null when
// the tool cannot be made. Tests may replace this pointer to record the
// tools asked for.
extern EditorFeature* (*makeEditorTool)(EditorTool tool, Editor* editor, Scene::HUDControl* hudRoot, int mode);
