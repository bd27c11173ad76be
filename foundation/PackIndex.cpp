/*
 * Builds one index of all packs in memory and answers look-ups from it. The build reads the
 * archives in the program folder first, then the folders under "Data/", then the user's documents.
 * Sources whose names hash alike share one PackInfo, so a loose path listed later replaces an
 * earlier one for the same file. Archive members go to packageEntries, loose files to the files
 * map of their pack. The query functions call ensureBuilt first, so callers need no explicit
 * start. Nothing here locks the maps, so threads must not build and query at once.
 */
#include "foundation/PackIndex.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "foundation/DataFileNames.h"
#include "foundation/FileStream.h"
#include "foundation/Folders.h"

std::map<uint32_t, PackInfo> packs;
std::map<FileKey, PackageEntry> packageEntries;
bool packIndexBuilt = false;

namespace {

// Gives the list functions something to refer to when the pack is unknown, as they return
// references.
const std::vector<FileKey> noKeys;

String lowerCase(const String& s) {
    String out(s);
    for (uint32_t i = 0; i < out.length; ++i)
        if (out.data[i] >= 'A' && out.data[i] <= 'Z') out.data[i] = (char)(out.data[i] - 'A' + 'a');
    return out;
}

void report(const char* what, const String& path) {
    std::printf("%s %s\n", what, path.c_str());
    std::fflush(stdout);
}

// Reads from the current position to the end of the stream. Counts read from
// the file are checked against the bytes that are left before anything is
// read or allocated.
class IndexReader {
public:
    explicit IndexReader(Stream& stream) : stream(stream) {
        int rest = stream.size() - stream.tell();
        left = rest > 0 ? (uint32_t)rest : 0;
    }
    bool u32(uint32_t& value) { return bytes(&value, 4); }
    bool bytes(void* destination, uint32_t count) {
        if (count > left) return false;
        if (count && stream.read(destination, 1, count) != count) {
            // After a short read the position is no longer known, so zero makes later non-empty
            // reads fail too.
            left = 0;
            return false;
        }
        left -= count;
        return true;
    }
    uint32_t left;

private:
    Stream& stream;
};

// Reads a count and that many keys; false when the file ends first.
bool readKeyList(IndexReader& in, std::vector<FileKey>& keys) {
    uint32_t count;
    if (!in.u32(count)) return false;
    bool complete = (uint64_t)count * 8 <= in.left;
    // A short list still yields its whole keys: with a count of 5 and 27 bytes left, 3 keys are
    // read and the result is false.
    if (!complete) count = in.left / 8;
    size_t first = keys.size();
    keys.resize(first + count);
    return in.bytes(keys.data() + first, count * 8) && complete;
}

// Returns false when the archive ended before its stated contents.
bool readArchive(Stream& stream, PackInfo& pack) {
    IndexReader in(stream);
    uint32_t version, revision = 0, count;
    if (!in.u32(version)) return false;
    // Archives of version 0 or 1 have no revision field and count as revision 0.
    if (version > 1 && !in.u32(revision)) return false;
    if (!in.u32(count)) return false;

    bool complete = (uint64_t)count * 16 <= in.left;
    if (!complete) count = in.left / 16;
    std::vector<uint32_t> records((size_t)count * 4);
    if (!in.bytes(records.data(), count * 16)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t* r = &records[(size_t)i * 4];
        // A record is four 32-bit words: low half of the key, high half, block and size.
        FileKey key = ((FileKey)r[1] << 32) | r[0];
        auto found = packageEntries.find(key);
        if (found == packageEntries.end()) {
            packageEntries.emplace_hint(found, key, PackageEntry{pack.name, revision, r[2], r[3]});
        } else if (revision >= found->second.revision) {
            // An equal revision replaces too, so among equals the archive read last wins.
            found->second = PackageEntry{pack.name, revision, r[2], r[3]};
        }
    }
    if (!complete) return false;
    // The lists are stored in this order, and a truncated one stops the reading of those after it.
    return readKeyList(in, pack.maps) && readKeyList(in, pack.vehicles) && readKeyList(in, pack.activities);
}

// Reads a "files.dat"; each path is stored as base + path. Returns false when
// the file ended before its stated number of records.
bool readFileList(Stream& stream, PackInfo& pack, const String& base) {
    IndexReader in(stream);
    uint32_t count;
    if (!in.u32(count)) return false;
    std::vector<char> rest(in.left + 1, '\0');
    in.bytes(rest.data(), in.left);
    const char* p = rest.data();
    // Leaves out the extra zero byte, so a last path without its own zero counts as truncated.
    const char* end = p + rest.size() - 1;
    for (uint32_t i = 0; i < count; ++i) {
        if (end - p < 5) return false;  // a hash and at least the zero byte
        uint32_t hash;
        std::memcpy(&hash, p, 4);
        const char* path = p + 4;
        const char* zero = (const char*)std::memchr(path, 0, (size_t)(end - path));
        if (!zero) return false;
        p = zero + 1;
        String relative(path);
        if (!isSafePackPath(relative)) {
            report("Refused data file path", relative);
            // p already stands on the next record, so one refused path does not cost the rest.
            continue;
        }
        pack.files[hash] = base + relative;
    }
    return true;
}

void readFileListAt(const String& path, PackInfo& pack, const String& base) {
    if (!fileExists(path)) return;  // a pack without "files.dat" is skipped silently
    std::unique_ptr<FileStream> stream;
    try {
        stream.reset(new FileStream(path, 1));
    } catch (const StreamError&) {
        return;
    }
    if (!readFileList(*stream, pack, base)) report("Truncated pack file list", path);
}

void ensureBuilt() {
    if (!packIndexBuilt) buildPackIndex();
}

}  // namespace

void buildPackIndex() {
    if (packIndexBuilt) return;
    const String program = programFolder();

    for (const DirectoryEntry& entry : listDirectory(program, "*.000")) {
        // "Rome.000" has 8 characters, of which the first 4 are kept as the pack's name.
        String base = entry.name.substr(0, entry.name.length >= 4 ? entry.name.length - 4 : 0);
        PackInfo& pack = packs[hashName(base)];
        pack.name = lowerCase(base);
        std::unique_ptr<FileStream> stream;
        try {
            stream.reset(new FileStream(program + entry.name, 1));
        } catch (const StreamError&) {
            continue;
        }
        if (!readArchive(*stream, pack)) report("Truncated package archive", program + entry.name);
    }

    const String data = program + "Data/";
    for (const DirectoryEntry& entry : listDirectory(data, "*")) {
        if (!entry.isDirectory) continue;
        PackInfo& pack = packs[hashName(entry.name)];
        pack.name = lowerCase(entry.name);
        pack.looseFolder = data + entry.name;
        // The base here is "Data/" itself, so listed paths must name the pack's folder; for the
        // user's packs below, the base is the pack's own folder.
        readFileListAt(data + entry.name + "/files.dat", pack, data);
    }

    const String documents = userDocumentsFolder();
    for (const DirectoryEntry& entry : listDirectory(documents, "*")) {
        if (!entry.isDirectory) continue;
        PackInfo& pack = packs[hashName(entry.name)];
        pack.name = lowerCase(entry.name);
        String base = documents + "/" + entry.name + "/";
        readFileListAt(base + "files.dat", pack, base);
    }

    packIndexBuilt = true;
}

// References handed out by getPackInfo and the list functions are invalid after this.
void resetPackIndex() {
    packs.clear();
    packageEntries.clear();
    packIndexBuilt = false;
}

// An unknown hash adds an empty pack, so there is always something to refer to; findPack looks
// without adding.
PackInfo& getPackInfo(uint32_t packHash) {
    ensureBuilt();
    return packs[packHash];
}

// Gives "" for an unknown pack or file. A member found only in an archive gives "" as well, as
// packageEntries is not consulted.
String dataFilePath(FileKey key) {
    ensureBuilt();
    auto pack = packs.find(packHashOf(key));
    if (pack == packs.end()) return String();
    auto file = pack->second.files.find(fileHashOf(key));
    return file == pack->second.files.end() ? String() : file->second;
}

static const PackInfo* findPack(const String& packName) {
    ensureBuilt();
    auto pack = packs.find(hashName(packName));
    return pack == packs.end() ? nullptr : &pack->second;
}

const std::vector<FileKey>& packMapList(const String& packName) {
    const PackInfo* pack = findPack(packName);
    return pack ? pack->maps : noKeys;
}

const std::vector<FileKey>& packVehicleList(const String& packName) {
    const PackInfo* pack = findPack(packName);
    return pack ? pack->vehicles : noKeys;
}

const std::vector<FileKey>& packActivityList(const String& packName) {
    const PackInfo* pack = findPack(packName);
    return pack ? pack->activities : noKeys;
}

// The names come in the order of their hashes, not alphabetically.
void listPacks(std::vector<String>& names) {
    ensureBuilt();
    names.clear();
    for (const auto& pack : packs) names.push_back(pack.second.name);
}
