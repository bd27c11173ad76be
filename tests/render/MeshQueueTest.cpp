// Queueing meshes: culling, level choice, flags, palettes, lamp parts,
// sub-mesh parts and who frees the matrices.
#include "Scene3DHelpers.h"

#include "render/MeshBatch.h"
#include "render/MeshInstance.h"
#include "render/MeshMovingPart.h"
#include "render/SubMesh.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Turns on the checks that ask whether a matrix array has been freed. They need the
// AddressSanitizer runtime, so other builds compile them out.
#define HAVE_ASAN 1
#endif

using namespace scene3d;

namespace {

// Fixture for queueing into the engine's batch 0 and inspecting what arrived before it is flushed.
// It owns the test meshes, because queued instances refer to their levels by pointer.
struct MeshQueueTest : RecordingScene {
    std::vector<std::unique_ptr<Render::Mesh>> plain;

    // A mesh without device data: levels of the given minimum details and
    // vertex size, sphere of radius 1 at the origin.
    Render::Mesh* mesh(std::vector<uint8_t> minDetails = {0}, uint32_t vertexSize = 72) {
        auto* m = new Render::Mesh;
        m->engine = engine.get();
        m->radius = 1.0f;
        // Levels keep the order given here and the first visible one is drawn, so tests list the
        // most demanding level first.
        for (uint8_t d : minDetails) {
            auto* level = new Render::MeshLevel;
            level->minDetail = d;
            level->maxDistance = 500.0f;
            // The size decides how many matrices a vertex can blend: 72 bytes carry three weights,
            // enough for four matrices, while 64 bytes carry one weight, enough for two.
            level->vertexSize = vertexSize;
            m->levels.push_back(level);
        }
        plain.emplace_back(m);
        return m;
    }
    // Collects instances from both places the batch keeps them: the groups, which are linked lists
    // of linked lists, and the singles. The pointers are borrowed from the batch, so use them
    // before the next flush.
    std::vector<Render::MeshInstance*> queued() const {
        std::vector<Render::MeshInstance*> out;
        Render::MeshBatch* batch = engine->getBatch(0);
        for (Render::MeshInstance* head = batch->groupHead; head; head = head->nextBatchGroup)
            for (Render::MeshInstance* i = head; i; i = i->nextInGroup) out.push_back(i);
        out.insert(out.end(), batch->singles.begin(), batch->singles.end());
        return out;
    }
    // An instance is matched to its mesh through the level it points to. The result is the first
    // match, or null if the mesh queued nothing.
    Render::MeshInstance* queuedOf(const Render::Mesh* m) const {
        for (Render::MeshInstance* i : queued())
            for (Render::MeshLevel* level : m->levels)
                if (i->level == level) return i;
        return nullptr;
    }
    // The order matters: the flush comes first because queued instances still point at levels of
    // the meshes in plain. The meshes go next, while the base scene, whose engine they point to,
    // is still up.
    void TearDown() override {
        engine->getBatch(0)->flush(0, nullptr, nullptr);
        plain.clear();
        RecordingScene::TearDown();
    }
};

TEST_F(MeshQueueTest, CullsBySidePlanesOfTheFirstOrSecondMatrix) {
    const struct {
        const char* name;
        std::vector<Matrix4x4> matrices;
        // The cases at x -10.5 and -12 share one depth and lie on either side of the limit for a
        // sphere of radius 1. A second matrix in view is enough to keep the mesh.
        bool queued;
    } cases[] = {
        {"ahead", {at(0, 0, 10)}, true},
        {"behind", {at(0, 0, -10)}, false},
        {"far up is not tested", {at(0, 500, 1)}, true},
        {"just inside the left plane", {at(-10.5f, 0, 10)}, true},
        {"outside the left plane", {at(-12, 0, 10)}, false},
        {"only the second matrix in view", {at(0, 0, -10), at(0, 0, 10)}, true},
        {"neither in view", {at(0, 0, -10), at(30, 0, 1)}, false},
    };
    Render::Mesh* m = mesh();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeshState state;
        // Draw mode 2 blends two matrices, which brings the second one into the culling test.
        state.drawMode = c.matrices.size() == 2 ? 2 : 0;
        // Allocated with new[] because queueDrawOwned takes the array over and frees it, even when
        // the mesh is culled. The test must not delete it.
        float* matrices = new float[16 * c.matrices.size()];
        for (size_t i = 0; i < c.matrices.size(); ++i) std::memcpy(matrices + 16 * i, c.matrices[i].m, 64);
        // The position stays at distance 10 in each case, well within the level's maximum of 500,
        // so the side planes alone decide the result.
        m->queueDrawOwned(state, 0, Vector3D(0, 0, 10), uint8_t(c.matrices.size()), matrices, nullptr);
        EXPECT_EQ(queued().size(), c.queued ? 1u : 0u);
        // Empties the batch, so the count in the next case starts from zero.
        engine->getBatch(0)->flush(0, nullptr, nullptr);
    }
}

TEST_F(MeshQueueTest, FirstVisibleLevelAndFlags) {
    const struct {
        const char* name;
        uint8_t objects, normal, shadow;
        uint32_t drawMode, stateFlags;
        float distance;
        int level;  // -1: none
        // The low bits tell how many matrices are blended: 1, 2 or 4. Normal map (0x10), shadow
        // (0x20) and selection (0x100) are added on top, so a selected mesh with one matrix gives
        // 0x101.
        uint32_t flags;
    } cases[] = {
        {"detail 1 takes the second level", 1, 0, 0, 0, 0, 10, 1, 1},
        {"detail 0 draws nothing", 0, 0, 0, 0, 0, 10, -1, 0},
        {"detail 2 takes the first", 2, 0, 0, 0, 0, 10, 0, 1},
        {"beyond every maximum distance", 4, 0, 0, 0, 0, 600, -1, 0},
        {"normal map near", 4, 1, 0, 0, 0, 10, 0, 0x11},
        {"normal map far", 4, 1, 0, 0, 0, 30, 0, 1},
        {"shadow", 4, 0, 1, 0, 0, 10, 0, 0x21},
        {"selected", 4, 0, 0, 0, 1, 10, 0, 0x101},
        {"two matrices", 4, 0, 0, 2, 0, 10, 0, 2},
        {"four matrices", 4, 0, 0, 3, 0, 10, 0, 4},
    };
    // The first level needs detail 2 and the second needs 1. Detail 1 therefore passes over index
    // 0 and takes index 1, and detail 0 reaches neither.
    Render::Mesh* m = mesh({2, 1});
    m->normalMapDistance = 20.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine->settings.objects = c.objects;
        engine->settings.normal = c.normal;
        engine->settings.shadow = c.shadow;
        MeshState state;
        state.drawMode = c.drawMode;
        state.flags = c.stateFlags;
        Matrix4x4 w = at(0, 0, 5);
        // Four matrices are passed in each case, so the draw mode and not the count decides how
        // many are used.
        float* matrices = newMatrices({w, w, w, w});
        // The level and the normal map go by this position, not by the matrices, which stay at z
        // 5. At 10 the normal map is within its limit of 20, at 30 it is not.
        m->queueDrawOwned(state, 0, Vector3D(0, 0, c.distance), 4, matrices, nullptr);
        Render::MeshInstance* i = queuedOf(m);
        if (c.level < 0) {
            EXPECT_EQ(i, nullptr);
        } else {
            ASSERT_NE(i, nullptr);
            EXPECT_EQ(i->level, m->levels[size_t(c.level)]);
            EXPECT_EQ(i->flags, c.flags);
        }
        engine->getBatch(0)->flush(0, nullptr, nullptr);
    }
}

TEST_F(MeshQueueTest, PaletteChoosesFourMatricesOrTheIdentity) {
    Render::Mesh* m = mesh();
    // Each slot names the matrix to use. Only indices 0 to 2 exist below, so the 5 in slot 1 falls
    // outside and gives the identity.
    const uint8_t palette[4] = {0, 5, 1, 2};
    std::memcpy(m->palette, palette, 4);
    MeshState state;
    state.drawMode = 1;
    float* matrices = newMatrices({at(0, 0, 5), at(1, 0, 5), at(2, 0, 5)});
#ifdef HAVE_ASAN
    float* callers = matrices;
#endif
    m->queueDrawOwned(state, 0, Vector3D(), 3, matrices, nullptr);
    Render::MeshInstance* i = queuedOf(m);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->flags, 1u);
    // The four chosen matrices are gathered in a new array that the instance owns, which is why
    // the caller's array need not live on.
    EXPECT_TRUE(i->ownsMatrices);
    // Element 12 is the x translation, and each input matrix has its own x, so it shows which one
    // landed in the slot.
    EXPECT_FLOAT_EQ(i->matrix(0)[12], 0.0f);
    EXPECT_EQ(std::memcmp(i->matrix(1), Matrix4x4().m, 64), 0);
    EXPECT_FLOAT_EQ(i->matrix(2)[12], 1.0f);
    EXPECT_FLOAT_EQ(i->matrix(3)[12], 2.0f);
#ifdef HAVE_ASAN
    EXPECT_TRUE(__asan_address_is_poisoned(callers));  // the caller's matrices were freed at once
#endif
}

TEST_F(MeshQueueTest, FourMatricesOnNarrowVerticesBlendTwoAndPartsGetAllMatrices) {
    // At 64 bytes a vertex has a single blend weight, so draw mode 3 falls back to two matrices
    // for this mesh. The part below has 72-byte vertices and keeps four.
    Render::Mesh* m = mesh({0}, 64);
    Render::Mesh* part = mesh();
    auto* sub = new Render::SubMesh;
    sub->setKey(1);
    sub->setDefaultVariant(0);
    Render::SubMeshVariant v;
    Render::SubMeshPart p;
    p.mesh = part;
    p.flag = 0;  // would take the third and fourth matrices of a four-matrix parent
    v.parts = {p};
    sub->variants = {v};
    m->subMeshes.push_back(sub);

    MeshState state;
    state.drawMode = 3;
    float* matrices = newMatrices({at(0, 0, 5), at(1, 0, 5), at(2, 0, 5), at(3, 0, 5)});
    m->queueDrawShared(state, 0, Vector3D(), 4, matrices, nullptr);
    Render::MeshInstance* own = queuedOf(m);
    Render::MeshInstance* sub0 = queuedOf(part);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(sub0, nullptr);
    EXPECT_EQ(own->flags, 2u);
    EXPECT_EQ(sub0->flags, 4u);             // the part itself has wide vertices
    EXPECT_EQ(sub0->matrices, matrices);  // borrowed, all four
    // The part's instance still points at the shared array, so the batch must be flushed before
    // the array is deleted.
    engine->getBatch(0)->flush(0, nullptr, nullptr);
    delete[] matrices;
}

TEST_F(MeshQueueTest, FourMatrixPartsTakeTheThirdAndFourthMatrices) {
    Render::Mesh* m = mesh();
    Render::Mesh* part = mesh();
    auto* sub = new Render::SubMesh;
    sub->setKey(1);
    sub->setDefaultVariant(0);
    Render::SubMeshVariant v;
    Render::SubMeshPart p;
    p.mesh = part;
    // With a parent that really blends four matrices, flag 0 gives the part the third and fourth,
    // here x 2 and 3. The part is then drawn as a two-matrix mesh.
    p.flag = 0;
    p.hasOffset = 1;
    p.offset = Vector3D(0, 1, 0);
    v.parts = {p};
    sub->variants = {v};
    m->subMeshes.push_back(sub);

    MeshState state;
    state.drawMode = 3;
    m->queueDrawOwned(state, 0, Vector3D(), 4, newMatrices({at(0, 0, 5), at(1, 0, 5), at(2, 0, 5), at(3, 0, 5)}),
                      nullptr);
    Render::MeshInstance* i = queuedOf(part);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->flags, 2u);
    EXPECT_TRUE(i->ownsMatrices);
    EXPECT_FLOAT_EQ(i->matrix(0)[12], 2.0f);
    EXPECT_FLOAT_EQ(i->matrix(0)[13], 1.0f);  // moved by the part's offset
    EXPECT_FLOAT_EQ(i->matrix(1)[12], 3.0f);

    // Variant 255 queues nothing of the part.
    engine->getBatch(0)->flush(0, nullptr, nullptr);
    // The entry overrides the default variant 0 that the first draw used.
    state.selections[1].variant = 255;
    m->queueDrawOwned(state, 0, Vector3D(), 4, newMatrices({at(0, 0, 5), at(1, 0, 5), at(2, 0, 5), at(3, 0, 5)}),
                      nullptr);
    EXPECT_EQ(queuedOf(part), nullptr);
}

TEST_F(MeshQueueTest, LampPartsScaleTheirColourByTheValue) {
    Render::Mesh* m = mesh();
    Render::Mesh* lampMesh = mesh();
    auto* lamp = new MeshMovingPart;
    lamp->key = 7;
    lamp->mesh = lampMesh;
    lamp->colour = 0xFF806040;
    lamp->position = Vector3D(1, 2, 0);
    lamp->scale = Vector3D(1, 1, 1);
    m->movingParts.push_back(lamp);
    const struct {
        float value;
        bool drawn;
        // The value scales red, green and blue and leaves alpha alone: 0.5 turns 80, 60, 40 (hex)
        // into 40, 30, 20. Exactly 0 queues nothing, while a negative value is still drawn, as
        // black.
        uint32_t colour;
    } cases[] = {{1.0f, true, 0xFF806040}, {0.5f, true, 0xFF403020}, {0.0f, false, 0}, {-0.5f, true, 0xFF000000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        MeshState state;
        // Lamp values are found by the part's key, so this index must equal lamp->key.
        state.parts[7].value = c.value;
        m->queueDrawOwned(state, 0, Vector3D(), 1, newMatrices({at(0, 0, 5)}), nullptr);
        Render::MeshInstance* i = queuedOf(lampMesh);
        if (!c.drawn) {
            EXPECT_EQ(i, nullptr);
        } else {
            ASSERT_NE(i, nullptr);
            EXPECT_EQ(i->colour, c.colour);
            EXPECT_EQ(i->object, nullptr);
            EXPECT_FLOAT_EQ(i->matrix(0)[12], 1.0f);  // part position placed by the object's matrix
            EXPECT_FLOAT_EQ(i->matrix(0)[13], 2.0f);
            EXPECT_FLOAT_EQ(i->matrix(0)[14], 5.0f);
        }
        engine->getBatch(0)->flush(0, nullptr, nullptr);
    }
    // A culled mesh still offers its lamp parts.
    MeshState state;
    state.parts[7].value = 1.0f;
    // The object stands behind the camera at z -5, but the lamp ends up at -5 + 20 = 15, in view.
    // The lamp is therefore culled by its own place, not with its parent.
    lamp->position = Vector3D(0, 0, 20);
    m->queueDrawOwned(state, 0, Vector3D(), 1, newMatrices({at(0, 0, -5)}), nullptr);
    EXPECT_EQ(queuedOf(m), nullptr);
    EXPECT_NE(queuedOf(lampMesh), nullptr);
}

TEST_F(MeshQueueTest, OwnedMatricesAreFreedWhenCulledAndAfterTheFlush) {
#ifndef HAVE_ASAN
    GTEST_SKIP() << "needs AddressSanitizer to see freed memory";
#else
    Render::Mesh* m = mesh();
    float* culled = newMatrices({at(0, 0, -10)});
    m->queueDrawOwned(MeshState(), 0, Vector3D(), 1, culled, nullptr);
    EXPECT_TRUE(__asan_address_is_poisoned(culled));

    // An instance in view goes on using the caller's array, so it has to survive until the flush
    // and is freed there.
    float* kept = newMatrices({at(0, 0, 10)});
    m->queueDrawOwned(MeshState(), 0, Vector3D(), 1, kept, nullptr);
    EXPECT_FALSE(__asan_address_is_poisoned(kept));
    engine->getBatch(0)->flush(0, nullptr, nullptr);
    EXPECT_TRUE(__asan_address_is_poisoned(kept));

    // Shared matrices stay with the caller even when the mesh is culled, so the test deletes them
    // itself.
    float* shared = newMatrices({at(0, 0, -10)});
    m->queueDrawShared(MeshState(), 0, Vector3D(), 1, shared, nullptr);
    EXPECT_FALSE(__asan_address_is_poisoned(shared));
    delete[] shared;
#endif
}

} // namespace
