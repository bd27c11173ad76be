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
// Whether openDataFile(pack, file) finds a file in one of its places; tries
// nothing, so that optional files can be looked for without a message.
bool dataFileExists(const String& pack, const String& file);
// The same for openDataFile(key): a member of a package archive, or a loose
// file that the pack lists and that is there.
bool dataFileExists(FileKey key);
FileStream* openConfigFile(const String& name);
// The same, starting at place *next (0 the first; the working directory's
// "Config/", the user's application-data folder, the pack "Global") and
// trying only files that exist, so nothing is printed for missing ones. On
// return *next is the place after the one that opened, *where names that file.
FileStream* openConfigFile(const String& name, unsigned* next, String* where);
FileStream* createConfigFile(const String& name);
// A new file of a pack: in the pack's loose folder in "Data/" when it has one,
// else (or when that cannot be written) in the pack's folder in the user's
// documents; "Config" in the user's application-data folder, else in the
// start folder's "Config/". Paths go through writePath.
FileStream* createDataFile(const String& pack, const String& file);
// Where createDataFile writes first (through writePath): the pack's loose
// folder in "Data/" when it has one, so that the listings find the file, else
// the user's folder of the pack in the documents folder; "Config" the user's
// application-data folder. Empty for a refused name or a folder that cannot
// be made.
String dataWritePath(const String& pack, const String& file);
// The same path, with the folders that exist matched as writePath matches
// them, but nothing made: where a file would be written, to look whether it
// is there. Empty for a refused name.
String dataWritePlace(const String& pack, const String& file);
// The pack's folder in the working directory's "Data/" when it was there as
// the pack index was built and is gone now, else empty. A file written now
// would go to the user's documents, where the lists stop looking once the
// folder is back.
String lostPackFolder(const String& pack);
// Lists the pack's sub-folder in the working directory's "Data/", else in the
// user's documents; false (entries untouched) when the pack has no folder.
bool listDataFiles(const String& pack, const String& subFolder, std::list<DirectoryEntry>& entries,
                   const String& pattern);
