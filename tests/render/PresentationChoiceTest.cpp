// The presentation chosen from the adapter: 4-sample multisampling when the
// adapter offers it and the samplers' own anisotropy; on a software
// rasteriser neither.
#include <gtest/gtest.h>

#include "platform/gpu/GpuSystem.h"
#include "render/DXRenderEngine.h"

namespace {

// An adapter offering multisampling up to maxSamples and 16x anisotropic filtering.
class FakeSystem : public gpu::System {
public:
    // The two values drive both the reported capabilities and the answers of checkMultiSample, so
    // the two sources cannot disagree.
    FakeSystem(bool software, uint32_t maxSamples) : software(software), maxSamples(maxSamples) {}
    gpu::Backend backend() const override { return gpu::Backend::Recording; }
    uint32_t adapterCount() override { return 1; }
    bool adapterIdentifier(uint32_t, gpu::AdapterIdentifier*) override { return false; }
    bool currentDisplayMode(uint32_t, gpu::DisplayMode*) override { return false; }
    std::vector<gpu::DisplayMode> displayModes(uint32_t) override { return {}; }
    bool deviceCaps(uint32_t, gpu::DeviceCaps* out) override {
        *out = gpu::DeviceCaps();
        // Anisotropy is offered even when software is true, so the expected 1 in that case must
        // come from the software flag.
        out->anisotropicFilter = true;
        out->maxAnisotropy = 16;
        out->maxMultiSample = maxSamples;
        out->softwareRasteriser = software;
        return true;
    }
    bool checkMultiSample(uint32_t, uint32_t samples, uint32_t* quality) override {
        // Three is reported for every sample count, even a refused one. The expected quality of 2
        // is the highest level when counting from zero.
        if (quality) *quality = 3;
        return samples <= maxSamples;
    }
    // No device is needed, because the test calls only choosePresentation.
    gpu::Device* createDevice(uint32_t, Platform::Window*, gpu::PresentParameters&) override { return nullptr; }

private:
    bool software;
    uint32_t maxSamples;
};

TEST(PresentationChoice, FourSamplesWhereOfferedNeitherOnASoftwareRasteriser) {
    struct Case {
        bool software;
        uint32_t maxSamples, samples, quality, anisotropy;
    };
    // Limits of 16 and 4 both give 4 samples, so more is not taken when offered. A limit of 2
    // gives none rather than 2, with anisotropy still 16. The software case offers 16 samples yet
    // expects 0, 0 and 1.
    for (const Case& c : {Case{false, 16, 4, 2, 16}, Case{false, 4, 4, 2, 16}, Case{false, 2, 0, 0, 16},
                          Case{true, 16, 0, 0, 1}}) {
        FakeSystem system(c.software, c.maxSamples);
        gpu::PresentParameters p;
        Render::DXRenderEngine::choosePresentation(&system, p);
        EXPECT_EQ(p.multiSampleType, c.samples) << "software " << c.software << ", up to " << c.maxSamples;
        EXPECT_EQ(p.multiSampleQuality, c.quality) << "software " << c.software << ", up to " << c.maxSamples;
        EXPECT_EQ(p.maxAnisotropy, c.anisotropy) << "software " << c.software;
    }
}

}  // namespace
