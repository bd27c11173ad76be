/*
 * Starts the brush hidden, with a 5 m radius.
 */
#include "render/TerrainBrush.h"

uint8_t terrainBrushVisible = 0;
Vector3D terrainBrushPosition;
float terrainBrushSize = 5.0f;
