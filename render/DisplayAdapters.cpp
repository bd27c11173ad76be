// The display adapters as the start-up dialog offers them, and the check that
// the stored adapter is still the same one.
#include <cstring>
#include <string>
#include "foundation/FileKey.h"
#include "platform/gpu/GpuSystem.h"
#include "render/RenderSettings.h"

// Compares the hash of the chosen adapter's description with the stored signature. A signature of
// -1 means none is stored yet: the present adapter is then recorded and accepted. An adapter that
// is absent or cannot be identified gives false.
bool checkAdapter(RenderSettings& settings) {
    gpu::System* system = gpu::createSystem();
    if (!system) return false;
    bool result = false;
    if (system->adapterCount() > uint32_t(settings.adapter)) {
        gpu::AdapterIdentifier id;
        if (system->adapterIdentifier(uint32_t(settings.adapter), &id)) {
            uint32_t hash = hashName(String(id.description));
            if (settings.adapterSignature == -1) {
                settings.adapterSignature = int32_t(hash);
                result = true;
            } else {
                // Compared as unsigned because a hash with its top bit set is stored as a negative
                // number: 0x80000001 becomes -2147483647.
                result = uint32_t(settings.adapterSignature) == hash;
            }
        }
    }
    system->release();
    return result;
}

// Text of blanks alone gives an empty string, as begin then reaches end.
static String trimmed(const char* text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t begin = 0, end = std::strlen(text);
    while (begin < end && blank(text[begin])) begin++;
    while (end > begin && blank(text[end - 1])) end--;
    return String(std::string(text + begin, end - begin).c_str());
}

// Each adapter gets an entry, even if its capabilities cannot be read, so a position in the list
// is the adapter number that checkAdapter expects.
std::vector<AdapterInfo> enumerateAdapters() {
    std::vector<AdapterInfo> adapters;
    gpu::System* system = gpu::createSystem();
    if (!system) return adapters;
    for (uint32_t i = 0; i < system->adapterCount(); i++) {
        AdapterInfo info;
        gpu::AdapterIdentifier id;
        system->adapterIdentifier(i, &id);
        info.description = trimmed(id.description);
        // Hashes the untrimmed description, as checkAdapter does; hashing the trimmed one would
        // break the match for padded names.
        info.signature = hashName(String(id.description));
        gpu::DeviceCaps caps;
        if (system->deviceCaps(i, &caps)) {
            // The major version is in the second byte: 0xFFFE0300 gives 3.
            info.shaderModel = uint8_t((caps.vertexShaderVersion >> 8) & 0xFF);
            info.maxAnisotropy = caps.anisotropicFilter ? uint8_t(caps.maxAnisotropy & 0xFF) : 0;
        }
        // Tried from the highest down, so the first supported count is the maximum.
        for (uint32_t samples : {16u, 8u, 4u, 2u})
            if (system->checkMultiSample(i, samples, nullptr)) {
                info.maxAntialias = uint8_t(samples);
                break;
            }
        for (const gpu::DisplayMode& m : system->displayModes(i))
            if (m.format == gpu::Format::X8R8G8B8 && m.width > 799 && m.height > 599)
                info.modes.insert({int16_t(m.width), int16_t(m.height)});
        adapters.push_back(info);
    }
    system->release();
    return adapters;
}
