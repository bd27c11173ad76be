/*
 * Forwards the renderer's questions to the scene objects.
 */
#include "scene/RenderLink.h"
#include "scene/BaseObject.h"
#include "scene/TerrainTile.h"

namespace Scene {

VariableValue readObjectVariable(BaseObject* object, const String& name) {
    // The length test keeps an empty name from being indexed. System variables bypass the stored
    // map entirely.
    if (name.length > 0 && name[0] == '@') return object->getSystemVariable(name);
    return object->findVariable(name);
}

VariableValue& objectVariable(BaseObject* object, const String& name) { return object->variable(name); }

Render::TerrainMesh* tileTerrainMesh(const TerrainTile* tile) { return tile ? tile->terrainMesh : nullptr; }

}  // namespace Scene
