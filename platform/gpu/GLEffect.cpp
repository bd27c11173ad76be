/*
 * Builds linked GL programs from an effect source and feeds them named parameters. A technique
 * gets a program with the alpha test and, where its fragment stage has an entry in alphaSources, a
 * second one without it. The setters only record values by name; send, reached from beginPass,
 * commitChanges and chooseVariant, picks the program, makes it current and copies the recorded
 * values into uniforms and texture units. The device sees the pass through activeEffect and
 * effectProgram, so draws belong between beginPass and endPass, and a value set inside a pass is
 * sure to reach the next draw only after commitChanges.
 */
#include "platform/gpu/GLEffect.h"
#include <cstring>

namespace gpu {
using namespace gl;

GLEffect::GLEffect(GLDevice* device_, EffectSource source_) : device(device_), source(std::move(source_)) {
    // Reads the member, as the parameter was moved from. Seeded as integers, the constants can be
    // read through getInt before any setter runs.
    for (auto& c : source.constants) {
        Value& v = values[c.first];
        v.kind = KindInt;
        v.integer = c.second;
    }
}

GLEffect* GLEffect::create(GLDevice* device, EffectSource source, std::string* error) {
    GLEffect* effect = new GLEffect(device, std::move(source));
    // Samplers come before the programs because buildVariant looks them up by name and stores
    // their ids in its uniforms.
    for (const auto& named : effect->source.samplers)
        effect->samplerObjects[named.first] = device->makeSampler(named.second.filter, named.second.maxAnisotropy);
    for (const EffectSource::Technique& t : effect->source.techniques) {
        Program p;
        p.technique = t.name;
        if (!effect->buildVariant(t, true, &p.tested, error)) {
            delete effect;
            return nullptr;
        }
        auto alpha = effect->source.alphaSources.find(t.fragment);
        if (alpha != effect->source.alphaSources.end()) {
            p.alphaTextures = alpha->second;
            if (!effect->buildVariant(t, false, &p.untested, error)) {
                // The local p is not in programs yet, so the destructor would miss its first
                // program; the samplers and earlier techniques are freed by the delete.
                glDeleteProgram(p.tested.program.id);
                delete effect;
                return nullptr;
            }
        }
        // variantInUse and the device's effectProgram point into this vector, so it must not grow
        // or shrink once a pass can begin.
        effect->programs.push_back(std::move(p));
    }
    if (!effect->programs.empty()) effect->current = 0;
    return effect;
}

bool GLEffect::buildVariant(const EffectSource::Technique& t, bool alphaTest, Variant* out, std::string* error) {
    GLint unitsAvailable = 16;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &unitsAvailable);
    std::string log;
    const std::string& common = source.common;
    if (!buildProgram(common + source.vertexStages[t.vertex], common + source.fragmentStages[t.fragment], &out->program,
                      &log, alphaTest)) {
        if (error) *error = "technique " + t.name + ":\n" + log;
        return false;
    }
    GLint count = 0;
    glGetProgramiv(out->program.id, GL_ACTIVE_UNIFORMS, &count);
    // Unit 0 stays with fixed function. With 16 units available, samplers get 1 to 15 and a
    // further one keeps unit -1, which send skips.
    GLint unit = 1;
    for (GLint i = 0; i < count; i++) {
        char name[256];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(out->program.id, GLuint(i), sizeof(name), &length, &size, &type, name);
        std::string n(name, size_t(length));
        // Names with this prefix stay out of the list, so no effect parameter can overwrite them.
        if (n.compare(0, 7, "orvane_") == 0) continue;
        Uniform u;
        u.type = type;
        u.size = size;
        u.unit = -1;
        // GL reports an array once, under its first element: "bones[0]" of size 3 is stored as
        // "bones", with element names "bones[0]" to "bones[2]", so callers can set the whole or
        // one element.
        bool array = n.size() > 3 && n.compare(n.size() - 3, 3, "[0]") == 0;
        if (array) n.resize(n.size() - 3);
        u.name = n;
        u.location = glGetUniformLocation(out->program.id, array ? (n + "[0]").c_str() : n.c_str());
        if (array)
            for (GLint e = 0; e < size; e++) {
                u.elementNames.push_back(n + "[" + std::to_string(e) + "]");
                u.elementLocations.push_back(glGetUniformLocation(out->program.id, u.elementNames.back().c_str()));
            }
        if (type == GL_SAMPLER_2D && unit < unitsAvailable) {
            u.unit = unit++;
            auto named = samplerObjects.find(n);
            if (named != samplerObjects.end()) u.sampler = named->second;
        }
        out->uniforms.push_back(u);
    }
    return true;
}

GLEffect::~GLEffect() {
    // The device must outlive the effect. Clearing its pointers first keeps a later draw from
    // using a program deleted below.
    if (device->activeEffect == this) {
        device->activeEffect = nullptr;
        device->effectProgram = nullptr;
    }
    for (Program& p : programs) {
        glDeleteProgram(p.tested.program.id);
        if (p.untested.program.id) glDeleteProgram(p.untested.program.id);
    }
    for (auto& named : samplerObjects) glDeleteSamplers(1, &named.second);
}

bool GLEffect::hasTechnique(const char* name) const {
    if (!name) return false;
    for (const Program& p : programs)
        if (p.technique == name) return true;
    return false;
}

bool GLEffect::setTechnique(const char* name) {
    if (!name) return false;
    for (size_t i = 0; i < programs.size(); i++)
        if (programs[i].technique == name) {
            // Inside a pass this sends nothing by itself; the next chooseVariant or commitChanges
            // sees the new technique's program and sends to it.
            current = int(i);
            return true;
        }
    return false;
}

const char* GLEffect::currentTechnique() const { return current >= 0 ? programs[size_t(current)].technique.c_str() : ""; }

// The result is the pass count: one, or zero when the effect has no technique.
uint32_t GLEffect::begin() { return current >= 0 ? 1 : 0; }

void GLEffect::beginPass(uint32_t pass) {
    if (current < 0 || pass != 0) return;
    inPass = true;
    device->activeEffect = this;
    send(true);
}

void GLEffect::commitChanges() {
    if (inPass) send(false);
}

void GLEffect::endPass() {
    inPass = false;
    variantInUse = nullptr;
    device->effectProgram = nullptr;
    if (device->activeEffect == this) device->activeEffect = nullptr;
}

// Takes the lowest alpha the fragment stage can output. Textures with minimum alpha 255 and 128
// give 128, and the untested program is used only if the device's current alpha test passes that
// value. With no textures listed the alpha stays 255.
GLEffect::Variant* GLEffect::pickVariant() {
    Program& p = programs[size_t(current)];
    if (!p.untested.program.id) return &p.tested;
    uint8_t alpha = 255;
    for (const std::string& name : p.alphaTextures) {
        auto it = values.find(name);
        const Texture* t = it != values.end() ? it->second.texture : nullptr;
        // An unbound texture samples as opaque black.
        uint8_t a = t ? static_cast<const GLTexture*>(t)->minAlpha() : 255;
        if (a < alpha) alpha = a;
    }
    return device->alphaTestPasses(alpha) ? &p.untested : &p.tested;
}

void GLEffect::chooseVariant() {
    // Uniform values belong to a program, so a switch has to send all recorded values again; an
    // unchanged choice costs no uniform calls.
    if (inPass && current >= 0 && pickVariant() != variantInUse) send(true);
}

void GLEffect::end() {}

// Creates the entry on first use. Only the kind changes here, so a name set with another type
// keeps its old fields, and readers go by kind to choose between integer and floats.
GLEffect::Value& GLEffect::value(const char* name, Kind kind) {
    Value& v = values[name];
    v.kind = kind;
    v.serial = ++serial;
    return v;
}

void GLEffect::setMatrix(const char* name, const float m[16]) { value(name, KindMatrix).floats.assign(m, m + 16); }
void GLEffect::setMatrixArray(const char* name, const float* m, uint32_t count) {
    // The floats are copied, so the caller's array may go after the call; setTexture keeps just
    // the pointer, so the texture must live as long as it is set.
    value(name, KindMatrix).floats.assign(m, m + size_t(count) * 16);
}
void GLEffect::setVector(const char* name, const float v[4]) { value(name, KindFloats).floats.assign(v, v + 4); }
void GLEffect::setFloat(const char* name, float f) { value(name, KindFloats).floats.assign(1, f); }
void GLEffect::setFloatArray(const char* name, const float* v, uint32_t count) {
    value(name, KindFloats).floats.assign(v, v + count);
}
void GLEffect::setInt(const char* name, int32_t i) { value(name, KindInt).integer = i; }
void GLEffect::setTexture(const char* name, Texture* texture) { value(name, KindTexture).texture = texture; }

bool GLEffect::getInt(const char* name, int32_t* out) const {
    auto it = values.find(name);
    if (it == values.end() || it->second.kind != KindInt) return false;
    if (out) *out = it->second.integer;
    return true;
}

void GLEffect::sendUniform(Uniform& u, const Value& v, GLint location, uint32_t elements, bool wholeArray) {
    if (location < 0) return;
    const std::vector<float>& f = v.floats;
    // Missing components read as 0, while an integer fills each of them: for a vec3, setFloat of 2
    // gives (2, 0, 0) and setInt of 2 gives (2, 2, 2).
    auto scalar = [&](size_t i) { return v.kind == KindInt ? float(v.integer) : (i < f.size() ? f[i] : 0.0f); };
    switch (u.type) {
    case GL_FLOAT_MAT4: {
        // Only whole matrices count, clipped to the uniform's size: 64 floats for an array of 3
        // send 3 matrices. GL_TRUE transposes, as the values are stored row by row.
        GLsizei n = GLsizei(f.size() / 16);
        if (!wholeArray && n > 1) n = 1;
        if (n > GLsizei(elements)) n = GLsizei(elements);
        if (n > 0) glUniformMatrix4fv(location, n, GL_TRUE, f.data());
        break;
    }
    case GL_FLOAT_MAT3: {
        float m[9];
        // A 4x4 value gives its upper left 3x3, floats 0-2, 4-6 and 8-10. Fewer than 9 floats
        // leave the uniform as it was.
        if (f.size() >= 16) {
            for (int r = 0; r < 3; r++)
                for (int c = 0; c < 3; c++) m[r * 3 + c] = f[size_t(r * 4 + c)];
        } else if (f.size() >= 9) {
            std::memcpy(m, f.data(), sizeof(m));
        } else {
            break;
        }
        glUniformMatrix3fv(location, 1, GL_TRUE, m);
        break;
    }
    case GL_FLOAT_VEC4: { float x[4] = {scalar(0), scalar(1), scalar(2), scalar(3)}; glUniform4fv(location, 1, x); break; }
    case GL_FLOAT_VEC3: { float x[3] = {scalar(0), scalar(1), scalar(2)}; glUniform3fv(location, 1, x); break; }
    case GL_FLOAT_VEC2: { float x[2] = {scalar(0), scalar(1)}; glUniform2fv(location, 1, x); break; }
    case GL_FLOAT:
        if (wholeArray && f.size() > 1) {
            GLsizei n = GLsizei(f.size() < elements ? f.size() : elements);
            glUniform1fv(location, n, f.data());
        } else {
            glUniform1f(location, scalar(0));
        }
        break;
    case GL_INT:
    case GL_BOOL:
        // An integer goes straight through, since a float would round values above 2^24; a float
        // is truncated, 2.7 to 2.
        glUniform1i(location, v.kind == KindInt ? v.integer : GLint(scalar(0)));
        break;
    default: break;
    }
}

void GLEffect::send(bool) {
    if (current < 0) return;
    Variant* v = pickVariant();
    variantInUse = v;
    device->effectProgram = &v->program;
    // glUniform calls act on the program in use, so this must come before the loop.
    gl::glUseProgram(v->program.id);
    for (Uniform& u : v->uniforms) {
        if (u.type == GL_SAMPLER_2D) {
            if (u.unit < 0) continue;
            auto it = values.find(u.name);
            device->bindEffectTexture(GLuint(u.unit), it != values.end() ? it->second.texture : nullptr, u.sampler);
            glUniform1i(u.location, u.unit);
            continue;
        }
        auto whole = values.find(u.name);
        // The whole array goes first, so a value set for a single element wins over it, whichever
        // was set last. Names without a value keep what the program already holds.
        if (whole != values.end()) sendUniform(u, whole->second, u.location, uint32_t(u.size), true);
        for (size_t e = 0; e < u.elementLocations.size(); e++) {
            auto one = values.find(u.elementNames[e]);
            if (one != values.end()) sendUniform(u, one->second, u.elementLocations[e], 1, false);
        }
    }
}

}  // namespace gpu
