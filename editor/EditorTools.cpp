/*
 * Turns a tool value into its printable name or into a new tool object. The factory function is
 * private here and is reached through the makeEditorTool pointer, which starts out pointing at it,
 * so a caller gets whatever factory the pointer holds at that moment.
 */
#include "editor/EditorTools.h"

#include <cstdio>

#include "editor/ControlEditor.h"
#include "editor/ObjectEditorAdd.h"
#include "editor/ObjectEditorEdit.h"
#include "editor/TerrainEditor.h"
#include "editor/TrackEditor.h"
#include "editor/VehicleEditor.h"
#include "editor/WireEditor.h"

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
    // Reached only by a value outside the enumeration, such as one cast from an integer; the
    // message in createTool then still has a string to print.
    return "?";
}

namespace {

EditorFeature* createTool(EditorTool tool, Editor* editor, Scene::HUDControl* hudRoot, int mode) {
    switch (tool) {
    case EditorTool::Terrain: return new TerrainEditor(editor, hudRoot, mode);
    case EditorTool::Track: return new TrackEditor(editor, hudRoot, mode);
    case EditorTool::Wire: return new WireEditor(editor, hudRoot, mode);
    case EditorTool::Control: return new ControlEditor(editor, hudRoot, mode);
    // The two object tools have no modes, so the mode number is dropped for them.
    case EditorTool::ObjectAdd: return new ObjectEditorAdd(editor, hudRoot);
    case EditorTool::ObjectEdit: return new ObjectEditorEdit(editor, hudRoot);
    case EditorTool::Vehicle: return new VehicleEditor(editor, hudRoot, mode);
    default: break;
    }
    std::printf("%s is not available in this build\n", editorToolName(tool));
    std::fflush(stdout);
    return nullptr;
}

}  // namespace

EditorFeature* (*makeEditorTool)(EditorTool, Editor*, Scene::HUDControl*, int) = createTool;
