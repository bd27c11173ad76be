#pragma once
// Plain records of a mesh file: collision and pick triangles, sound emitters.
#include <cstdint>
#include "foundation/FileKey.h"
#include "foundation/Vector3D.h"

class Stream;

// 52 bytes in the file.
struct MeshTriangle {
    uint32_t tag = 0;
    Vector3D vertices[3];
    float weights[3] = {0.0f, 0.0f, 0.0f}; // blend weight of each vertex

    void read(Stream& stream);
};

// 21 bytes in the file.
struct MeshSound {
    enum : uint8_t { LoopFromBuild = 0, LoopWhileActivated = 1 };
    uint8_t mode = 0;
    FileKey sound = 0;
    float range = 0.0f;
    float reserved[2] = {0.0f, 0.0f};

    void read(Stream& stream);
};
