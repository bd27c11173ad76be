#include "render/DXMeshMaterial.h"

// The drawing operations are in render/DXMeshMaterialDrawing.cpp.
