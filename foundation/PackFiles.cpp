/*
 * Writes files into a pack's folder and, as a separate step, enters them in the pack's files.dat
 * and its record in the index. copyToDataFile() and addPackFiles() both write through
 * replaceFile(), which builds a temporary file and renames it over the target. addPackFiles()
 * reads the old list, adds what is new to it and writes the whole list back.
 */
#include "foundation/PackFiles.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>

#include "foundation/DataFiles.h"
#include "foundation/FileKey.h"
#include "foundation/FileStream.h"
#include "foundation/Folders.h"
#include "foundation/PackIndex.h"

namespace {

void report(const String& text) {
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

long sizeOnDisk(const String& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? long(info.st_size) : -1;
}

// Reads from the present position to the end; nothing left is a success with no bytes, a short
// read a failure.
bool readAll(Stream& in, std::vector<char>& bytes) {
    const int left = in.size() - in.tell();
    if (left < 0) return false;
    bytes.resize(size_t(left));
    try {
        return left == 0 || in.read(bytes.data(), 1, unsigned(left)) == unsigned(left);
    } catch (const StreamError&) {
        return false;
    }
}

struct ListEntry {
    uint32_t hash;
    std::string path;
};

// The records of a "files.dat"; false when it is cut short.
bool parseFileList(const std::vector<char>& bytes, std::vector<ListEntry>& entries) {
    // An empty file is an empty list. Otherwise a 4-byte count is followed by records of a 4-byte
    // hash and a zero-ended path, so a list with the one entry "a/b" takes 12 bytes.
    if (bytes.empty()) return true;
    if (bytes.size() < 4) return false;
    uint32_t count;
    std::memcpy(&count, bytes.data(), 4);
    size_t at = 4;
    for (uint32_t i = 0; i < count; ++i) {
        // Five bytes are the shortest record: the hash and the zero of an empty path.
        if (bytes.size() - at < 5) return false;
        ListEntry entry;
        std::memcpy(&entry.hash, bytes.data() + at, 4);
        const char* path = bytes.data() + at + 4;
        const void* zero = std::memchr(path, 0, bytes.size() - at - 4);
        if (!zero) return false;
        entry.path.assign(path, size_t((const char*)zero - path));
        at = size_t((const char*)zero - bytes.data()) + 1;
        entries.push_back(entry);
    }
    return true;
}

}  // namespace

bool replaceFile(const String& path, const void* bytes, size_t size) {
    const String target = path.empty() ? String() : writePath(path);
    const String temporary = target.empty() ? String() : writePath(target + ".tmp");
    if (temporary.empty()) return false;
    bool written = true;
    try {
        FileStream out(temporary, 2);
        if (size && out.write(bytes, 1, unsigned(size)) != unsigned(size)) written = false;
        out.close();
    } catch (const StreamError&) {
        return false;  // not created
    }
    // The size on disk is compared too, so that a short file does not replace the target.
    if (written && sizeOnDisk(temporary) != long(size)) written = false;
    if (written && std::rename(temporary.c_str(), target.c_str()) != 0) written = false;
    if (!written) std::remove(temporary.c_str());
    return written;
}

bool copyToDataFile(Stream& in, const String& pack, const String& file) {
    std::vector<char> bytes;
    if (!readAll(in, bytes)) return false;
    const String target = dataWritePath(pack, file);
    if (target.empty() || !replaceFile(target, bytes.data(), bytes.size())) {
        report("Cannot write " + pack + "::" + file);
        return false;
    }
    return true;
}

bool addPackFiles(const String& pack, const std::vector<String>& files) {
    const String listPath = dataWritePath(pack, "files.dat");
    if (listPath.empty()) return false;
    // A loose pack's list names its files from "Data/" on (the pack's folder
    // first); a user pack's list from the pack's own folder.
    const String folder = listPath.substr(0, listPath.length - 9);
    String base = folder;
    if (fileExists(programFolder() + "Data/" + pack)) {
        // For a folder "x/Data/p/" the closing slash goes first and then the last name, leaving
        // "x/Data/"; the entries then begin with "p/".
        const std::string f(folder.c_str(), folder.length - 1);
        base = String(f.substr(0, f.find_last_of('/') + 1).c_str());
    }

    std::vector<char> bytes;
    std::vector<ListEntry> entries;
    if (fileExists(listPath)) {
        bool read = false;
        try {
            FileStream in(listPath, 1);
            read = readAll(in, bytes);
        } catch (const StreamError&) {
        }
        // Stopping here keeps the damaged list as it is; writing would lose the records that could
        // not be read.
        if (!read || !parseFileList(bytes, entries)) {
            report("Cannot add to the damaged file list " + listPath);
            return false;
        }
    }
    PackInfo& info = getPackInfo(hashName(pack));
    if (info.name.empty()) {
        info.name = pack;
        for (uint32_t i = 0; i < info.name.length; ++i)
            if (info.name.data[i] >= 'A' && info.name.data[i] <= 'Z') info.name.data[i] = char(info.name.data[i] - 'A' + 'a');
    }
    bool changed = false;
    for (const String& file : files) {
        const uint32_t hash = fileHashOf(hashPackFile(pack, "/" + file));
        const String full = dataWritePath(pack, file);
        // The path is cut at base.length below, so it must be longer than that.
        if (full.empty() || full.length <= base.length) continue;
        // Set even for a file already listed, so the index points at the path from
        // dataWritePath().
        info.files[hash] = full;
        // Entries added in this call are searched as well, so a name given twice is listed once.
        bool listed = false;
        for (const ListEntry& e : entries) listed = listed || e.hash == hash;
        if (listed) continue;
        entries.push_back({hash, std::string(full.c_str() + base.length)});
        changed = true;
    }
    if (!changed) return true;

    std::vector<char> out(4);
    const uint32_t count = uint32_t(entries.size());
    std::memcpy(out.data(), &count, 4);
    for (const ListEntry& e : entries) {
        const char* h = (const char*)&e.hash;
        out.insert(out.end(), h, h + 4);
        // The + 1 takes the path's closing zero along, which parseFileList() needs to find the
        // end.
        out.insert(out.end(), e.path.c_str(), e.path.c_str() + e.path.size() + 1);
    }
    if (!replaceFile(listPath, out.data(), out.size())) {
        report("Cannot write " + listPath);
        return false;
    }
    return true;
}
