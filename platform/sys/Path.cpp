/*
 * Turns paths written with either separator and in any letter case into paths that work on a
 * case-sensitive file system. resolvePath normalises the separators and returns early when the
 * result exists; otherwise it rebuilds the path part by part, asking findFolded for the real
 * spelling. resolveWritePath adds the missing parent folders to that result, while openFile hands
 * it straight to fopen. Nothing is cached between calls.
 */
#include "platform/sys/Path.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace sys {

std::string normalisePath(const char* path) {
    std::string result(path ? path : "");
    for (char& c : result)
        if (c == '\\') c = '/';
    return result;
}

bool pathExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

bool isDirectory(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {

// The entry of folder whose name equals name ignoring ASCII case; the
// byte-wise smallest when several match, so the choice is stable.
bool findFolded(const std::string& folder, const std::string& name, std::string& found) {
    // An empty folder means the path is relative and its first part is being looked up, so the
    // working directory is read.
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return false;
    bool any = false;
    while (dirent* entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, name.c_str()) != 0) continue;
        if (!any || found.compare(entry->d_name) > 0) found = entry->d_name;
        any = true;
    }
    ::closedir(dir);
    return any;
}

} // namespace

std::string resolvePath(const char* path) {
    std::string normal = normalisePath(path);
    if (normal.empty() || pathExists(normal)) return normal;

    std::string result;
    bool resolving = true;
    size_t start = 0;
    for (;;) {
        size_t slash = normal.find('/', start);
        std::string part = normal.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // result is empty or ends in '/', so result + part is a complete path. Empty parts (a
        // leading or doubled slash), "." and ".." are copied unchanged. After the first part that
        // cannot be found the lookups stop, since nothing below it can exist.
        if (resolving && !part.empty() && part != "." && part != ".." && !pathExists(result + part)) {
            std::string found;
            if (findFolded(result, part, found)) part = found;
            else resolving = false;
        }
        result += part;
        if (slash == std::string::npos) break;
        result += '/';
        start = slash + 1;
    }
    return result;
}

std::string resolveWritePath(const char* path) {
    std::string resolved = resolvePath(path);
    if (resolved.empty() || resolved.back() == '/') return std::string();
    // Searching from index 1 skips the root slash: "/a/b/c" checks "/a", then "/a/b".
    for (size_t slash = resolved.find('/', 1); slash != std::string::npos; slash = resolved.find('/', slash + 1)) {
        const std::string folder = resolved.substr(0, slash);
        if (isDirectory(folder)) continue;
        // A failed mkdir is accepted if the folder exists by now, for example because another
        // process made it in between.
        if (::mkdir(folder.c_str(), 0755) != 0 && !isDirectory(folder)) return std::string();
    }
    return isDirectory(resolved) ? std::string() : resolved;
}

FILE* openFile(const char* path, const char* mode) {
    std::string resolved = resolvePath(path);
    if (resolved.empty()) return nullptr;
    FILE* file = std::fopen(resolved.c_str(), mode);
    // A folder opens for reading on Linux; it is not a file.
    if (file && isDirectory(resolved)) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

} // namespace sys
