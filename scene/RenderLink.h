#pragma once
// What the render engine reads of scene objects, in one place: the variables
// that mesh conditions, atlases and canvases test, and the terrain meshes of
// neighbouring tiles. The render engine includes no other scene header.
#include "foundation/String.h"
#include "foundation/VariableValue.h"

namespace Render {
class TerrainMesh;
}

namespace Scene {

class BaseObject;
class TerrainTile;

// The object's variable of that name; "@" names are its computed system
// variables. An empty value for a missing one.
VariableValue readObjectVariable(BaseObject* object, const String& name);
// The object's stored variable of that name, made when missing.
VariableValue& objectVariable(BaseObject* object, const String& name);
// The tile's terrain mesh; null without tile or mesh.
Render::TerrainMesh* tileTerrainMesh(const TerrainTile* tile);

}  // namespace Scene
