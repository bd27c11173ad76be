/*
 * Exercises the engine's mesh and texture caches against an archive written to disk while the test
 * runs. Meshes are encoded and queued with add, then start saves the archive, resets the pack
 * index and creates the engine, so a file has to be added before start to be found. Requests go in
 * by key, and the checks compare returned pointers, the sizes of the engine's maps and the text
 * printed to stdout.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <memory>
#include <string>

#include "MeshTestBodies.h"
#include "fixtures/PackageWriter.h"
#include "fixtures/TempDir.h"
#include "foundation/FileKey.h"
#include "foundation/PackIndex.h"
#include "platform/gpu/RecordingDevice.h"
#include "render/DXMeshLevel.h"
#include "render/DXRenderEngine.h"
#include "render/Texture.h"

using namespace meshtest;

namespace {

// The leading slash belongs to the hashed name, although the engine's messages show the name
// without it.
FileKey keyOf(const char* file) { return hashPackFile("Meshes", file); }

std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Flushes first so that text still held in the C library's buffer reaches the capture. It also
// ends the capture, so each call needs its own CaptureStdout before it.
std::string captured() {
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

// A pack "Meshes" in an archive of the working directory, and an engine on
// the recording device.
class MeshCache : public ::testing::Test {
protected:
    TempDir dir;
    PackageWriter package;
    RenderSettings settings;
    std::unique_ptr<Render::DXRenderEngine> engine;

    void add(const char* file, const Bytes& bytes) { package.add("Meshes", file, text(bytes)); }
    // The archive has to be on disk and the old index dropped before the engine takes its first
    // request.
    void start() {
        package.save("meshes.000");
        resetPackIndex();
        engine.reset(Render::DXRenderEngine::createHeadless(&settings, new gpu::RecordingDevice()));
    }
    // Drops the engine while the settings it was given still exist, then the index, so that no
    // entry of this archive reaches the next test.
    void TearDown() override {
        engine.reset();
        resetPackIndex();
    }
};

TEST_F(MeshCache, LoadsOnceAndResolvesPartsAndTextures) {
    Body full = fullBody(keyOf("/part.msh"), keyOf("/lamp.msh"));
    add("/full.msh", write(full, 2));
    add("/part.msh", write(smallBody("part"), 2));
    add("/lamp.msh", write(smallBody("lamp"), 1));
    start();

    ::testing::internal::CaptureStdout();
    Render::Mesh* mesh = engine->getMesh(keyOf("/full.msh"));
    std::string out = captured();
    ASSERT_NE(mesh, nullptr) << out;
    EXPECT_EQ(engine->getMesh(keyOf("/full.msh")), mesh);
    EXPECT_EQ(mesh->engine, engine.get());
    expectSameMesh(*mesh, full, 2);

    // Part and lamp meshes come from the cache; the embedded part does not.
    Render::Mesh* part = engine->getMesh(keyOf("/part.msh"));
    ASSERT_NE(part, nullptr);
    // Two selections that name the same key share one Mesh object.
    EXPECT_EQ(mesh->subMeshes[0]->selectPart(1, 1).mesh, part);
    EXPECT_EQ(mesh->subMeshes[0]->selectPart(2, 0).mesh, part);
    EXPECT_EQ(mesh->movingParts[0]->mesh, engine->getMesh(keyOf("/lamp.msh")));
    EXPECT_EQ(engine->meshCache.size(), 3u);
    Render::Mesh* embedded = mesh->subMeshes[0]->selectPart(1, 0).mesh;
    ASSERT_NE(embedded, nullptr);
    // The cast succeeds only if the embedded mesh has levels made for the device, like its parent.
    EXPECT_NE(dynamic_cast<Render::DXMeshLevel*>(embedded->levels[0]), nullptr);

    // Texture files are missing: the textures stay cached, empty.
    const Render::MeshMaterial& display = *mesh->levels[0]->materials.back();
    ASSERT_NE(display.colourTexture, nullptr);
    EXPECT_EQ(display.colourTexture, engine->getTexture(full.levels[0].materials.back().colourTexture));
    EXPECT_EQ(display.colourTexture->width, 0);
    EXPECT_NE(display.normalTexture, nullptr);
    EXPECT_NE(display.atlas->states[0]->sourceC->scrollTexture, nullptr);
    EXPECT_NE(display.canvas->layers[0]->texture, nullptr);
    EXPECT_EQ(display.canvas->layers[1]->texture, nullptr); // key 0
    // Key 0 adds no entry, so the second canvas layer does not count here.
    EXPECT_EQ(engine->textureCache.size(), 4u);
    EXPECT_NE(out.find("Texture not found"), std::string::npos);
}

TEST_F(MeshCache, MissingAndBrokenMeshesAreNotCached) {
    Bytes broken = write(smallBody("x"), 2);
    broken.resize(broken.size() - 1);
    add("/broken.msh", broken);
    add("/future.msh", write(smallBody("x"), 3));
    start();

    // A missing or broken mesh is not remembered: every request reads it
    // again and prints again, with the name its key was made from.
    const FileKey missing = keyOf("/missing.msh");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(engine->getMesh(missing), nullptr);
    EXPECT_EQ(engine->getMesh(missing), nullptr);
    char line[128];
    std::snprintf(line, sizeof(line), "Mesh not found %.8x %.8x (Meshes::missing.msh)\n", packHashOf(missing),
                  fileHashOf(missing));
    EXPECT_EQ(captured(), std::string(line) + line);

    for (const char* file : {"/broken.msh", "/future.msh"}) {
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(engine->getMesh(keyOf(file)), nullptr) << file;
        EXPECT_EQ(engine->getMesh(keyOf(file)), nullptr) << file;
        // file + 1 skips the leading slash, so "/broken.msh" is expected as "broken.msh".
        std::snprintf(line, sizeof(line), "Mesh load error %.8x %.8x in meshes.000 (Meshes::%s): ",
                      packHashOf(keyOf(file)), fileHashOf(keyOf(file)), file + 1);
        const std::string printed = captured();
        // With position 0, rfind can match only at the start, so this tests a prefix; the reason
        // after the colon is left open.
        EXPECT_EQ(printed.rfind(line, 0), 0u) << printed;
        // Without a newline, npos + 1 wraps to 0, and the next check then compares the whole text
        // with an empty string and fails if anything was printed.
        const size_t second = printed.find('\n') + 1;
        EXPECT_EQ(printed.substr(second), printed.substr(0, second)) << "the same line for each request: " << printed;
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 2) << "one line per request: " << printed;
    }
    EXPECT_TRUE(engine->meshCache.empty());
}

TEST_F(MeshCache, KeyZeroTouchesNothing) {
    start();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(engine->getMesh(0), nullptr);
    EXPECT_EQ(engine->getTexture(0), nullptr);
    EXPECT_EQ(captured(), "");
    EXPECT_TRUE(engine->textureCache.empty());

    // A key with one half 0 is looked up normally.
    ::testing::internal::CaptureStdout();
    // The high half is printed first, and no name follows here.
    EXPECT_EQ(engine->getMesh(0x0000000000000005ull), nullptr);
    EXPECT_EQ(captured(), "Mesh not found 00000000 00000005\n");
    // Unlike a mesh, a texture that is not found is cached, so the second request returns the same
    // object.
    Render::Texture* texture = engine->getTexture(0x0000000500000000ull);
    EXPECT_NE(texture, nullptr);
    EXPECT_EQ(engine->getTexture(0x0000000500000000ull), texture);
}

// While a.msh loads it asks for b.msh as its lamp, and b.msh asks for a.msh, which is still
// loading and comes back as null. The request order decides which side goes without: a.msh is
// asked for first, so b.msh does.
TEST_F(MeshCache, MeshesReferringBackGetNoPartMesh) {
    // self.msh uses itself as a part; a.msh and b.msh use each other as lamps.
    Body self = smallBody("self");
    self.subMeshes.resize(1);
    self.subMeshes[0].variants.resize(1);
    Part part;
    part.flags = 2;
    part.key = keyOf("/self.msh");
    self.subMeshes[0].variants[0].parts.push_back(part);
    add("/self.msh", write(self, 2));
    Body a = smallBody("a"), b = smallBody("b");
    a.lamps.resize(1);
    a.lamps[0].mesh = keyOf("/b.msh");
    b.lamps.resize(1);
    b.lamps[0].mesh = keyOf("/a.msh");
    add("/a.msh", write(a, 2));
    add("/b.msh", write(b, 2));
    start();

    ::testing::internal::CaptureStdout();
    Render::Mesh* mesh = engine->getMesh(keyOf("/self.msh"));
    Render::Mesh* meshA = engine->getMesh(keyOf("/a.msh"));
    std::string out = captured();
    ASSERT_NE(mesh, nullptr) << out;
    EXPECT_EQ(mesh->subMeshes[0]->selectPart(0, 0).mesh, nullptr);
    ASSERT_NE(meshA, nullptr) << out;
    Render::Mesh* meshB = meshA->movingParts[0]->mesh;
    ASSERT_NE(meshB, nullptr);
    // The load of a.msh put b.msh in the cache, so a later request returns this same mesh, still
    // without its lamp.
    EXPECT_EQ(meshB, engine->getMesh(keyOf("/b.msh")));
    EXPECT_EQ(meshB->movingParts[0]->mesh, nullptr);
    // No key may stay listed once the outermost request has returned.
    EXPECT_TRUE(engine->meshesLoading.empty());
}

} // namespace
