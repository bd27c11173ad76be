#pragma once
// File paths on Linux for data made on a case-insensitive file system with
// "\" separators.
#include <cstdio>
#include <string>

namespace sys {

// "\" becomes "/".
std::string normalisePath(const char* path);

// The normalised path; when it does not exist as written, each component is
// looked up case-insensitively in its folder. Components that cannot be found
// are kept as written, so the result can name a file still to be created.
std::string resolvePath(const char* path);

// The path to write a file at: each existing component matched as resolvePath
// matches it, missing folders created as named. Empty when the path is empty
// or a folder cannot be made. Every writer opens, checks, renames and removes
// through the one path this returns.
std::string resolveWritePath(const char* path);

// fopen on the resolved path.
FILE* openFile(const char* path, const char* mode);

bool pathExists(const std::string& path);
bool isDirectory(const std::string& path);

} // namespace sys
