/*
 * Turns a pack and file name, or a file key, into an open stream by trying places in a fixed
 * order. Lookups that need the pack index build it on first use, and the functions taking a pack
 * check its name before joining it to a folder. Opening goes through attempt, which turns a
 * failure into null so that the next place can be tried. Archive members come back as a window on
 * the archive's own file. Writers pass their paths through writePath first and prefer folders that
 * already exist.
 */
#include "foundation/DataFiles.h"

#include <cstdio>
#include <cstring>

#include "foundation/DataFileNames.h"
#include "foundation/FileKeyName.h"
#include "foundation/Folders.h"
#include "foundation/PackIndex.h"
#include "platform/sys/Path.h"

namespace {

// Mode 1 is used for all reading here and mode 2 for all writing. Only StreamError becomes null;
// other exceptions pass through to the caller.
FileStream* attempt(const String& path, int mode) {
    try {
        return new FileStream(path, mode);
    } catch (const StreamError&) {
        return nullptr;
    }
}

// The member of its package archive, or null. A member that does not lie
// inside its archive is damaged and is not opened.
FileStream* attemptMember(const PackageEntry& entry, FileKey key) {
    FileStream* stream = attempt(entry.packageName + ".000", 1);
    if (!stream) return nullptr;
    // Widened before the multiplication, so that a large block number cannot wrap round and slip
    // past the bounds check below.
    uint64_t start = (uint64_t)entry.block * packageBlockSize;
    if (start + entry.size > (uint64_t)stream->size()) {
        std::printf("Damaged package member %.8x %.8x in %s.000\n", packHashOf(key), fileHashOf(key),
                    entry.packageName.c_str());
        std::fflush(stdout);
        delete stream;
        return nullptr;
    }
    // The window must be set after the check above, which proves that start + size lies within the
    // archive.
    stream->setWindow((int)start, (int)entry.size);
    return stream;
}

FileStream* attemptPackage(FileKey key) {
    auto found = packageEntries.find(key);
    return found == packageEntries.end() ? nullptr : attemptMember(found->second, key);
}

// Unlike a pack name, a pattern may hold '*' and '?'; separators and ".." are refused because the
// pattern must stay within the one folder being listed.
bool isSafePattern(const String& pattern) {
    return std::strpbrk(pattern.data, "/\\") == nullptr && std::strstr(pattern.data, "..") == nullptr;
}

}  // namespace

namespace {

// The order decides which copy wins. For "Config" the user's copy comes before the program's, and
// archives are not searched. For "Custom" a loose file beats an archived one; for other packs the
// archive comes first, then "Data/", then the user's documents.
FileStream* findDataFile(const String& pack, const String& file) {
    FileStream* stream = nullptr;
    if (pack == "Config") {
        if ((stream = attempt(userAppDataFolder(false) + file, 1))) return stream;
        return attempt(programFolder() + "Config/" + file, 1);
    }
    if (pack == "Custom" && (stream = attempt(programFolder() + "Data/Custom/" + file, 1))) return stream;
    // Archive keys are hashed with a leading "/", so the file "Maps/a" is looked up as "/Maps/a".
    // The callers pass it without one.
    if ((stream = attemptPackage(hashPackFile(pack, "/" + file)))) return stream;
    if ((stream = attempt(programFolder() + "Data/" + pack + "/" + file, 1))) return stream;
    return attempt(userDocumentsFolder() + pack + "/" + file, 1);
}

}  // namespace

FileStream* openDataFile(const String& pack, const String& file) {
    if (!packIndexBuilt) buildPackIndex();
    if (!checkDataFileName(pack, file)) return nullptr;
    FileStream* stream = findDataFile(pack, file);
    if (stream) stream->name = pack + "::" + file;
    return stream;
}

bool dataFileExists(const String& pack, const String& file) {
    if (!packIndexBuilt) buildPackIndex();
    if (!checkDataFileName(pack, file)) return false;
    if (pack == "Config") return fileExists(userAppDataFolder(false) + file) || fileExists(programFolder() + "Config/" + file);
    // An index entry is enough here; the archive itself is not opened or checked.
    if (packageEntries.count(hashPackFile(pack, "/" + file))) return true;
    return fileExists(programFolder() + "Data/" + pack + "/" + file) || fileExists(userDocumentsFolder() + pack + "/" + file);
}

bool dataFileExists(FileKey key) {
    if (!packIndexBuilt) buildPackIndex();
    if (packageEntries.count(key)) return true;
    const String path = dataFilePath(key);
    return !path.empty() && fileExists(path);
}

// A key carries no folder names, so the index must supply the path: first as an archive member,
// then as the loose file that dataFilePath gives. An empty path means that there is no loose file
// to try.
FileStream* openDataFile(FileKey key) {
    if (!packIndexBuilt) buildPackIndex();
    FileStream* stream = attemptPackage(key);
    if (!stream) {
        String path = dataFilePath(key);
        stream = path.empty() ? nullptr : attempt(path, 1);
    }
    if (stream) stream->name = fileKeyName(key);
    return stream;
}

// Here the program's "Config/" comes before the user's folder, the reverse of openDataFile with
// the pack "Config". "render.cfg" is read from the user's folder alone, the one place
// createConfigFile writes it to.
FileStream* openConfigFile(const String& name) {
    const bool renderSettings = name == "render.cfg";
    FileStream* stream = nullptr;
    if (!renderSettings && (stream = attempt(programFolder() + "Config/" + name, 1))) return stream;
    if ((stream = attempt(userAppDataFolder(false) + name, 1))) return stream;
    return renderSettings ? nullptr : openDataFile("Global", "Config/" + name);
}

FileStream* openConfigFile(const String& name, unsigned* next, String* where) {
    const bool renderSettings = name == "render.cfg";
    // *next is the caller's cursor through the places. If a call starting at 0 opens the file in
    // place 1, it leaves 2, and the next call goes on with the pack "Global". When nothing is left
    // it ends at 3 with a null result. For "render.cfg" places 0 and 2 match no branch and are
    // passed over.
    for (; *next < 3; ++*next) {
        FileStream* stream = nullptr;
        if (*next == 0 && !renderSettings) {
            const String path = programFolder() + "Config/" + name;
            if (fileExists(path)) stream = attempt(path, 1);
            *where = "Config/" + name;
        } else if (*next == 1) {
            *where = userAppDataFolder(false) + name;
            if (fileExists(*where)) stream = attempt(*where, 1);
        } else if (*next == 2 && !renderSettings) {
            if (dataFileExists("Global", "Config/" + name)) stream = openDataFile("Global", "Config/" + name);
            *where = "Global::Config/" + name;
        }
        if (stream) {
            stream->name = *where;
            // The return skips the loop's own increment; without this step the next call would
            // open the same file again.
            ++*next;
            return stream;
        }
    }
    *where = String();
    return nullptr;
}

FileStream* createConfigFile(const String& name) {
    // The start folder's "Config/" is used only when it exists; it is not made.
    if (name != "render.cfg" && fileExists(programFolder() + "Config")) {
        const String path = writePath(programFolder() + "Config/" + name);
        // A failed open, or an empty path from writePath, falls through to the user's folder
        // below.
        if (FileStream* stream = path.empty() ? nullptr : attempt(path, 2)) return stream;
    }
    const String path = writePath(userAppDataFolder(true) + name);
    return path.empty() ? nullptr : attempt(path, 2);
}

// Chooses by whether the loose folder exists, not by whether it can be written, so it has no
// second place as createDataFile does.
String dataWritePath(const String& pack, const String& file) {
    if (!checkDataFileName(pack, file)) return String();
    if (pack == "Config") return writePath(userAppDataFolder(true) + file);
    if (fileExists(programFolder() + "Data/" + pack)) return writePath(programFolder() + "Data/" + pack + "/" + file);
    return writePath(userDocumentsFolder(true) + pack + "/" + file);
}

// Follows the same choice as dataWritePath, but asks for the user folders without true and uses
// resolvePath in place of writePath, because a mere look must not create folders.
String dataWritePlace(const String& pack, const String& file) {
    if (!checkDataFileName(pack, file)) return String();
    String path;
    if (pack == "Config") path = userAppDataFolder(false) + file;
    else if (fileExists(programFolder() + "Data/" + pack)) path = programFolder() + "Data/" + pack + "/" + file;
    else path = userDocumentsFolder() + pack + "/" + file;
    return String(sys::resolvePath(path.c_str()).c_str());
}

String lostPackFolder(const String& pack) {
    if (!packIndexBuilt) buildPackIndex();
    // Only the pack name matters here; "Maps" just fills the file argument with a path that
    // passes.
    if (!checkDataFileName(pack, "Maps")) return String();
    const auto info = packs.find(hashName(pack));
    if (info == packs.end() || info->second.looseFolder.empty()) return String();
    // The index remembers the folder from when it was built, while fileExists asks about now; the
    // result is non-empty only when the two disagree.
    return fileExists(programFolder() + "Data/" + pack) ? String() : info->second.looseFolder;
}

FileStream* createDataFile(const String& pack, const String& file) {
    if (!checkDataFileName(pack, file)) return nullptr;
    auto attemptWrite = [](const String& path) {
        const String resolved = writePath(path);
        return resolved.empty() ? nullptr : attempt(resolved, 2);
    };
    // Two places in turn; the second is tried when the first cannot be
    // written. A start-folder "Config/" or a pack's loose folder is used only
    // when it exists, so that neither is made for a new file.
    FileStream* stream = nullptr;
    // "Config" tries the user's folder first, the opposite of createConfigFile, so that
    // openDataFile, which looks there first too, finds the new file.
    if (pack == "Config") {
        if ((stream = attemptWrite(userAppDataFolder(true) + file))) return stream;
        if (!fileExists(programFolder() + "Config")) return nullptr;
        return attemptWrite(programFolder() + "Config/" + file);
    }
    // The assignment runs only when the folder exists; if the write fails, the documents folder is
    // tried next.
    if (fileExists(programFolder() + "Data/" + pack) &&
        (stream = attemptWrite(programFolder() + "Data/" + pack + "/" + file)))
        return stream;
    return attemptWrite(userDocumentsFolder(true) + pack + "/" + file);
}

// The first pack folder that exists supplies the whole list, even when its sub-folder has no
// match. The two places are not merged, and archive members do not appear.
bool listDataFiles(const String& pack, const String& subFolder, std::list<DirectoryEntry>& entries,
                   const String& pattern) {
    if (!checkDataFileName(pack, subFolder)) return false;
    if (!isSafePattern(pattern)) {
        std::printf("Refused data file pattern %s\n", pattern.c_str());
        std::fflush(stdout);
        return false;
    }
    String loose = programFolder() + "Data/" + pack;
    if (fileExists(loose)) {
        entries = listDirectory(loose + "/" + subFolder, pattern);
        return true;
    }
    String user = userDocumentsFolder() + pack;
    if (fileExists(user)) {
        entries = listDirectory(user + "/" + subFolder, pattern);
        return true;
    }
    return false;
}
