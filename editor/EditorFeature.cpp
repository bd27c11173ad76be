/*
 * Forwards a tool's edit mark to its editor, if any.
 */
#include "editor/EditorFeature.h"

#include "editor/Editor.h"

void EditorFeature::markEdited() {
    if (editor) editor->markEdited();
}
