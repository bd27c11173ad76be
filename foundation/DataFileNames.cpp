/*
 * Tests pack names and paths as plain text before a caller joins them to a folder; the disk is not
 * consulted.
 */
#include "foundation/DataFileNames.h"

#include <cstdio>
#include <cstring>

bool isSafePackName(const String& pack) {
    return std::strpbrk(pack.data, "/\\:*?") == nullptr && std::strstr(pack.data, "..") == nullptr;
}

bool isSafePackPath(const String& path) {
    const char* p = path.data;
    if (p[0] == '/' || p[0] == '\\') return false;
    if (((p[0] >= 'a' && p[0] <= 'z') || (p[0] >= 'A' && p[0] <= 'Z')) && p[1] == ':') return false;
    // No ".." component, with either separator.
    const char* start = p;
    for (const char* c = p;; ++c) {
        // The terminator ends a component like a separator does, so a final ".." as in "Maps/.."
        // is refused too.
        if (*c == '/' || *c == '\\' || *c == 0) {
            // Only a component of exactly two dots counts; "a..b" passes.
            if (c - start == 2 && start[0] == '.' && start[1] == '.') return false;
            if (*c == 0) break;
            start = c + 1;
        }
    }
    return true;
}

bool checkDataFileName(const String& pack, const String& file) {
    if (isSafePackName(pack) && isSafePackPath(file)) return true;
    std::printf("Refused data file name %s::%s\n", pack.c_str(), file.c_str());
    std::fflush(stdout);
    return false;
}
