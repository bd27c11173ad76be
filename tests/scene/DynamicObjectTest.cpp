// Moving objects: pose update and world matrix, mesh switching, animation
// players from mesh trees, and what they queue for drawing.
#include "AnimationFixtures.h"

#include <cstring>
#include <memory>

#include "foundation/Matrix4x4.h"
#include "platform/gpu/RecordingDevice.h"
#include "render/DXRenderEngine.h"
#include "render/Mesh.h"
#include "render/MeshBatch.h"
#include "render/MeshInstance.h"
#include "render/MeshLevel.h"
#include "render/MeshMovingPart.h"
#include "render/RenderSettings.h"
#include "render/SubMesh.h"
#include "scene/Animation.h"
#include "scene/AnimationPlayer.h"
#include "scene/DynamicObject.h"

using namespace animfix;
using Scene::DynamicObject;

namespace {

bool allZero(const Matrix4x4& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m.m[r][c] != 0.0f) return false;
    return true;
}

void expectNear(const Matrix4x4& actual, const Matrix4x4& expected) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual.m[r][c], expected.m[r][c], 1e-5f) << r << "," << c;
}

// A mesh with one switchable sub-mesh and one lamp part.
std::unique_ptr<Render::Mesh> meshWith(uint8_t subMeshKey, uint8_t defaultVariant, uint8_t partKey) {
    std::unique_ptr<Render::Mesh> mesh(new Render::Mesh);
    auto* subMesh = new Render::SubMesh;
    subMesh->setKey(subMeshKey);
    subMesh->setDefaultVariant(defaultVariant);
    // Two variants make both 0 and 1 valid choices, so a selection can differ from the default.
    subMesh->variants.resize(2);
    mesh->subMeshes.push_back(subMesh);
    auto* part = new MeshMovingPart;
    part->key = partKey;
    part->initialValue = 0.5f;
    mesh->movingParts.push_back(part);
    return mesh;
}

TEST(DynamicObjectTest, StartsStillAndUnplaced) {
    // Made with new because destroy() below ends the object's life; a local variable would be
    // destroyed a second time at the end of the scope.
    auto* object = new DynamicObject(0, nullptr, nullptr);
    EXPECT_EQ(object->position, Vector3D());
    EXPECT_EQ(object->angles, Vector3D());
    EXPECT_EQ(object->velocity, Vector3D());
    EXPECT_EQ(object->scale, Vector3D(1, 1, 1));
    // The matrix is built by update() and not by the constructor, so until the first update it
    // holds no usable transform, not even an identity.
    EXPECT_TRUE(allZero(object->worldMatrix));
    EXPECT_EQ(object->animationPlayer, nullptr);
    EXPECT_EQ(object->meshState.drawMode, 0u);
    object->render();  // nothing to draw without a mesh
    // The handle is taken before destroy() and outlives the object. It is the way to find out
    // afterwards that the object is gone, since the raw pointer can no longer be used.
    Scene::ObjectHandle handle = object->handle();
    object->destroy();
    EXPECT_FALSE(handle.isAlive());
}

TEST(DynamicObjectTest, UpdateMovesByVelocityAndBuildsTheWorldMatrix) {
    DynamicObject object(0, nullptr, nullptr);
    object.position = Vector3D(1.5f, -2, 3);
    object.velocity = Vector3D(0.1f, 0.2f, 0.3f);
    // Half a second at the given velocity: x goes from 1.5 to 1.5 + 0.1 * 0.5 = 1.55, y from -2 to
    // -1.9 and z from 3 to 3.15.
    object.update(0.5f);
    EXPECT_NEAR(object.position.x, 1.55f, 1e-6f);
    EXPECT_NEAR(object.position.y, -1.9f, 1e-6f);
    EXPECT_NEAR(object.position.z, 3.15f, 1e-6f);
    // Row 3 holds the translation. Exact equality shows that the object is moved first and the
    // matrix built afterwards; the other order would leave the matrix one step behind.
    EXPECT_EQ(object.worldMatrix.m[3][0], object.position.x);
    EXPECT_EQ(object.worldMatrix.m[3][1], object.position.y);
    EXPECT_EQ(object.worldMatrix.m[3][2], object.position.z);
    // The update also publishes its time step as a variable of the object.
    EXPECT_EQ(object.findVariable("#frametime").toFloat(), 0.5f);

    // Scale, then roll, pitch and heading, then the position.
    object.velocity = Vector3D();
    object.scale = Vector3D(2, 3, 0.5f);
    object.angles = Vector3D(0.3f, 0.7f, -0.4f);
    object.update(0.02f);
    // Vectors are rows here, so the leftmost factor acts first: scale, rotation about z, then x,
    // then y, and the translation last. The velocity is zero by now, so the position read here is
    // the one the update used.
    const Matrix4x4 S = Matrix4x4::scaling(2, 3, 0.5f), T = Matrix4x4::translation(object.position);
    const Matrix4x4 Rx = Matrix4x4::rotationX(0.3f), Ry = Matrix4x4::rotationY(0.7f), Rz = Matrix4x4::rotationZ(-0.4f);
    expectNear(object.worldMatrix, S * Rz * Rx * Ry * T);
    // These are the likely wrong orders: rotations reversed, scale after rotation, and pitch
    // before roll. Each must differ clearly from the result; with angles or scales that hide the
    // order, the check above would prove nothing.
    for (const Matrix4x4& other : {S * Ry * Rx * Rz * T, Rz * Rx * Ry * S * T, S * Rx * Rz * Ry * T}) {
        float difference = 0;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) difference += std::fabs(other.m[r][c] - object.worldMatrix.m[r][c]);
        EXPECT_GT(difference, 0.01f);
    }
}

TEST(DynamicObjectTest, SetMeshReplacesSelectionsAndPartsUnlessNull) {
    // The two meshes share no key: the first has sub-mesh 4 and part 7, the second sub-mesh 9 and
    // part 3. Entries left over from the old mesh therefore cannot pass for new ones.
    auto first = meshWith(4, 1, 7), second = meshWith(9, 0, 3);
    DynamicObject object(0, nullptr, first.get());
    // The constructor makes the lamp parts, not the selections.
    EXPECT_TRUE(object.meshState.selections.empty());
    ASSERT_EQ(object.meshState.parts.size(), 1u);
    EXPECT_EQ(object.meshState.parts.at(7).value, 0.5f);
    // Asking for a selection that does not exist creates it, which is how the empty map comes to
    // hold one entry below.
    object.subMeshSelection(4).variant = 1;

    // A null mesh only clears the pointer. Selections and parts stay as they were until a real
    // mesh replaces them.
    object.setMesh(nullptr);
    EXPECT_EQ(object.mesh, nullptr);
    EXPECT_EQ(object.meshState.selections.size(), 1u);
    EXPECT_EQ(object.meshState.parts.count(7), 1u);

    // Moved away from the initial 0.5, so that finding 0.5 again after switching back proves a new
    // part and not a surviving one.
    object.meshState.parts.at(7).value = 0.9f;
    object.setMesh(second.get());
    EXPECT_EQ(object.mesh, second.get());
    ASSERT_EQ(object.meshState.selections.size(), 1u);
    // Unlike the constructor, setMesh() fills in the selections, each starting at the default
    // variant of its sub-mesh.
    EXPECT_EQ(object.meshState.selections.at(9).variant, 0);
    EXPECT_EQ(object.meshState.selections.at(9).extra, -1);
    ASSERT_EQ(object.meshState.parts.size(), 1u);
    EXPECT_EQ(object.meshState.parts.count(3), 1u);

    // Switching back re-creates the part at its initial value.
    object.setMesh(first.get());
    EXPECT_EQ(object.meshState.parts.at(7).value, 0.5f);
}

TEST(DynamicObjectTest, AnimatedMeshGetsAPlayer) {
    AnimationPack pack;
    // A player needs a file that can be read, is accepted and has at least one node. A tree
    // without nodes is a valid document but gives nothing to animate, and a key of 0 means that
    // the mesh has no animation.
    const struct {
        const char* name;
        FileKey key;
        bool player;
    } cases[] = {
        {"tree", pack.add(document("<mesh/><mesh/>", "<state id='0' animation='1'/>"
                                                   "<animation id='1' framerate='5'><key/><key/><key/></animation>")),
         true},
        {"tree without nodes", pack.add(document("", "<state/><animation/>")), false},
        {"no animating root", pack.add("<tree><meshtree><mesh/></meshtree></tree>"), false},
        {"bad node", pack.add(document("<mesh pop='1'/>", "")), false},
        {"missing file", AnimationPack::missing(), false},
        {"no key", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Render::Mesh> mesh(new Render::Mesh);
        mesh->animationKey = c.key;
        // Every object of the mesh fares the same, also after a rejected file.
        for (int object = 0; object < 2; ++object) {
            // Rejected files print a line when they are read; capturing keeps it out of the test
            // output. The constructor deals with the rejection itself, so no exception reaches
            // this loop.
            testing::internal::CaptureStdout();
            DynamicObject dynamic(0, nullptr, mesh.get());
            testing::internal::GetCapturedStdout();
            ASSERT_EQ(dynamic.animationPlayer != nullptr, c.player);
            // The draw mode goes with the player: 1 draws with the node matrices, 0 with the
            // object's world matrix.
            EXPECT_EQ(dynamic.meshState.drawMode, c.player ? 1u : 0u);
            if (c.player) {
                // The player starts in state 0, and that state names animation 1.
                EXPECT_EQ(dynamic.animationPlayer->currentAnimation, 1);
                EXPECT_EQ(dynamic.animationPlayer->requestedState, 0);
                dynamic.update(0.1f);
                // Updating the object also advances its player: 5 frames per second for 0.1
                // seconds is half a frame.
                EXPECT_FLOAT_EQ(dynamic.animationPlayer->frame, 0.5f);
            }
        }
    }
}

// An engine on the recording device and meshes that draw one level.
struct DynamicDrawTest : testing::Test {
    RenderSettings settings;
    std::unique_ptr<Render::DXRenderEngine> engine;
    std::unique_ptr<AnimationPack> pack;
    std::vector<std::unique_ptr<Render::Mesh>> meshes;

    void SetUp() override {
        settings.fullscreen = 0;
        settings.width = 800;
        settings.height = 600;
        engine.reset(Render::DXRenderEngine::createHeadless(&settings, new gpu::RecordingDevice(800, 600)));
        engine->cameraPosition = Vector3D(0, 0, 0);
        engine->view = Matrix4x4::identity();
        pack.reset(new AnimationPack);
    }
    // Draws and drops what was queued (while the queued objects live).
    void drain() { engine->getBatch(0)->flush(0, nullptr, nullptr); }
    // Runs after the test's local objects are gone, so a test that queued one has to drain before
    // it returns. Here the queue is emptied first, then the meshes go, and last the engine they
    // point to.
    void TearDown() override {
        drain();
        meshes.clear();
        engine.reset();
    }
    Render::Mesh* mesh() {
        Render::Mesh* m = new Render::Mesh;
        meshes.emplace_back(m);
        m->engine = engine.get();
        m->radius = 1.0f;
        auto* level = new Render::MeshLevel;
        // The tests place their objects about 10 units from the camera, well within this distance,
        // so the level is chosen and something is queued.
        level->maxDistance = 500.0f;
        level->vertexSize = 72;
        m->levels.push_back(level);
        return m;
    }
    // A batch keeps its instances in two places: a chain of groups, each a linked list of its own,
    // and a plain list of singles. Both are walked so that a test need not know where an instance
    // went.
    std::vector<Render::MeshInstance*> queued() const {
        std::vector<Render::MeshInstance*> out;
        Render::MeshBatch* batch = engine->getBatch(0);
        for (Render::MeshInstance* head = batch->groupHead; head; head = head->nextBatchGroup)
            for (Render::MeshInstance* i = head; i; i = i->nextInGroup) out.push_back(i);
        out.insert(out.end(), batch->singles.begin(), batch->singles.end());
        return out;
    }
};

TEST_F(DynamicDrawTest, QueuesTheWorldMatrixOfTheLastUpdate) {
    Render::Mesh* m = mesh();
    DynamicObject object(0, nullptr, m);
    object.position = Vector3D(0, 0, 10);
    object.update(0.02f);
    object.position = Vector3D(0, 0, 12);  // moved after the update: not yet drawn there
    object.render();
    auto instances = queued();
    ASSERT_EQ(instances.size(), 1u);
    // The instance borrows the object's matrix and does not copy it. The object must therefore
    // stay alive until the batch is flushed, and an update in between would change what is drawn.
    EXPECT_EQ(instances[0]->matrices, &object.worldMatrix.m[0][0]);
    EXPECT_FALSE(instances[0]->ownsMatrices);
    EXPECT_EQ(instances[0]->object, &object);
    // Element 14 is row 3, column 2 (3 * 4 + 2), the z translation. It is 10 from the update, not
    // the 12 set later.
    EXPECT_EQ(instances[0]->matrix(0)[14], 10.0f);
    drain();
}

TEST_F(DynamicDrawTest, QueuesTheNodeMatricesOfAnAnimatedMesh) {
    Render::Mesh* m = mesh();
    m->animationKey = pack->add(document("<mesh px='1'/><mesh push='1' py='1'/><mesh pz='1'/>",
                                         "<state id='0' animation='3'/><animation id='3' framerate='1' nextanimation='3'>"
                                         "<key><mesh id='2'><position x='5'/></mesh></key></animation>"));
    // Entry i names the node whose matrix goes into slot i of the instance: slot 0 takes node 2,
    // slot 1 node 0, and slots 2 and 3 both take node 1. The order is mixed and one node repeated
    // so that a straight copy would fail.
    const uint8_t palette[4] = {2, 0, 1, 1};
    std::memcpy(m->palette, palette, 4);
    DynamicObject object(0, nullptr, m);
    ASSERT_NE(object.animationPlayer, nullptr);
    object.position = Vector3D(0, 0, 10);
    object.update(0.02f);
    object.render();

    Scene::AnimationPlayer* player = object.animationPlayer;
    EXPECT_EQ(player->currentAnimation, 3);
    EXPECT_EQ(player->tree->findAnimation(3)->keyCount, 1u);
    EXPECT_EQ(player->tree->nodeCount, 3u);
    const Matrix4x4 world = Matrix4x4::translation(0, 0, 10);
    const Matrix4x4 node0 = Matrix4x4::translation(1, 0, 0) * world;
    const Matrix4x4 node1 = Matrix4x4::translation(0, 1, 0) * node0;
    // Each node builds on the matrix of the one before. The key's offset is applied together with
    // the node's own, so node 2 ends up at (5 + 0 + 1, 0 + 1 + 0, 1 + 10) = (6, 1, 11).
    const Matrix4x4 node2 = Matrix4x4::translation(5, 0, 0) * Matrix4x4::translation(0, 0, 1) * node1;
    expectNear(player->nodeMatrices[0], node0);
    expectNear(player->nodeMatrices[1], node1);
    {
        SCOPED_TRACE("node 2");
        expectNear(player->nodeMatrices[2], node2);
    }

    auto instances = queued();
    ASSERT_EQ(instances.size(), 1u);
    // The palette picks four of the node matrices for the instance.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::memcmp(instances[0]->matrices + 16 * i, player->nodeMatrices[palette[i]].m, 64), 0) << i;
    drain();
}

} // namespace
