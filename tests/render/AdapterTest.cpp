/*
 * Checks how adapters are listed and how a stored adapter choice is matched against them, using
 * the recording backend in place of a graphics card. The fixture selects that backend and clears
 * the injected faults before each test, then puts OpenGL back, because both settings outlive a
 * single test. enumerateAdapters reports the device, and checkAdapter compares its name's hash
 * with the signature in the settings.
 */
#include <gtest/gtest.h>
#include "foundation/FileKey.h"
#include "platform/gpu/GpuSystem.h"
#include "render/RenderSettings.h"

namespace {

struct RecordingBackend : ::testing::Test {
    void SetUp() override {
        gpu::selectBackend(gpu::Backend::Recording);
        gpu::faults() = gpu::Faults();
    }
    void TearDown() override {
        gpu::faults() = gpu::Faults();
        gpu::selectBackend(gpu::Backend::OpenGL);
    }
};

}  // namespace

TEST_F(RecordingBackend, AdaptersListedWithTheirLimitsAndLargeModes) {
    std::vector<AdapterInfo> adapters = enumerateAdapters();
    ASSERT_EQ(adapters.size(), 1u);
    const AdapterInfo& a = adapters[0];
    EXPECT_EQ(a.description, "Recording device");
    EXPECT_EQ(a.signature, hashName("Recording device"));
    EXPECT_EQ(a.shaderModel, 3);
    EXPECT_EQ(a.maxAntialias, 4);
    EXPECT_EQ(a.maxAnisotropy, 16);
    // 640 x 480 is below the smallest mode offered; the rest come sorted.
    std::set<std::pair<int16_t, int16_t>> expected = {{800, 600}, {1024, 768}, {1280, 1024}};
    EXPECT_EQ(a.modes, expected);
}

TEST_F(RecordingBackend, NoAdaptersWithoutTheSystem) {
    // With the system gone the list is empty, so even default settings must be refused.
    gpu::faults().noSystem = true;
    EXPECT_TRUE(enumerateAdapters().empty());
    RenderSettings s;
    EXPECT_FALSE(checkAdapter(s));
}

TEST_F(RecordingBackend, CheckAdapter) {
    uint32_t hash = hashName("Recording device");
    struct Case {
        int32_t adapter, signature;
        bool expected;
        int32_t signatureAfter;
    } cases[] = {
        {0, int32_t(hash), true, int32_t(hash)},
        {0, -1, true, int32_t(hash)},            // not yet computed: taken now
        {0, int32_t(hash + 1), false, int32_t(hash + 1)},  // another card in the slot
        {1, int32_t(hash), false, int32_t(hash)},  // index beyond the adapters
        {-1, int32_t(hash), false, int32_t(hash)}, // compared unsigned
    };
    for (const Case& c : cases) {
        RenderSettings s;
        s.adapter = c.adapter;
        s.adapterSignature = c.signature;
        EXPECT_EQ(checkAdapter(s), c.expected) << c.adapter << " " << c.signature;
        // The signature is written only when it was -1 and the adapter exists; a refused one keeps
        // its value, so hash + 1 is still there afterwards.
        EXPECT_EQ(s.adapterSignature, c.signatureAfter);
    }
}
