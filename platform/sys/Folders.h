#pragma once
// The user's folders and directory listing.
#include <string>
#include <vector>

namespace sys {

// The working directory, without a trailing separator.
std::string currentDirectory();
// XDG_DOCUMENTS_DIR, else $HOME/Documents; no trailing separator.
std::string documentsDirectory();
// XDG_DATA_HOME, else $HOME/.local/share; no trailing separator.
std::string localDataDirectory();

// Creates one folder level; true when it exists afterwards.
bool makeDirectory(const std::string& path);
// Creates the folder and any missing parents; true when it exists afterwards.
bool makeDirectories(const std::string& path);

struct DirectoryItem {
    std::string name;
    bool isDirectory;
};

// Items of folder whose names match pattern ('*' any run, '?' one byte,
// ASCII case ignored as on the system the data came from), sorted by name
// in byte order. "." and ".." are left out. A missing folder gives nothing.
std::vector<DirectoryItem> listDirectory(const std::string& folder, const std::string& pattern);

bool matchWildcard(const char* pattern, const char* name);

} // namespace sys
