#pragma once
// Adding files to a pack: a copy of a file written into the pack's folder, and
// new entries in the pack's "files.dat", so that look-ups by key find them now
// and after a restart. Both write into the folder that dataWritePath names.
#include <vector>

#include "foundation/Stream.h"
#include "foundation/String.h"

// Writes bytes to path (resolved by writePath) through path + ".tmp", which
// replaces the old file only once it is complete; false, with the old file
// intact and no temporary file left, when that fails.
bool replaceFile(const String& path, const void* bytes, size_t size);

// The rest of the stream as the pack's file (replaceFile); false when the
// stream cannot be read or the file cannot be written.
bool copyToDataFile(Stream& in, const String& pack, const String& file);

// Lists files of the pack (paths within the pack, "Maps/x.png") in the
// "files.dat" of its folder and in the running pack index; files listed
// already are skipped. A "files.dat" that cannot be read whole is left as it
// is (reported); false then, or when it cannot be written.
bool addPackFiles(const String& pack, const std::vector<String>& files);
