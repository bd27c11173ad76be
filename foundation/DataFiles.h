#pragma once
// Opening data and configuration files: each operation tries a fixed list of
// places and returns the first stream that opens (owned by the caller), or null.
#include <list>

#include "foundation/DirectoryEntry.h"
#include "foundation/FileKey.h"
#include "foundation/FileStream.h"
#include "foundation/String.h"

// file is the path in the pack without a leading "/", e.g. "Maps/" + name.
FileStream* openDataFile(const String& pack, const String& file);
FileStream* openDataFile(FileKey key);
FileStream* openConfigFile(const String& name);
FileStream* createConfigFile(const String& name);
FileStream* createDataFile(const String& pack, const String& file);
// Where createDataFile writes (through writePath): the pack's loose folder in
// "Data/" when it has one, so that the listings find the file, else the
// user's folder of the pack in the documents folder; "Config" the user's
// application-data folder. Empty for a refused name or a folder that cannot
// be made.
String dataWritePath(const String& pack, const String& file);
// Lists the pack's sub-folder in the working directory's "Data/", else in the
// user's documents; false (entries untouched) when the pack has no folder.
bool listDataFiles(const String& pack, const String& subFolder, std::list<DirectoryEntry>& entries,
                   const String& pattern);
