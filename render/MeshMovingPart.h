#pragma once
// A lamp part of a mesh: another mesh drawn at a fixed transform and faded
// in and out by a value that follows the first of its states whose
// conditions hold (see MovingPartState).
#include <cstdint>
#include <vector>
#include "foundation/FileKey.h"
#include "foundation/String.h"
#include "foundation/Vector3D.h"
#include "render/MeshCondition.h"

class Stream;
namespace Render { class Mesh; class RenderEngine; }

struct MeshPartState {
    float target = 0.0f;
    MeshConditionList conditions;
};

struct MeshMovingPart {
    String name;
    uint8_t key = 0;              // key of the part's state in an object's MeshState
    FileKey meshKey = 0;          // the ".msh" file drawn for the part
    Render::Mesh* mesh = nullptr; // from the mesh cache; null when it did not load
    uint32_t colour = 0;          // colour at full value, 0xAARRGGBB
    float initialValue = 0.0f;
    float delay = 0.0f;           // seconds to wait before rising
    float reserved = 0.0f;
    float duration = 0.0f;        // seconds for a full change of 1
    Vector3D position;
    Vector3D angles;              // radians about x, y, z
    Vector3D scale;
    std::vector<MeshPartState> states;

    // Reads the record; the part's mesh is fetched through the engine's mesh
    // cache (engine may be null: the mesh then stays null).
    void read(Render::RenderEngine* engine, Stream& stream, uint32_t version);
};
