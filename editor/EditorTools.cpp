#include "editor/EditorTools.h"

#include <cstdio>

const char* editorToolName(EditorTool tool) {
    switch (tool) {
    case EditorTool::Terrain: return "TerrainEditor";
    case EditorTool::ObjectAdd: return "ObjectEditorAdd";
    case EditorTool::ObjectEdit: return "ObjectEditorEdit";
    case EditorTool::Track: return "TrackEditor";
    case EditorTool::Wire: return "WireEditor";
    case EditorTool::Vehicle: return "VehicleEditor";
    case EditorTool::Control: return "ControlEditor";
    }
    return "?";
}

namespace {

EditorFeature* missingTool(EditorTool tool, Editor*, Scene::HUDControl*, int) {
    std::printf("%s is not available in this build\n", editorToolName(tool));
    std::fflush(stdout);
    return nullptr;
}

}  // namespace

EditorFeature* (*makeEditorTool)(EditorTool, Editor*, Scene::HUDControl*, int) = missingTool;
