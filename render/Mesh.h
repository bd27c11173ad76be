#pragma once
// A model read from a ".msh" file: levels of detail, collision and pick
// triangles, switchable sub-meshes, lamp parts and sound emitters. Loaded
// once by the engine's mesh cache and shared by every object showing it;
// what differs per object lives in the object's MeshState.
#include <cstdint>
#include <map>
#include <vector>
#include "foundation/FileKey.h"
#include "foundation/String.h"
#include "foundation/Vector3D.h"
#include "render/MeshRecords.h"
#include "render/MeshState.h"

class Stream;
struct MeshMovingPart;
class Matrix4x4;
namespace Scene { class BaseObject; }

namespace Render {

class MeshLevel;
class RenderEngine;
class SubMesh;

class Mesh {
public:
    enum : uint32_t { Magic = 0x0048534D }; // "MSH\0"
    enum Status { Loaded = 0, BadMagic = 1, BadVersion = 2, Broken = 3 };
    // Embedded meshes nested deeper than this make the file broken.
    enum : unsigned { MaxNesting = 16 };

    RenderEngine* engine = nullptr;
    std::vector<MeshLevel*> levels;           // owned, file order
    std::vector<SubMesh*> subMeshes;          // owned, file order
    std::vector<MeshMovingPart*> movingParts; // lamp parts; owned, file order
    std::vector<MeshTriangle> collisionTriangles;
    std::vector<MeshTriangle> pickTriangles;
    std::vector<MeshSound> sounds;
    String text1;
    FileKey key = 0;
    FileKey animationKey = 0;
    String text2, text3, text4;
    float length = 0.0f;
    Vector3D centre;
    float radius = 0.0f;
    uint8_t reserved8 = 0;
    uint8_t palette[4] = {0, 0, 0, 0};
    float normalMapDistance = 0.0f;
    const char* failure = nullptr;  // after a failed load: what was wrong, for the message

    Mesh() = default;
    virtual ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    virtual MeshLevel* createLevel();

    // Reads a whole file: 0 loaded, 1 bad magic, 2 unsupported version,
    // 3 no stream or a broken file (truncated, or counts, offsets and ranges
    // that do not fit the file or each other). The stream is closed on 0.
    int load(RenderEngine* engine, Stream* stream, FileKey key);
    // Reads a mesh body at the stream's position (also embedded bodies).
    void readBody(RenderEngine* engine, Stream& stream, uint32_t version, unsigned depth = 0);

    // Drops the levels' stream pointers, also those of embedded meshes.
    void forgetStreams();

    // Selections of every sub-mesh from its defaults (extra = -1).
    void initSubMeshSelection(MeshState& state) const;
    // Adds a state for every lamp part missing from parts, also for the parts
    // of single-variant sub-meshes; existing entries are kept.
    void initPartStates(std::map<uint8_t, MovingPartState>& parts) const;

    // ===== Draw queueing (render/MeshQueue.cpp) =====
    // Culls against the camera, picks a level, queues an instance of it in
    // the engine's first batch, then the lamp parts and the selected sub-mesh
    // parts. matrices: matrixCount row-vector matrices of 16 floats. With
    // ownsMatrices they were allocated with new float[] for this call and
    // end up owned by one instance or are freed before it returns; without,
    // the caller keeps them alive until the frame has been drawn.
    void queueDraw(const MeshState& state, uint32_t seed, const Vector3D& position, uint8_t matrixCount,
                   float* matrices, bool ownsMatrices, Scene::BaseObject* object);
    void queueDrawOwned(const MeshState& state, uint32_t seed, const Vector3D& position, uint8_t matrixCount,
                        float* matrices, Scene::BaseObject* object) {
        queueDraw(state, seed, position, matrixCount, matrices, true, object);
    }
    void queueDrawShared(const MeshState& state, uint32_t seed, const Vector3D& position, uint8_t matrixCount,
                         float* matrices, Scene::BaseObject* object) {
        queueDraw(state, seed, position, matrixCount, matrices, false, object);
    }
    // ===== end draw queueing =====

    // ===== Intersection (render/MeshIntersect.cpp) =====
    // ray: origin then a second point, mesh space; the nearest pick-triangle
    // hit in mesh space.
    bool intersectRay(const float ray[6], Vector3D* hit) const;
    // ray: origin then a second point, world space; the nearest hit of the
    // pick triangles with each vertex blended between world0 and world1 by
    // its weight, as a bent or stretched copy is drawn; hit in world space.
    bool intersectRayBlended(const float ray[6], const Matrix4x4& world0, const Matrix4x4& world1,
                             Vector3D* hit) const;
    // The nearest hit of the segment from..to (world space) with the
    // collision triangles placed by world, and those of the selected
    // sub-mesh parts. hit is written only on true.
    bool intersectSegment(const MeshState& state, uint32_t seed, const Vector3D& from, const Vector3D& to,
                          const Matrix4x4& world, Vector3D* hit) const;
    // The same with each vertex blended between world0 and world1 by its weight.
    bool intersectSegmentBlended(const MeshState& state, uint32_t seed, const Vector3D& from, const Vector3D& to,
                                 const Matrix4x4& world0, const Matrix4x4& world1, Vector3D* hit) const;
    // ===== end intersection =====
};

} // namespace Render
