#pragma once
// The effect of the recording device: techniques and constants from the parsed
// source, parameter values kept by name for tests to read, every call recorded.
#include <map>
#include <string>
#include <vector>
#include "platform/gpu/Effect.h"
#include "platform/gpu/EffectSource.h"

namespace gpu {

class RecordingDevice;

class RecordingEffect : public Effect {
public:
    RecordingEffect(RecordingDevice* device, EffectSource source);

    bool setTechnique(const char* name) override;
    const char* currentTechnique() const override { return technique.c_str(); }
    bool hasTechnique(const char* name) const override;
    uint32_t begin() override;
    void beginPass(uint32_t pass) override;
    void commitChanges() override;
    void endPass() override;
    void end() override;
    void setMatrix(const char* name, const float matrix[16]) override;
    void setMatrixArray(const char* name, const float* matrices, uint32_t count) override;
    void setVector(const char* name, const float vector[4]) override;
    void setFloat(const char* name, float value) override;
    void setFloatArray(const char* name, const float* values, uint32_t count) override;
    void setInt(const char* name, int32_t value) override;
    void setTexture(const char* name, Texture* texture) override;
    bool getInt(const char* name, int32_t* value) const override;

    // Last values set, by parameter name.
    std::map<std::string, std::vector<float>> values;
    std::map<std::string, Texture*> textures;
    std::map<std::string, int32_t> ints;
    EffectSource source;
    std::string technique;

private:
    RecordingDevice* device;
    void keep(const char* call, const char* name, const float* data, size_t count);
};

}  // namespace gpu
