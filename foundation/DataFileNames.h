#pragma once
// Pack names and file paths read from data files must stay inside the pack
// folders. Names that could leave them are refused.
#include "foundation/String.h"

// False for a name holding '/', '\', "..", ':', '*' or '?'.
bool isSafePackName(const String& pack);
// False for an absolute path ("/x", "\x", "C:..."), or one with a ".." component.
bool isSafePackPath(const String& path);
// Both checks; prints "Refused data file name <pack>::<file>" and returns false when one fails.
bool checkDataFileName(const String& pack, const String& file);
