/*
 * Writes a pack's files below its root, making folders as needed, and gathers the list entries
 * that the caller saves as files.dat.
 */
#include "tools/sample/SampleFiles.h"

#include <cstdio>
#include <filesystem>

namespace sample {

namespace fs = std::filesystem;

void Files::save(const std::string& path, const std::string& bytes) {
    const std::string full = root + path;
    std::error_code error;
    fs::create_directories(fs::path(full).parent_path(), error);
    FILE* f = std::fopen(full.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        std::fprintf(stderr, "Cannot write %s\n", full.c_str());
        ok = false;
    }
    // Closing flushes the buffered bytes, so a failed write may show only here.
    if (f && std::fclose(f) != 0) ok = false;
    add(path);
}

// "Maps/a.map" in pack "Sample" is listed as "/Maps/a.map" with "Sample/Maps/a.map".
void Files::add(const std::string& path) { list.add(("/" + path).c_str(), pack + "/" + path); }

}  // namespace sample
