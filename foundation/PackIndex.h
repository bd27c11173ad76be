#pragma once
// The index of all packs: package archives ("*.000") in the working
// directory, loose packs under "Data/" and the user's packs in the documents
// folder. Built once, on the first query.
#include <cstdint>
#include <map>
#include <vector>

#include "foundation/FileKey.h"
#include "foundation/String.h"

// Member data of package archives starts at multiples of this many bytes.
const uint32_t packageBlockSize = 1280;

struct PackInfo {
    String name;                        // lower-cased
    String looseFolder;                 // its folder in "Data/" as found when the index was built, or ""
    std::map<uint32_t, String> files;   // file hash -> full path of the loose file
    std::vector<FileKey> maps;          // in archive order
    std::vector<FileKey> activities;
    std::vector<FileKey> vehicles;
};

struct PackageEntry {
    String packageName;  // lower-cased base name of the archive ("<name>.000")
    uint32_t revision;
    uint32_t block;      // data position in units of packageBlockSize
    uint32_t size;
};

extern std::map<uint32_t, PackInfo> packs;
extern std::map<FileKey, PackageEntry> packageEntries;
extern bool packIndexBuilt;

void buildPackIndex();
// Forgets the index, so that the next query builds it again (for tests and benchmarks).
void resetPackIndex();

PackInfo& getPackInfo(uint32_t packHash);
String dataFilePath(FileKey key);
const std::vector<FileKey>& packMapList(const String& packName);
const std::vector<FileKey>& packVehicleList(const String& packName);
const std::vector<FileKey>& packActivityList(const String& packName);
void listPacks(std::vector<String>& names);
