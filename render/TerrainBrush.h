#pragma once
// The route editor's terrain brush, as the terrain draw sees it: whether it
// is shown, where its centre is and how large it is. Set by the editor.
#include <cstdint>
#include "foundation/Vector3D.h"

// Non-zero while the editor shows its terrain brush.
extern uint8_t terrainBrushVisible;
// World position of the brush centre.
extern Vector3D terrainBrushPosition;
// Brush radius in metres.
extern float terrainBrushSize;
