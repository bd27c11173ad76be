/*
 * Implements an effect that draws nothing: setters keep the latest value per parameter name and
 * log the call on the device, so a test can check either the end state or the order of calls.
 * Techniques and constants come from the parsed source. The pass calls are just logged, with no
 * check that they pair up. The device is held by plain pointer and must outlive the effect's use.
 */
#include "platform/gpu/RecordingEffect.h"
#include "platform/gpu/RecordingDevice.h"

namespace gpu {

RecordingEffect::RecordingEffect(RecordingDevice* device_, EffectSource source_)
    : source(std::move(source_)), device(device_) {
    // The first technique is preselected; with none in the source the name stays empty and begin
    // returns 0. This reads the member because source_ has already been moved from.
    if (!source.techniques.empty()) technique = source.techniques.front().name;
}

bool RecordingEffect::hasTechnique(const char* name) const { return name && source.technique(name) != nullptr; }

bool RecordingEffect::setTechnique(const char* name) {
    // An unknown or null name leaves the current technique in place, but the attempt is still
    // passed to the log.
    bool found = hasTechnique(name);
    if (found) technique = name;
    RecordedCall& c = device->record("effect.setTechnique");
    c.text = name ? name : "";
    c.ints = {found ? 1 : 0};
    c.object = this;
    return found;
}

uint32_t RecordingEffect::begin() {
    device->record("effect.begin").object = this;
    return technique.empty() ? 0 : 1;
}

void RecordingEffect::beginPass(uint32_t pass) {
    RecordedCall& c = device->record("effect.beginPass");
    c.ints = {pass};
    c.object = this;
}

void RecordingEffect::commitChanges() { device->record("effect.commitChanges").object = this; }
void RecordingEffect::endPass() { device->record("effect.endPass").object = this; }
void RecordingEffect::end() { device->record("effect.end").object = this; }

void RecordingEffect::keep(const char* call, const char* name, const float* data, size_t count) {
    std::vector<float>& v = values[name];
    v.assign(data, data + count);
    RecordedCall& c = device->record(call);
    // The value is stored before this check, so values stays current even while recording is off.
    if (!device->recording) return;
    c.text = name;
    c.floats = v;
    c.object = this;
}

void RecordingEffect::setMatrix(const char* name, const float m[16]) { keep("effect.setMatrix", name, m, 16); }
void RecordingEffect::setMatrixArray(const char* name, const float* m, uint32_t count) {
    keep("effect.setMatrixArray", name, m, size_t(count) * 16);
}
void RecordingEffect::setVector(const char* name, const float v[4]) { keep("effect.setVector", name, v, 4); }
void RecordingEffect::setFloat(const char* name, float value) { keep("effect.setFloat", name, &value, 1); }
void RecordingEffect::setFloatArray(const char* name, const float* v, uint32_t count) {
    keep("effect.setFloatArray", name, v, count);
}

void RecordingEffect::setInt(const char* name, int32_t value) {
    ints[name] = value;
    RecordedCall& c = device->record("effect.setInt");
    c.text = name;
    c.ints = {value};
    c.object = this;
}

void RecordingEffect::setTexture(const char* name, Texture* texture) {
    textures[name] = texture;
    RecordedCall& c = device->record("effect.setTexture");
    c.text = name;
    c.object = texture;
}

bool RecordingEffect::getInt(const char* name, int32_t* value) const {
    auto it = ints.find(name);
    if (it == ints.end()) {
        // A value set through setInt hides the source constant of the same name. value may be null
        // to ask just whether the name exists.
        auto c = source.constants.find(name);
        if (c == source.constants.end()) return false;
        if (value) *value = c->second;
        return true;
    }
    if (value) *value = it->second;
    return true;
}

}  // namespace gpu
