#pragma once
#include "foundation/String.h"

// One item of a directory listing.
struct DirectoryEntry {
    String name;  // without its folder
    bool isDirectory = false;
};
