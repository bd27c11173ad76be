#pragma once
// The effect of the OpenGL backend: one program per technique, parameter
// values kept by name and sent to the program in use at beginPass and
// commitChanges.
#include <map>
#include <string>
#include <vector>
#include "platform/gpu/Effect.h"
#include "platform/gpu/EffectSource.h"
#include "platform/gpu/GLDevice.h"

namespace gpu {

class GLEffect : public Effect {
public:
    // Builds every technique; null with the compiler's messages when one fails.
    static GLEffect* create(GLDevice* device, EffectSource source, std::string* error);
    ~GLEffect() override;

    bool setTechnique(const char* name) override;
    const char* currentTechnique() const override;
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

private:
    enum Kind { KindMatrix, KindFloats, KindInt, KindTexture };
    struct Value {
        Kind kind = KindFloats;
        std::vector<float> floats;
        int32_t integer = 0;
        Texture* texture = nullptr;
        uint64_t serial = 0;
    };
    struct Uniform {
        std::string name;      // as the program reports it, "[0]" removed for arrays
        GLint location;
        GLenum type;
        GLint size;
        GLint unit;            // samplers
        GLuint sampler = 0;    // samplers: the sampler object of the effect's state, 0 = the device's default
        std::vector<GLint> elementLocations;  // arrays: location of each element
        std::vector<std::string> elementNames; // arrays: "name[i]"
        uint64_t sentSerial = 0;
        const Value* sentValue = nullptr;
    };
    struct Variant {
        GLProgram program;
        std::vector<Uniform> uniforms;
    };
    struct Program {
        std::string technique;
        Variant tested;              // with the alpha test
        Variant untested;            // without it; id 0 when the stage's alpha is not declared
        std::vector<std::string> alphaTextures;  // the fragment alpha is 1 or one of these textures' alpha
    };

    GLEffect(GLDevice* device, EffectSource source);
    Value& value(const char* name, Kind kind);
    void send(bool all);
    void sendUniform(Uniform& u, const Value& v, GLint location, uint32_t elementIndex, bool wholeArray);
    bool buildVariant(const EffectSource::Technique& t, bool alphaTest, Variant* out, std::string* error);

public:
    // Before a draw in a pass: selects the program without the alpha test when
    // the test cannot fail for the bound textures, and sends the parameters
    // again when the selection changed.
    void chooseVariant();

private:
    Variant* variantInUse = nullptr;
    Variant* pickVariant();

    GLDevice* device;
    EffectSource source;
    std::vector<Program> programs;
    int current = -1;
    bool inPass = false;
    uint64_t serial = 0;
    std::map<std::string, Value> values;
    std::map<std::string, GLuint> samplerObjects;  // by texture parameter name
};

}  // namespace gpu
