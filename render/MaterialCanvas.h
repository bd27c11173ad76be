#pragma once
// A texture composed per object from cells of other textures and needles
// (dials, composed signs).
#include <cstdint>
#include <memory>
#include <vector>
#include "foundation/FileKey.h"
#include "foundation/String.h"
#include "render/MeshCondition.h"

class Stream;
namespace Render { class RenderEngine; class Texture; }

struct CanvasLayerState {
    uint16_t cell = 0;
    MeshConditionList conditions;

    void read(Stream& stream, uint32_t version);
};

class CanvasLayer {
public:
    enum : uint8_t { Cells = 0, Needle = 1 };

    uint8_t kind = Cells;
    Render::Texture* texture = nullptr;
    FileKey textureKey = 0;
    int16_t x = 0, y = 0;             // placement on the canvas
    int16_t sourceX = 0, sourceY = 0; // origin of the cell grid in the texture
    uint8_t gridPlacement = 0;
    uint8_t drawAll = 0;
    int16_t cellWidth = 0, cellHeight = 0;
    int16_t columns = 0, rows = 0;
    uint8_t columnMajor = 0;
    String variable;                  // the needle's variable
    float baseAngle = 0.0f;           // radians
    float valuePerTurn = 0.0f;
    std::vector<CanvasLayerState> states;

    void read(Render::RenderEngine* engine, Stream& stream, uint32_t version);
};

class MaterialCanvas {
public:
    int16_t width = 0, height = 0;    // pixels of the composed texture
    std::vector<std::unique_ptr<CanvasLayer>> layers; // file order

    void read(Render::RenderEngine* engine, Stream& stream, uint32_t version);
};
