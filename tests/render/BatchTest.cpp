// Instanced batches and sorted draws on the recording device: group pieces,
// single and wireframe draws, the instance records and the sorted heap.
#include "Scene3DHelpers.h"

#include "render/MeshBatch.h"
#include "render/MeshInstance.h"
#include "render/MeshMaterial.h"

using namespace scene3d;

namespace {

// Drives the instanced batches and the sorted draw list through a recording device and checks the
// calls that come out. Tests load a mesh, queue draws with known positions and colours, then flush
// batch 0 or run a render pass. Queueing fills the groups, the singles or the sorted list, and the
// flush turns them into device calls. The helpers tie both ends together: queue() encodes the
// instance number in matrix and colour, and pieces() recovers the instance counts.
struct BatchTest : RecordingScene {
    // Queues n instances of the mesh's first level at y = 0..n-1, z = 10 + y.
    void queue(Render::Mesh* mesh, int n, uint32_t drawMode = 0, uint32_t stateFlags = 0) {
        MeshState state;
        state.drawMode = drawMode;
        state.flags = stateFlags;
        // The low two bits of drawMode set how many matrices an instance carries: 3 means four, 2
        // means two, and 0 or 1 means one.
        int count = (drawMode & 3) == 3 ? 4 : (drawMode & 3) == 2 ? 2 : 1;
        for (int i = 0; i < n; ++i) {
            std::vector<Matrix4x4> list(size_t(count), at(0, float(i), 10.0f + float(i)));
            // The array goes over to queueDrawOwned and is not freed here, so each instance needs
            // an allocation of its own.
            float* m = new float[16 * size_t(count)];
            for (int k = 0; k < count; ++k) std::memcpy(m + 16 * k, list[size_t(k)].m, 64);
            // The instance number sits in the low bits of the colour, which lets a record in the
            // buffer be matched to its matrix: instance 2 has colour 0xFF000002, y 2 and z 12.
            state.colour = 0xFF000000u | uint32_t(i);
            mesh->queueDrawOwned(state, 0, Vector3D(0, float(i), 10.0f + float(i)), uint8_t(count), m, nullptr);
        }
    }
    // Instance counts of the draws (stream 0 frequencies of indexed data).
    std::vector<int64_t> pieces() const {
        std::vector<int64_t> out;
        // The frequency value holds a flag in its high bits and the instance count in the low 16,
        // so the mask leaves just the count. Settings of other streams or without IndexedData are
        // passed over.
        for (const RecordedCall* c : device->all("setStreamSourceFreq"))
            if (c->ints[0] == 0 && (c->ints[1] & gpu::IndexedData)) out.push_back(c->ints[1] & 0xFFFF);
        return out;
    }
};

TEST_F(BatchTest, OneMatrixGroupsDrawInPiecesOf150) {
    const struct {
        int instances;
        std::vector<int64_t> pieces;
    } cases[] = {{151, {150, 1}}, {150, {150}}, {301, {150, 150, 1}}, {2, {2}}};
    Render::Mesh* mesh = load(quadBody());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instances);
        device->clearCalls();
        queue(mesh, c.instances);
        int instances = 0, draws = 0;
        engine->getBatch(0)->flush(0, &instances, &draws);
        EXPECT_EQ(instances, c.instances);
        EXPECT_EQ(draws, 1);  // one group
        // An exact multiple leaves an empty last piece, which is not drawn.
        EXPECT_EQ(pieces(), c.pieces);
        EXPECT_EQ(device->count("drawIndexedPrimitive"), c.pieces.size());
        EXPECT_EQ(effect()->technique, "RenderDiffuseI_m1");
        // The level must not keep a pointer to a flushed group, because the next case queues on
        // the same level.
        EXPECT_EQ(mesh->levels[0]->groupChain, nullptr);
    }
}

TEST_F(BatchTest, InstanceRecordsHoldColourAndMatrices) {
    Render::Mesh* mesh = load(quadBody());
    queue(mesh, 3);
    engine->getBatch(0)->flush(0, nullptr, nullptr);
    auto* buffer = static_cast<gpu::RecordingVertexBuffer*>(engine->instanceBuffer68);
    // Members follow the head in reverse queue order: head 0, then 2, 1.
    const uint32_t colours[3] = {0xFF000000, 0xFF000002, 0xFF000001};
    // A record is 68 bytes: 4 of colour, then 64 of matrix. Elements 13 and 14 are the y and z
    // translation, so record 1, holding instance 2, reads y 2 and z 12.
    for (int i = 0; i < 3; ++i) {
        uint32_t colour;
        float m[16];
        std::memcpy(&colour, buffer->data.data() + 68 * i, 4);
        std::memcpy(m, buffer->data.data() + 68 * i + 4, 64);
        EXPECT_EQ(colour, colours[i]);
        EXPECT_FLOAT_EQ(m[13], float(colours[i] & 0xFF));
        EXPECT_FLOAT_EQ(m[14], 10.0f + m[13]);
    }
    EXPECT_EQ(buffer->lastLockFlags, uint32_t(gpu::LockDiscard));
}

TEST_F(BatchTest, FourMatrixGroupsDrawInPiecesOfTen) {
    Render::Mesh* mesh = load(quadBody(72));
    queue(mesh, 25, 3);
    engine->getBatch(0)->flush(0, nullptr, nullptr);
    EXPECT_EQ(pieces(), (std::vector<int64_t>{10, 10, 5}));
    EXPECT_EQ(effect()->technique, "RenderDiffuseI_m4");
    // Each piece sends the four matrix arrays with its instance count.
    std::vector<size_t> sizes;
    for (const RecordedCall* c : device->all("effect.setMatrixArray"))
        if (c->text == "matWorld0") sizes.push_back(c->floats.size() / 16);
    EXPECT_EQ(sizes, (std::vector<size_t>{10, 10, 5}));
    auto* decl = device->last("setVertexDeclaration");
    ASSERT_NE(decl, nullptr);
}

TEST_F(BatchTest, TwoMatrixInstancesUseTheWideRecords) {
    Render::Mesh* mesh = load(quadBody(72));
    queue(mesh, 2, 2);
    engine->getBatch(0)->flush(0, nullptr, nullptr);
    EXPECT_EQ(effect()->technique, "RenderDiffuseI_w3_m2");
    const RecordedCall* stream = nullptr;
    // Only a non-null buffer on stream 1 counts, as a later unbinding of the stream would
    // otherwise hide the instance buffer.
    for (const RecordedCall* c : device->all("setStreamSource"))
        if (c->ints[0] == 1 && c->object) stream = c;
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->object, engine->instanceBuffer132);
    // One colour and two matrices: 4 + 2 * 64 = 132 bytes.
    EXPECT_EQ(stream->ints[2], 132);
}

TEST_F(BatchTest, UnbatchedLevelsAndSelectedObjectsDrawSingly) {
    MeshWriter::Body unbatched = quadBody();
    unbatched.levels[0].unbatched = 1;
    Render::Mesh* single = load(unbatched);
    Render::Mesh* plain = load(quadBody());
    queue(single, 2);
    queue(plain, 1, 0, MeshState::FlagUnbatched);
    Render::MeshBatch* batch = engine->getBatch(0);
    EXPECT_EQ(batch->groupHead, nullptr);
    ASSERT_EQ(batch->singles.size(), 3u);
    // 0x1 is the one-matrix bit and 0x100 comes from FlagUnbatched.
    EXPECT_EQ(batch->singles[2]->flags, 0x101u);

    int instances = 0, draws = 0;
    batch->flush(0, &instances, &draws);
    // Single draws do not add to the counters, though each still sets stream 0 to an instance
    // count of 1, which is what pieces() finds below.
    EXPECT_EQ(instances, 0);
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(pieces(), (std::vector<int64_t>{1, 1, 1}));
    EXPECT_EQ(device->count("drawIndexedPrimitive"), 3u);
    EXPECT_EQ(effect()->technique, "RenderDiffuse_m1");
    // Only the selected one is drawn as wireframe, and solid fill comes back.
    std::vector<int64_t> fills;
    for (const RecordedCall* c : device->all("setRenderState"))
        if (c->ints[0] == int64_t(gpu::RenderState::FillMode)) fills.push_back(c->ints[1]);
    EXPECT_EQ(fills, (std::vector<int64_t>{gpu::FillWireframe, gpu::FillSolid}));
    // Single draws carry their matrix and colour to the effect.
    EXPECT_FLOAT_EQ(effect()->values["matWorld[0]"][14], 10.0f);
    // The effect keeps the values set last, and these belong to the selected object, queued last
    // at z 10 with blue 0. The second unbatched instance would have left z 11 and blue 1/255.
    EXPECT_FLOAT_EQ(effect()->values["objColor"][2], 0.0f);
}

TEST_F(BatchTest, EmptyFlushMakesNoDeviceCalls) {
    // Odd starting values show that an empty flush leaves the counters alone instead of zeroing
    // them.
    int instances = 7, draws = 9;
    engine->getBatch(0)->flush(0, &instances, &draws);
    EXPECT_TRUE(device->calls.empty());
    EXPECT_EQ(instances, 7);
    EXPECT_EQ(draws, 9);
}

TEST_F(BatchTest, GroupsAreSharedByLevelAndFlags) {
    Render::Mesh* a = load(quadBody());
    Render::Mesh* b = load(quadBody());
    queue(a, 3);
    queue(b, 2);
    queue(a, 1, 2);  // two matrices: a group of its own
    int instances = 0, draws = 0;
    engine->getBatch(0)->flush(0, &instances, &draws);
    EXPECT_EQ(instances, 6);
    EXPECT_EQ(draws, 3);
}

TEST_F(BatchTest, SortedRangesDrawFarthestFirstAfterTheBatches) {
    MeshWriter::Body body = quadBody();
    body.levels[0].materials[0].sortedRanges = {{1, 4, 0, 2, 0}, {1, 4, 0, 1, 3}, {2, 4, 0, 1, 1}};
    body.levels[0].materials[0].blendMode = 15;
    Render::Mesh* mesh = load(body);
    MeshState state;
    const float zs[3] = {20, 50, 5};
    for (float z : zs) {
        state.colour = 0xFF000000u | uint32_t(z);
        mesh->queueDrawOwned(state, 0, Vector3D(0, 0, z), 1, newMatrices({at(0, 0, z)}), nullptr);
    }
    ASSERT_EQ(engine->sortedDraws.size(), 9u);
    // The front of the heap is the farthest item, 50, although it was queued second; three draws
    // of three ranges make the nine items.
    EXPECT_FLOAT_EQ(engine->sortedDraws.front().distance, 50.0f);

    engine->renderPass(0, true);
    EXPECT_TRUE(engine->sortedDraws.empty());
    // Only the sorted draws set single matrices: farthest first.
    std::vector<float> order;
    for (const RecordedCall* c : device->all("effect.setMatrix"))
        if (c->text == "matWorld[0]") order.push_back(c->floats[14]);
    EXPECT_EQ(order, (std::vector<float>{50, 50, 50, 20, 20, 20, 5, 5, 5}));
}

TEST_F(BatchTest, SortedItemsKeepUpToFourMatricesAndZeroTheRest) {
    MeshWriter::Body body = quadBody(72);
    body.levels[0].materials[0].sortedRanges = {{1, 4, 0, 2, 0}};
    Render::Mesh* mesh = load(body);
    MeshState state;
    state.drawMode = 2;
    mesh->queueDrawOwned(state, 0, Vector3D(), 2, newMatrices({at(1, 2, 3), at(4, 5, 6)}), nullptr);
    ASSERT_EQ(engine->sortedDraws.size(), 1u);
    const Render::SortedDraw& item = engine->sortedDraws[0];
    EXPECT_EQ(item.flags, 2u);
    EXPECT_FLOAT_EQ(item.matrices[1].m[3][2], 6.0f);
    // Unused slots are zero, not identity, which would have 1 at [0][0] and [3][3].
    EXPECT_FLOAT_EQ(item.matrices[2].m[0][0], 0.0f);
    EXPECT_FLOAT_EQ(item.matrices[3].m[3][3], 0.0f);
    // The distance follows the translation of the first matrix, (1, 2, 3), and not the position
    // argument, which is the origin here: sqrt(14), about 3.74.
    EXPECT_FLOAT_EQ(item.distance, Vector3D(1, 2, 3).length());
    engine->getBatch(0)->flush(0, nullptr, nullptr);
    engine->sortedDraws.clear();
}

} // namespace
