// The presentation chosen from the settings and the adapter: multisampling
// and anisotropic filtering as chosen on a graphics card, neither on a
// software rasteriser.
#include <gtest/gtest.h>

#include "platform/gpu/GpuSystem.h"
#include "render/DXRenderEngine.h"
#include "render/RenderSettings.h"

namespace {

// An adapter offering 4x multisampling and 16x anisotropic filtering.
class FakeSystem : public gpu::System {
public:
    explicit FakeSystem(bool software) : software(software) {}
    gpu::Backend backend() const override { return gpu::Backend::Recording; }
    uint32_t adapterCount() override { return 1; }
    bool adapterIdentifier(uint32_t, gpu::AdapterIdentifier*) override { return false; }
    bool currentDisplayMode(uint32_t, gpu::DisplayMode*) override { return false; }
    std::vector<gpu::DisplayMode> displayModes(uint32_t) override { return {}; }
    bool deviceCaps(uint32_t, gpu::DeviceCaps* out) override {
        *out = gpu::DeviceCaps();
        out->anisotropicFilter = true;
        out->maxAnisotropy = 16;
        out->maxMultiSample = 4;
        out->softwareRasteriser = software;
        return true;
    }
    bool checkMultiSample(uint32_t, uint32_t samples, uint32_t* quality) override {
        if (quality) *quality = 1;
        return samples <= 4;
    }
    gpu::Device* createDevice(uint32_t, Platform::Window*, gpu::PresentParameters&) override { return nullptr; }

private:
    bool software;
};

TEST(PresentationChoice, SoftwareRasteriserDrawsWithoutMultisamplingOrAnisotropy) {
    RenderSettings settings;
    settings.antialiasing = 255;
    settings.anisotropy = 16;
    struct Case {
        bool software;
        uint32_t samples, anisotropy;
    };
    for (const Case& c : {Case{false, 4, 16}, Case{true, 0, 1}}) {
        FakeSystem system(c.software);
        gpu::PresentParameters p;
        Render::DXRenderEngine::choosePresentation(&system, settings, p);
        EXPECT_EQ(p.multiSampleType, c.samples) << "software " << c.software;
        EXPECT_EQ(p.maxAnisotropy, c.anisotropy) << "software " << c.software;
    }
}

}  // namespace
