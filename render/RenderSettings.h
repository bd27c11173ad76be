#pragma once
// The display settings chosen in the start-up dialog, kept in "render.cfg" in
// the local application-data folder, and the display adapters offered there.
#include <cstdint>
#include <set>
#include <utility>
#include <vector>
#include "foundation/String.h"

class FileStream;

struct RenderSettings {
    static constexpr uint32_t Version = 560;
    static constexpr unsigned FileSize = 25;

    int32_t adapter = 0;
    int32_t adapterSignature = 0;  // -1: not computed yet
    uint8_t fullscreen = 1;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t anisotropy = 255;
    uint8_t antialiasing = 255;
    uint8_t normal = 0;
    uint8_t shadow = 0;
    uint8_t reflection = 0;
    uint8_t objects = 4;
    uint8_t textures = 3;
    uint8_t terrain = 3;

    RenderSettings() = default;

    // False (after four bytes) when the version is not 560. normal, shadow and
    // reflection always read as 0. Stream failures raise StreamError.
    bool read(FileStream& stream);
    void write(FileStream& stream);

    // "render.cfg" in the local application-data folder.
    static String filePath();
    // Reads filePath(); false when the file is missing, short or of another version.
    bool load();
    // Writes filePath(), creating the folder; false when it cannot be written.
    bool save() const;
};

struct AdapterInfo {
    String description;  // trimmed of spaces, tabs, CR and LF at both ends
    uint32_t signature = 0;
    uint8_t shaderModel = 0;
    uint8_t maxAntialias = 0;
    uint8_t maxAnisotropy = 0;
    std::set<std::pair<int16_t, int16_t>> modes;  // width, height; at least 800 x 600
};

// Whether the stored adapter still exists with the same description; a stored
// signature of -1 takes the current one.
bool checkAdapter(RenderSettings& settings);
std::vector<AdapterInfo> enumerateAdapters();
