// Queueing a mesh for the 3D pass: culling, level of detail, instance flags,
// lamp parts and sub-mesh parts; and queueing one instance of a level.
#include <cstring>

#include "foundation/Color.h"
#include "foundation/Matrix4x4.h"
#include "render/Mesh.h"
#include "render/MeshBatch.h"
#include "render/MeshInstance.h"
#include "render/MeshLevel.h"
#include "render/MeshMaterial.h"
#include "render/MeshMovingPart.h"
#include "render/RenderEngine.h"
#include "render/SubMesh.h"

namespace Render {

namespace {

Matrix4x4 matrixAt(const float* matrices, int index) {
    Matrix4x4 m;
    std::memcpy(m.m, matrices + 16 * index, 64);
    return m;
}

void store(const Matrix4x4& m, float* out) { std::memcpy(out, m.m, 64); }

// Inside the side planes of a 90 degree horizontal view, by the sphere of
// the mesh placed by the matrix (height and distance are not tested).
bool sphereInView(const Vector3D& centre, float radius, const float* matrix, const Matrix4x4& view) {
    // Vectors stand on the left of matrices here: the centre goes to world space first, then to
    // the camera's space.
    Vector3D v = (centre * matrixAt(matrix, 0)) * view;
    const float k = 0.70710677f;
    // k is 1/sqrt(2), the length correction for the diagonal plane normals, so each product is a
    // distance from a side plane. With radius 1, a centre at x 5, z 4 gives -0.71 and passes; at x
    // 6 it gives -1.41 and fails.
    return k * (v.x + v.z) >= -radius && k * (v.z - v.x) >= -radius;
}

} // namespace

// Queues this mesh's level, then its lamp parts, then its sub-mesh parts, which recurse with their
// own matrices. With ownsMatrices set the array must be released exactly once, on each path: by
// the early return, by the instance that takes it over, or by the last line.
void Mesh::queueDraw(const MeshState& state, uint32_t seed, const Vector3D& position, uint8_t matrixCount,
                     float* matrices, bool ownsMatrices, Scene::BaseObject* object) {
    RenderEngine* e = engine;
    if (!e || !matrices || matrixCount == 0) {
        if (ownsMatrices) delete[] matrices;
        return;
    }
    const RenderSettings& s = e->settings;
    uint32_t mode = state.drawMode & 3;
    // The mode is not the count: mode 3 asks for four matrices, and palette mode counts as one
    // here.
    int m = mode == MeshState::DrawTwoMatrices ? 2 : mode == MeshState::DrawFourMatrices ? 4 : 1;
    // Never read matrices the caller did not pass.
    if (m > matrixCount) m = matrixCount >= 2 ? 2 : 1;

    bool levelDrawn = false;
    bool paletteUsed = false;
    const float* paletteMatrices = nullptr;

    // The view test decides only about this mesh's own level; lamp parts and sub-meshes are queued
    // below whatever its result.
    bool inView = sphereInView(centre, radius, matrices, e->view);
    // A mesh spread over several matrices may have its first one out of view, so the second gets a
    // chance too. Later matrices are not tested.
    if (!inView && matrixCount > 1) inView = sphereInView(centre, radius, matrices + 16, e->view);
    MeshBatch* batch = e->getBatch(0);
    if (inView && batch) {
        float d = (e->cameraPosition - position).length();
        MeshLevel* level = nullptr;
        // The first level in list order that accepts the detail and distance wins, so the order of
        // the list matters where limits overlap.
        for (MeshLevel* candidate : levels) {
            if (candidate->isVisibleAt(s.objects, d)) {
                level = candidate;
                break;
            }
        }
        if (level) {
            // 64-byte vertices carry one blend weight, enough to mix two matrices. The lowered m
            // also keeps sub-mesh parts out of the four-matrix branch below.
            if (m == 4 && level->vertexFormat() == 1) m = 2;
            // The low bits hold the matrix count itself: 1, 2 or 4. Instances share a group only
            // when all their flags are equal.
            uint32_t flags = uint32_t(m);
            if (d < normalMapDistance && s.normal != 0) flags |= MeshInstance::NormalMapped;
            if (s.shadow != 0) flags |= MeshInstance::Shadowed;
            if (state.flags & MeshState::FlagUnbatched) flags |= MeshInstance::Selected;
            if (mode == MeshState::DrawPalette) {
                // Gathers the four matrices the palette names; an index past the caller's array
                // becomes identity. With three matrices, a palette of 0, 2, 5, 1 gives matrices 0
                // and 2, identity, then matrix 1.
                float* four = new float[64];
                for (int i = 0; i < 4; ++i) {
                    if (palette[i] < matrixCount) std::memcpy(four + 16 * i, matrices + 16 * palette[i], 64);
                    else store(Matrix4x4::identity(), four + 16 * i);
                }
                level->addInstance(e, batch, 0, flags, state.colour, 4, four, true, object);
                paletteMatrices = four;
                paletteUsed = true;
            } else {
                level->addInstance(e, batch, 0, flags, state.colour, matrixCount, matrices, ownsMatrices, object);
            }
            levelDrawn = true;
        }
    }

    // Lamp parts, each scaled in colour by its value and hidden at 0.
    if (!state.parts.empty()) {
        for (const MeshMovingPart* part : movingParts) {
            if (!part->mesh) continue;
            auto it = state.parts.find(part->key);
            if (it == state.parts.end() || it->second.value == 0.0f) continue;
            float value = it->second.value;
            Matrix4x4 base = matrixAt(paletteUsed ? paletteMatrices : matrices, 0);
            // The leftmost factor applies first: the lamp is rotated, scaled, moved to its place
            // in the mesh, and then carried along by the mesh's matrix.
            Matrix4x4 placed = Matrix4x4::rotation(part->angles) * Matrix4x4::scaling(part->scale) *
                               Matrix4x4::translation(part->position) * base;
            float* matrix = new float[16];
            store(placed, matrix);
            // The fresh state has no parts, so lamps inside the lamp's mesh are not drawn, and its
            // sub-meshes use their default variants.
            MeshState lamp;
            Color c(part->colour);
            // Alpha is left unscaled: the value dims the colour toward black.
            c.r *= value;
            c.g *= value;
            c.b *= value;
            lamp.colour = c.toARGB();
            part->mesh->queueDrawOwned(lamp, 0, part->position * matrixAt(matrices, 0), 1, matrix, nullptr);
        }
    }

    // The selected part of every sub-mesh.
    for (const SubMesh* subMesh : subMeshes) {
        auto sel = state.selections.find(subMesh->key());
        uint8_t variant = sel != state.selections.end() ? sel->second.variant : subMesh->defaultVariant();
        if (variant == 255) continue;
        const SubMeshPart& part = subMesh->selectPart(variant, seed);
        if (!part.mesh) continue;
        Matrix4x4 offset = Matrix4x4::translation(part.offset);
        if (part.flag == 0 && matrixCount == 4 && m == 4) {
            // Drawn with the third and fourth matrices, blended as two.
            float* two = new float[32];
            for (int i = 0; i < 2; ++i) {
                Matrix4x4 mi = matrixAt(matrices, 2 + i);
                store(part.hasOffset ? offset * mi : mi, two + 16 * i);
            }
            MeshState copy = state;
            // Only the low two bits change, from 3 to 2, to match the two matrices passed on.
            copy.drawMode = (copy.drawMode & ~3u) | MeshState::DrawTwoMatrices;
            part.mesh->queueDrawOwned(copy, seed, position, 2, two, object);
        } else if (!part.hasOffset) {
            // An owned array is released by this mesh's instance or by the last line below, so the
            // part gets a copy of its own.
            if (ownsMatrices) {
                float* copy = new float[16 * size_t(matrixCount)];
                std::memcpy(copy, matrices, 64 * size_t(matrixCount));
                part.mesh->queueDrawOwned(state, seed, position, matrixCount, copy, object);
            } else {
                part.mesh->queueDrawShared(state, seed, position, matrixCount, matrices, object);
            }
        } else {
            float* moved = new float[16 * size_t(matrixCount)];
            for (int i = 0; i < matrixCount; ++i) store(offset * matrixAt(matrices, i), moved + 16 * i);
            part.mesh->queueDrawOwned(state, seed, position, matrixCount, moved, object);
        }
    }

    // Reached with ownership still here when no level was queued or the palette's copy went in
    // place of the array. It must stay last, since the loops above read the matrices.
    if (ownsMatrices && (!levelDrawn || paletteUsed)) delete[] matrices;
}

// Groups form two-way links: groupChain runs through one head per pair of flags and batch by
// nextLevelGroup, and each head runs through its members by nextInGroup. The batch is told only of
// the heads.
void MeshLevel::addInstance(RenderEngine* engine, MeshBatch* batch, int pass, uint32_t flags, uint32_t colour,
                            uint8_t matrixCount, float* matrices, bool ownsMatrices, Scene::BaseObject* object) {
    for (MeshMaterial* material : materials)
        material->queueSorted(engine, this, pass, flags, colour, matrixCount, matrices);
    MeshInstance* instance =
        new MeshInstance(batch, this, flags, colour, matrixCount, matrices, ownsMatrices, object);
    if (unbatched != 0 || (flags & MeshInstance::Selected)) {
        batch->addSingle(pass, instance);
        return;
    }
    if (!groupChain) {
        groupChain = instance;
        batch->addGroup(pass, instance);
        return;
    }
    for (MeshInstance* head = groupChain; head; head = head->nextLevelGroup) {
        if (head->flags == flags && head->batch == batch) {
            // Inserted right behind the head, which stays the entry the batch knows: adding A, B,
            // C gives A, C, B.
            instance->nextInGroup = head->nextInGroup;
            head->nextInGroup = instance;
            return;
        }
    }
    // A new head goes second in the chain, so groupChain keeps pointing at the first head.
    instance->nextLevelGroup = groupChain->nextLevelGroup;
    groupChain->nextLevelGroup = instance;
    batch->addGroup(pass, instance);
}

} // namespace Render
