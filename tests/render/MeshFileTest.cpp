/*
 * Checks the mesh file reader by encoding a Body, loading the bytes and comparing the resulting
 * mesh, its device buffers or the returned status. The status is 0 for success, 1 for a wrong
 * magic, 2 for a version other than 1 or 2, and 3 for contents that are cut short or contradict
 * each other. No engine takes part, so references by key stay unresolved, and a recording device
 * keeps the buffer contents and calls that the checks read back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "MeshTestBodies.h"
#include "foundation/DataStream.h"
#include "platform/gpu/RecordingDevice.h"
#include "render/DXMesh.h"
#include "render/DXMeshLevel.h"

using namespace meshtest;

namespace {

int loadBytes(Render::Mesh& mesh, const Bytes& bytes) {
    DataStream stream(const_cast<uint8_t*>(bytes.data()), (int)bytes.size(), false);
    return mesh.load(nullptr, &stream, 0x42);
}

// The casts are unchecked: the level must come from a DXMesh and the buffer from a
// RecordingDevice. A level without a buffer gives an empty result.
std::vector<uint8_t> vertexBytesOf(const Render::MeshLevel* level) {
    auto* dx = static_cast<const Render::DXMeshLevel*>(level);
    if (!dx->vertexBuffer) return {};
    return static_cast<gpu::RecordingVertexBuffer*>(dx->vertexBuffer)->data;
}

std::vector<uint8_t> indexBytesOf(const Render::MeshLevel* level) {
    auto* dx = static_cast<const Render::DXMeshLevel*>(level);
    if (!dx->indexBuffer) return {};
    return static_cast<gpu::RecordingIndexBuffer*>(dx->indexBuffer)->data;
}

class MeshFile : public ::testing::TestWithParam<uint32_t> {
protected:
    // Outlives the meshes, which are locals of the tests.
    gpu::RecordingDevice device;
};

TEST_P(MeshFile, EveryFieldReadsBackAsWritten) {
    const uint32_t version = GetParam();
    Body body = fullBody(0x0000000300000001ull, 0x0000000300000002ull);
    Bytes bytes = write(body, version);
    Render::DXMesh mesh(nullptr, &device);
    ASSERT_EQ(loadBytes(mesh, bytes), Render::Mesh::Loaded);
    EXPECT_EQ(mesh.key, 0x42u);
    expectSameMesh(mesh, body, version);

    // The device buffers hold the file's vertex and index bytes, 16- and 32-bit.
    for (size_t i = 0; i < body.levels.size(); ++i) {
        EXPECT_EQ(vertexBytesOf(mesh.levels[i]), body.levels[i].vertexData) << i;
        EXPECT_EQ(indexBytesOf(mesh.levels[i]), body.levels[i].indexData) << i;
        auto* dx = static_cast<Render::DXMeshLevel*>(mesh.levels[i]);
        EXPECT_EQ(dx->indexBuffer->format(),
                  body.levels[i].indexSize == 2 ? gpu::Format::Index16 : gpu::Format::Index32);
    }
    EXPECT_EQ(mesh.levels[0]->vertexFormat(), 1);
    EXPECT_EQ(mesh.levels[1]->vertexFormat(), 2);
    EXPECT_EQ(mesh.levels[1]->blendWeightCount(), 3);

    // Without an engine keyed parts, lamp meshes and textures stay unresolved.
    EXPECT_EQ(mesh.subMeshes[0]->selectPart(1, 1).mesh, nullptr);
    EXPECT_EQ(mesh.movingParts[0]->mesh, nullptr);
    EXPECT_EQ(mesh.levels[0]->materials[0]->colourTexture, nullptr);
}

// Tries every shorter length, from no bytes at all to one byte missing. A file that ends inside
// its magic therefore counts as broken too, not as one with a wrong magic.
TEST_P(MeshFile, CutAnywhereIsBroken) {
    const uint32_t version = GetParam();
    Bytes bytes = write(fullBody(1, 2), version);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        Bytes part(bytes.begin(), bytes.begin() + cut);
        Render::DXMesh mesh(nullptr, &device);
        ASSERT_EQ(loadBytes(mesh, part), Render::Mesh::Broken) << "cut at " << cut;
    }
}

// A new file version has to be listed here to run through the tests above.
INSTANTIATE_TEST_SUITE_P(Versions, MeshFile, ::testing::Values(1u, 2u));

// The magic 0x0048534D lies in the file as 4D 53 48 00, the letters MSH and a zero; 0x4853004D has
// the same bytes in another order and is refused.
TEST(MeshFileHeader, StatusOfMagicAndVersion) {
    struct Case {
        uint32_t magic, version;
        int status;
    } cases[] = {
        {0x0048534D, 1, 0}, {0x0048534D, 2, 0}, {0x0148534D, 2, 1}, // "MSH" and a non-zero byte
        {0x4853004D, 2, 1}, {0x0048534D, 0, 2}, {0x0048534D, 3, 2},
    };
    for (const Case& c : cases) {
        Render::Mesh mesh;
        EXPECT_EQ(loadBytes(mesh, write(smallBody("x"), c.version, c.magic)), c.status)
            << std::hex << c.magic << " " << c.version;
    }
    Render::Mesh mesh;
    EXPECT_EQ(mesh.load(nullptr, nullptr, 1), Render::Mesh::Broken);
}

TEST(MeshFileLayout, Version1MaterialHasNoNormalKey) {
    Body body = smallBody("x");
    body.levels[0].materials[0].colourTexture = 0x1234;
    body.levels[0].materials[0].normalTexture = 0x5678;
    Bytes v1 = write(body, 1), v2 = write(body, 2);
    EXPECT_EQ(v2.size(), v1.size() + 8);
    Render::Mesh mesh;
    ASSERT_EQ(loadBytes(mesh, v1), 0);
    EXPECT_EQ(mesh.levels[0]->materials[0]->colourTextureKey, 0x1234u);
    // The absent key reads as 0, which stands for no texture, and not as the 0x5678 set above.
    EXPECT_EQ(mesh.levels[0]->materials[0]->normalTextureKey, 0u);
    EXPECT_EQ(std::string(mesh.levels[0]->materials[0]->name.c_str()), "plain");
}

// Files whose counts, offsets or ranges do not fit the file or each other.
TEST(MeshFileChecks, InconsistentFilesAreBroken) {
    struct Case {
        const char* what;
        void (*change)(Body&);
        int status;
    } cases[] = {
        {"intact", [](Body&) {}, 0},
        {"vertex data past the end", [](Body& b) { b.levels[0].vertexOffset = 0x7FFFFFF0u; }, 3},
        {"vertex count overflowing 32 bits", [](Body& b) { b.levels[0].vertexCount = 0x08000001u; }, 3},
        {"index data past the end", [](Body& b) { b.levels[0].indexCount = 1000; }, 3},
        {"list range past the index count",
         [](Body& b) { b.levels[0].materials[0].ranges[0].startIndex = 1; }, 3},
        {"strip range past the index count",
         [](Body& b) { b.levels[0].materials[0].sortedRanges.push_back({2, 4, 0, 5, 0}); }, 3},
        {"fan range that fits", [](Body& b) { b.levels[0].materials[0].sortedRanges.push_back({3, 4, 0, 4, 0}); }, 0},
        {"range never drawn", [](Body& b) { b.levels[0].materials[0].ranges.push_back({7, 9, 9, 9999, 9999}); }, 0},
        {"index naming a missing vertex",
         [](Body& b) { b.levels[0].indexData = makeIndices16({0, 1, 2, 2, 1, 4}); }, 3},
        {"vertices narrower than the drawing stride",
         [](Body& b) {
             // The level is consistent at 32 bytes a vertex, but drawing steps by 64, and four
             // vertices would then need 256 bytes.
             b.levels[0].vertexSize = 32;
             b.levels[0].vertexData = makeVertices(4, 32); // 128 bytes: two 64-byte vertices
         }, 3},
        {"no index buffer: ranges unchecked",
         [](Body& b) {
             // An index size of 3 yields no index buffer, so the start index 100 has nothing to
             // exceed.
             b.levels[0].indexSize = 3;
             b.levels[0].materials[0].ranges[0].startIndex = 100;
         }, 0},
        {"triangle count beyond the file",
         [](Body& b) {
             b.collision.resize(1);
             // One triangle is stored, but the file claims 65535.
             b.collisionCount = 0xFFFF;
         }, 3},
        {"embedded meshes nested too deep",
         [](Body& b) {
             Body inner = smallBody("leaf");
             // Twenty wrappers around the leaf plus the part added below make 21 embedded levels;
             // this case does not fix the exact limit.
             for (int i = 0; i < 20; ++i) {
                 Body outer;
                 outer.subMeshes.resize(1);
                 outer.subMeshes[0].variants.resize(1);
                 Part part;
                 part.flags = 1;
                 part.embedded.push_back(inner);
                 outer.subMeshes[0].variants[0].parts.push_back(part);
                 inner = outer;
             }
             b.subMeshes.resize(1);
             b.subMeshes[0].variants.resize(1);
             Part part;
             part.flags = 1;
             part.embedded.push_back(inner);
             b.subMeshes[0].variants[0].parts.push_back(part);
         }, 3},
    };
    for (const Case& c : cases) {
        Body body = smallBody("x");
        c.change(body);
        Bytes bytes = write(body, 2);
        // Declared before the mesh so that it is destroyed after it.
        gpu::RecordingDevice device;
        Render::DXMesh mesh(nullptr, &device);
        EXPECT_EQ(loadBytes(mesh, bytes), c.status) << c.what;
    }
}

TEST(MeshFileLayout, LevelWithoutIndexBufferKeepsItsVertices) {
    Body body = smallBody("x");
    body.levels[0].indexSize = 3;
    gpu::RecordingDevice device;
    Render::DXMesh mesh(nullptr, &device);
    ASSERT_EQ(loadBytes(mesh, write(body, 2)), 0);
    EXPECT_EQ(vertexBytesOf(mesh.levels[0]), body.levels[0].vertexData);
    EXPECT_EQ(static_cast<Render::DXMeshLevel*>(mesh.levels[0])->indexBuffer, nullptr);
    // Forgets the calls made while loading, so the count covers drawing alone.
    device.clearCalls();
    mesh.levels[0]->drawInstanced(0, 0);
    mesh.levels[0]->drawSingle(0, 0, nullptr);
    // Neither draw call binds even the vertices that exist, because there are no indices to draw
    // them with.
    EXPECT_EQ(device.count("setStreamSource"), 0u);
}

TEST(MeshFileLayout, DrawBindsBuffersAtTheLevelsStride) {
    Body body = smallBody("x");
    body.levels.push_back(simpleLevel(72, 4));
    gpu::RecordingDevice device;
    Render::DXMesh mesh(nullptr, &device);
    ASSERT_EQ(loadBytes(mesh, write(body, 2)), 0);
    for (int i = 0; i < 2; ++i) {
        device.clearCalls();
        mesh.levels[i]->drawSingle(0, 0, nullptr);
        const gpu::RecordedCall* call = device.last("setStreamSource");
        ASSERT_NE(call, nullptr);
        // The third recorded integer is the stride, which has to follow the level: 64 for the
        // first, 72 for the second.
        EXPECT_EQ(call->ints[2], i == 0 ? 64 : 72);
        EXPECT_EQ(device.count("setIndices"), 1u);
    }
}

} // namespace
