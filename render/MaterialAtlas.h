#pragma once
// A material's colour texture used as a grid of cells, the cell chosen per
// object from its variables (digit displays, split-flap boards, scrolling
// texts, cycling signs).
#include <cstdint>
#include <memory>
#include <vector>
#include "foundation/FileKey.h"
#include "foundation/String.h"
#include "render/MeshCondition.h"

class Stream;
namespace Render { class RenderEngine; class Texture; }

// Cell from a variable's value or one of its digits.
struct AtlasSourceA {
    String variable;
    int8_t digitPosition = 0;
    uint8_t digitWidth = 0;
    uint16_t blankCell = 0;
    uint16_t cellOffset = 0;
    int16_t valueOffset = 0;

    void read(Stream& stream);
};

// Split-flap: the position variable runs toward the target's cell.
struct AtlasSourceB {
    String positionVariable;
    String targetVariable;
    float secondsPerFlap = 0.0f;
    uint16_t reserved[2] = {0, 0};

    void read(Stream& stream);
};

// Scrolling text: a second texture scrolled over the first.
struct AtlasSourceC {
    String name;
    Render::Texture* scrollTexture = nullptr;
    FileKey scrollTextureKey = 0;
    int16_t scrollColumns = 0;
    int16_t scrollRows = 0;
    AtlasSourceA baseSource;
    AtlasSourceA scrollSource;
    float holdTime = 0.0f;
    float moveTime = 0.0f;

    void read(Render::RenderEngine* engine, Stream& stream);
};

// Cycling animation through the rows.
struct AtlasSourceD {
    String name;
    float frameTime = 0.0f;
    float blendTime = 0.0f;
    uint8_t pingPong = 0;

    void read(Stream& stream);
};

// Value of a split-flap target variable -> cell; anyValue gives the default.
struct AtlasCellRule {
    String name;
    uint8_t anyValue = 0;
    uint16_t value = 0;
    uint16_t cell = 0;

    void read(Stream& stream);
};

class MaterialAtlasState {
public:
    // Flags byte: which sources follow, in this order.
    enum : uint8_t { HasSourceA = 2, HasSourceB = 4, HasSourceC = 8, HasSourceD = 16 };

    std::unique_ptr<AtlasSourceA> sourceA;
    std::unique_ptr<AtlasSourceB> sourceB;
    std::unique_ptr<AtlasSourceC> sourceC;
    std::unique_ptr<AtlasSourceD> sourceD;
    MeshConditionList conditions;
    std::vector<AtlasCellRule> cellRules;

    void read(Render::RenderEngine* engine, Stream& stream, uint32_t version);
};

class MaterialAtlas {
public:
    int16_t columns = 0;
    int16_t rows = 0;
    uint8_t columnMajor = 0;  // 0: cells numbered row by row
    std::vector<std::unique_ptr<MaterialAtlasState>> states; // file order

    void read(Render::RenderEngine* engine, Stream& stream, uint32_t version);
};
