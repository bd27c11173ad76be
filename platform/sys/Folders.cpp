/*
 * Finds the user's folders, creates directories and lists their contents. The documents and data
 * lookups prefer an environment variable and fall back to a path below the home directory.
 * Functions that are given a path send it through resolvePath before they touch the disk, and
 * listDirectory filters the names it reads with matchWildcard, which works on strings alone.
 */
#include "platform/sys/Folders.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/sys/Path.h"

namespace sys {

namespace {

// A path made only of slashes keeps one, so the root does not become an empty string.
std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string homeDirectory() {
    const char* home = std::getenv("HOME");
    return home && *home ? withoutTrailingSlash(home) : std::string(".");
}

} // namespace

std::string currentDirectory() {
    std::vector<char> buffer(4096);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size())) return buffer.data();
        // ERANGE means the buffer was too small, so it doubles and the call is repeated. A larger
        // buffer would not cure other errors.
        if (errno != ERANGE) return ".";
        buffer.resize(buffer.size() * 2);
    }
}

std::string documentsDirectory() {
    const char* docs = std::getenv("XDG_DOCUMENTS_DIR");
    if (docs && *docs) return withoutTrailingSlash(docs);
    return homeDirectory() + "/Documents";
}

std::string localDataDirectory() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data) return withoutTrailingSlash(data);
    return homeDirectory() + "/.local/share";
}

bool makeDirectory(const std::string& path) {
    std::string resolved = resolvePath(path.c_str());
    if (::mkdir(resolved.c_str(), 0755) == 0) return true;
    // mkdir also fails when the path exists, so an existing directory counts as success and a
    // plain file does not.
    return isDirectory(resolved);
}

bool makeDirectories(const std::string& path) {
    std::string resolved = resolvePath(path.c_str());
    // Starting at index 1 skips the root slash. For a resolved /a/b/c the loop makes /a and /a/b,
    // and the last part follows below. A parent that cannot be made shows up as a failure there.
    for (size_t slash = resolved.find('/', 1); slash != std::string::npos; slash = resolved.find('/', slash + 1)) {
        std::string parent = resolved.substr(0, slash);
        if (!isDirectory(parent)) ::mkdir(parent.c_str(), 0755);
    }
    if (::mkdir(resolved.c_str(), 0755) == 0) return true;
    return isDirectory(resolved);
}

bool matchWildcard(const char* pattern, const char* name) {
    // Iterative match with one backtrack point for the last '*'.
    const char* starPattern = nullptr;
    const char* starName = nullptr;
    while (*name) {
        if (*pattern == '*') {
            starPattern = ++pattern;
            starName = name;
        } else if (*pattern == '?' ||
                   (*pattern && std::tolower((unsigned char)*pattern) == std::tolower((unsigned char)*name))) {
            ++pattern;
            ++name;
        } else if (starPattern) {
            // Dead end: the last star takes in one more character and matching resumes behind it.
            // With "*ab" and "aab", the first try fails at the second a, the next one succeeds.
            // Earlier stars need no retry, because the last one can absorb whatever they would
            // have.
            pattern = starPattern;
            name = ++starName;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    // "name.*" also matches "name" itself.
    if (pattern[0] == '.' && pattern[1] == '*') {
        pattern += 2;
        while (*pattern == '*') ++pattern;
    }
    return *pattern == 0;
}

std::vector<DirectoryItem> listDirectory(const std::string& folder, const std::string& pattern) {
    std::vector<DirectoryItem> items;
    std::string resolved = resolvePath(folder.c_str());
    if (resolved.empty()) resolved = ".";
    DIR* dir = ::opendir(resolved.c_str());
    // A folder that cannot be opened gives the same empty list as one without matches.
    if (!dir) return items;
    std::string wildcard = normalisePath(pattern.c_str());
    if (wildcard == "*.*") wildcard = "*";
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (!matchWildcard(wildcard.c_str(), name.c_str())) continue;
        bool directory;
        // The entry type usually settles it without another system call. DT_LNK and DT_UNKNOWN do
        // not say whether a directory lies behind the name, so those are looked up.
        if (entry->d_type == DT_DIR) directory = true;
        else if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) directory = isDirectory(resolved + "/" + name);
        else directory = false;
        items.push_back({name, directory});
    }
    ::closedir(dir);
    // readdir promises no order. The sort goes by byte value, so "B" comes before "a", although
    // matching ignores case.
    std::sort(items.begin(), items.end(),
              [](const DirectoryItem& a, const DirectoryItem& b) { return a.name < b.name; });
    return items;
}

} // namespace sys
